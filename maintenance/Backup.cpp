#include "Backup.h"

#include "CopyData.h"
#include "Database.h"
#include "Error.h"
#include "GridExport.h"
#include "Locations.h"
#include "Schema.h"
#include "SchemaUpgrade.h"

#include <QCollator>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <QVersionNumber>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <libpq-fe.h>
#include <memory>
#include <sqlite3.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace Backup {

namespace {

bool skipAutoBackup = false;

// Forwards progress but never cancels: a safety copy or a restore, once
// started, runs to its end (stopping half-way would only leave more to
// clean up).
class Uncancellable : public TExportProgress
{
public:
    explicit Uncancellable(TExportProgress *inner)
        : m_inner(inner)
    { }
    bool Update(int done, int total) override
    {
        if (m_inner)
            m_inner->Update(done, total);
        return true;
    }

private:
    TExportProgress *m_inner;
};

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

// A rename is only durable once its folder is on disk too.
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void removeQuietly(const QString &path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

// The temporary name a backup is written under until it was checked.
QString partFile(const QString &path)
{
    return path + QStringLiteral(".part");
}

void checkTargetFolder(const QString &path)
{
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.isDir())
        throw QmError(QStringLiteral("备份目录不存在,请检查备份路径是否正确:\r\n%1")
                          .arg(nativePath(folder.filePath())));
}

// ---------------------------------------------------------------- SQLite

class SqliteFile
{
public:
    SqliteFile() = default;
    ~SqliteFile()
    {
        if (m_handle)
            sqlite3_close(m_handle);
    }
    SqliteFile(const SqliteFile &) = delete;
    SqliteFile &operator=(const SqliteFile &) = delete;

    bool openReadOnly(const QString &path)
    {
        // The URI form, so a missing file is not created and any character
        // of the name is taken literally.
        const QByteArray uri = "file:" + QUrl::toPercentEncoding(path, "/") + "?mode=ro";
        return sqlite3_open_v2(
                   uri.constData(), &m_handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
            == SQLITE_OK;
    }
    bool create(const QString &path)
    {
        return sqlite3_open_v2(QFile::encodeName(path).constData(), &m_handle,
                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
            == SQLITE_OK;
    }
    bool close()
    {
        const int rc = m_handle ? sqlite3_close(m_handle) : SQLITE_OK;
        if (rc == SQLITE_OK)
            m_handle = nullptr;
        return rc == SQLITE_OK;
    }
    sqlite3 *handle() const { return m_handle; }
    QString error() const
    {
        return m_handle ? QString::fromUtf8(sqlite3_errmsg(m_handle)) : QStringLiteral("内存不足");
    }

    // The first column of every row of a statement; false with *error set.
    bool column(const char *sql, QStringList *values, QString *error) const
    {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_handle, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            *error = this->error();
            return false;
        }
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            values->append(
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
        if (rc != SQLITE_DONE)
            *error = this->error();
        sqlite3_finalize(stmt);
        return rc == SQLITE_DONE;
    }

private:
    sqlite3 *m_handle = nullptr;
};

enum class CopyResult { Done, Cancelled, Failed };

// Decides, just before a restore's last page commits, whether it may; false
// (with the reason in *error) rolls the whole copy back.
using CommitGate = std::function<bool(QString *error)>;

QString engineError(sqlite3 *db, int rc)
{
    QString error = QString::fromUtf8(sqlite3_errstr(rc));
    const QString detail = QString::fromUtf8(sqlite3_errmsg(db));
    if (!detail.isEmpty() && detail != error && detail != QLatin1String("not an error"))
        error += QStringLiteral(": ") + detail;
    return error;
}

// Copies every page of src into dest with the online backup. The
// destination's write transaction spans all steps, so until the last step
// commits, dest keeps its old contents (also when the process dies). With a
// gate, the last page is held back until the gate lets it through.
CopyResult copyPages(sqlite3 *dest, sqlite3 *src, TExportProgress *progress, QString *error,
    const CommitGate &gate = {})
{
    sqlite3_backup *backup = sqlite3_backup_init(dest, "main", src, "main");
    if (!backup) {
        *error = QString::fromUtf8(sqlite3_errmsg(dest));
        return CopyResult::Failed;
    }
    // The page count is known after the first step; one page tells it.
    int pagesPerStep = 1;
    int rc = SQLITE_OK;
    bool started = false, cancelled = false, refused = false, passed = !gate;
    if (progress && !progress->Update(0, 1))
        cancelled = true;
    while (!cancelled) {
        int pages = pagesPerStep;
        if (started && !passed) {
            const int remaining = sqlite3_backup_remaining(backup);
            if (remaining <= 1) {
                if (!gate(error)) {
                    refused = true;
                    break;
                }
                passed = true;
                pages = -1;
            } else {
                pages = std::min(pages, remaining - 1);
            }
        }
        rc = sqlite3_backup_step(backup, pages);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            QThread::msleep(20);
            continue;
        }
        if (rc != SQLITE_OK && rc != SQLITE_DONE)
            break;
        started = true;
        const int total = sqlite3_backup_pagecount(backup);
        pagesPerStep = std::max(256, total / 100);
        if (rc == SQLITE_DONE)
            break;
        if (progress && !progress->Update(total - sqlite3_backup_remaining(backup), total))
            cancelled = true;
    }
    // Unfinished, this rolls the destination back.
    const int finished = sqlite3_backup_finish(backup);
    if (cancelled)
        return CopyResult::Cancelled;
    if (refused)
        return CopyResult::Failed;
    if (rc != SQLITE_DONE || finished != SQLITE_OK) {
        *error = engineError(dest, rc != SQLITE_DONE ? rc : finished);
        return CopyResult::Failed;
    }
    return CopyResult::Done;
}

// The text of the first column of the first row, or an empty text.
QString firstValue(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    QString value;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return value;
}

// A read transaction on a connection for as long as the object lives: no
// other connection can commit meanwhile, so the file stays as it is.
class ReadTransaction
{
public:
    explicit ReadTransaction(sqlite3 *db)
        : m_db(db)
    {
        m_rc = sqlite3_exec(m_db, "begin", nullptr, nullptr, nullptr);
        if (m_rc == SQLITE_OK) {
            m_open = true;
            // The shared lock is taken by the first read.
            m_rc = sqlite3_exec(
                m_db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
        }
    }
    ~ReadTransaction()
    {
        if (m_open)
            sqlite3_exec(m_db, "rollback", nullptr, nullptr, nullptr);
    }
    ReadTransaction(const ReadTransaction &) = delete;
    ReadTransaction &operator=(const ReadTransaction &) = delete;
    bool ok() const { return m_rc == SQLITE_OK; }
    QString error() const { return engineError(m_db, m_rc); }

private:
    sqlite3 *m_db;
    int m_rc = SQLITE_OK;
    bool m_open = false;
};

bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// Copies the live database file byte for byte into the open file fd. Far
// cheaper than the online backup, which builds every page again: a read
// transaction keeps other connections from committing meanwhile, and in a
// rollback journal's modes the file then is the whole database. It is read
// through the engine's own handle, as closing a descriptor of our own on
// that file would drop the engine's locks on it. Ends with the copy on disk.
CopyResult copyLiveFile(sqlite3 *live, int fd, TExportProgress *progress, QString *error)
{
    if (progress && !progress->Update(0, 1))
        return CopyResult::Cancelled;
    ReadTransaction reading(live);
    if (!reading.ok()) {
        *error = reading.error();
        return CopyResult::Failed;
    }
    const qint64 pageSize = firstValue(live, "pragma page_size").toLongLong();
    const qint64 pages = firstValue(live, "pragma page_count").toLongLong();
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(live, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
        || !file->pMethods || pageSize <= 0 || pages <= 0) {
        *error = QStringLiteral("无法读取数据库文件");
        return CopyResult::Failed;
    }
    // About a hundred reports, in whole pages of at most 16 MiB.
    const qint64 stepPages = std::clamp(pages / 100, std::max<qint64>(1, (1 << 20) / pageSize),
        std::max<qint64>(1, (16 << 20) / pageSize));
    QByteArray buffer(int(stepPages * pageSize), Qt::Uninitialized);
    for (qint64 done = 0; done < pages;) {
        const qint64 count = std::min(stepPages, pages - done);
        const int rc
            = file->pMethods->xRead(file, buffer.data(), int(count * pageSize), done * pageSize);
        if (rc != SQLITE_OK) {
            *error = QString::fromUtf8(sqlite3_errstr(rc));
            return CopyResult::Failed;
        }
        if (!writeAll(fd, buffer.constData(), count * pageSize)) {
            *error = QString::fromLocal8Bit(std::strerror(errno));
            return CopyResult::Failed;
        }
#ifdef __linux__
        // The disk writes while the next part is read, so the closing fsync
        // has little left to wait for.
        ::sync_file_range(fd, done * pageSize, count * pageSize, SYNC_FILE_RANGE_WRITE);
#endif
        done += count;
        if (progress && !progress->Update(int(done), int(pages)))
            return CopyResult::Cancelled;
    }
    if (::fsync(fd) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return CopyResult::Failed;
    }
    return CopyResult::Done;
}

QString notOurs(const QString &path, const QString &why)
{
    return QStringLiteral("所选文件不是本系统的数据库备份,不能使用:\r\n%1\r\n%2")
        .arg(nativePath(path), why);
}

// The tables of version version or earlier that are missing from names.
QStringList missingTables(const QStringList &names, int version)
{
    const QSet<QString> present(names.begin(), names.end());
    QStringList missing;
    for (const Schema::Table &table : Schema::Tables())
        if (table.since <= version && !present.contains(QString::fromLatin1(table.name).toLower()))
            missing << QString::fromLatin1(table.name);
    return missing;
}

void checkVersion(const QString &path, int version)
{
    const int latest = Schema::LatestVersion();
    if (version > latest)
        throw QmError(
            QStringLiteral("所选备份来自更新版本的程序(数据版本 %1),本程序只能使用数据版本 %2 "
                           "及以前的数据,请先升级程序:\r\n%3")
                .arg(version)
                .arg(latest)
                .arg(nativePath(path)));
}

// How a file came to be checked. A file the backup just wrote is a copy of
// the live database, whose writes the engine reported as done: it must be
// whole, as many pages as its header says. A file chosen for a restore may
// come from anywhere: the engine's check of every page and structure
// (sqliteIntegrityProblem) must pass too.
enum class Check { Written, Chosen };

// A database file of ours: our tables there, not newer than this program,
// and (when just written) whole.
void checkSqliteFile(const QString &path, Check check)
{
    if (!QFileInfo(path).isFile())
        throw QmError(QStringLiteral("文件不存在:\r\n%1").arg(nativePath(path)));
    SqliteFile file;
    if (!file.openReadOnly(path))
        throw QmError(notOurs(path, file.error()));
    QStringList tables;
    QString error;
    if (!file.column("select lower(name) from sqlite_master where type='table'", &tables, &error))
        throw QmError(notOurs(path, error));
    int version = 0;
    if (tables.contains(QStringLiteral("keyvalue"))) {
        QStringList values;
        const QByteArray sql
            = "select Vint from keyvalue where KeyId=" + QByteArray::number(Schema::VersionKey);
        if (!file.column(sql.constData(), &values, &error))
            throw QmError(notOurs(path, error));
        version = values.value(0).toInt();
    }
    const QStringList missing = missingTables(tables, version);
    if (!missing.isEmpty())
        throw QmError(notOurs(
            path, QStringLiteral("缺少数据表: %1").arg(missing.join(QStringLiteral(", ")))));
    checkVersion(path, version);
    if (check == Check::Written) {
        QStringList pages, pageSize;
        if (!file.column("pragma page_count", &pages, &error)
            || !file.column("pragma page_size", &pageSize, &error))
            throw QmError(
                QStringLiteral("数据库文件已损坏:\r\n%1\r\n%2").arg(nativePath(path), error));
        if (pages.value(0).toLongLong() * pageSize.value(0).toLongLong() != QFileInfo(path).size())
            throw QmError(QStringLiteral("数据库文件不完整:\r\n%1").arg(nativePath(path)));
    }
}

// The engine's check of every page and structure of a file (an empty text
// when it passes). It opens its own connection, so it may run on another
// thread; the file is mapped into memory, which halves the time of reading
// it through the engine's page cache.
QString sqliteIntegrityProblem(const QString &path)
{
    SqliteFile file;
    if (!file.openReadOnly(path))
        return notOurs(path, file.error());
    QStringList ignored, result;
    QString error;
    file.column("pragma mmap_size=2147418112", &ignored, &error);
    if (!file.column("pragma quick_check", &result, &error))
        return QStringLiteral("数据库文件已损坏:\r\n%1\r\n%2").arg(nativePath(path), error);
    if (result.value(0) != QLatin1String("ok"))
        return QStringLiteral("数据库文件没有通过完整性检查:\r\n%1\r\n%2")
            .arg(nativePath(path), result.mid(0, 5).join(QStringLiteral("\r\n")));
    return QString();
}

// A backup file being written, closed (and, unless kept, removed) when the
// object goes.
class PartFile
{
public:
    explicit PartFile(const QString &path)
        : m_path(path)
    {
        removeQuietly(m_path);
        m_fd = ::open(
            QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (m_fd < 0)
            m_error = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~PartFile()
    {
        close();
        if (!m_kept)
            removeQuietly(m_path);
    }
    PartFile(const PartFile &) = delete;
    PartFile &operator=(const PartFile &) = delete;
    int fd() const { return m_fd; }
    QString error() const { return m_error; }
    bool close()
    {
        const bool closed = m_fd < 0 || ::close(m_fd) == 0;
        m_fd = -1;
        return closed;
    }
    void keep() { m_kept = true; }

private:
    QString m_path;
    QString m_error;
    int m_fd = -1;
    bool m_kept = false;
};

bool sqliteBackup(TDatabase &db, const QString &path, TExportProgress *progress)
{
    if (sameFile(path, db.DataSource()))
        throw QmError(QStringLiteral("不能备份到正在使用的数据库文件本身,请选择其他文件."));
    if (db.TransactionLevel() > 0)
        throw QmError(QStringLiteral("有未完成的数据操作,请稍后再备份."));
    checkTargetFolder(path);
    sqlite3 *live = db.SqliteHandle();
    const QString part = partFile(path);
    PartFile target(part);
    if (target.fd() < 0)
        throw QmError(
            QStringLiteral("备份时,无法写入备份文件,请检查备份路径是否正确,以及是否有写入的权限:"
                           "\r\n%1\r\n%2")
                .arg(nativePath(path), target.error()));
    QString error;
    CopyResult copied;
    if (firstValue(live, "pragma journal_mode").compare(QLatin1String("wal"), Qt::CaseInsensitive)
        == 0) {
        // Part of a WAL database is in its log: the engine copies it page by page.
        target.close();
        SqliteFile pages;
        copied = pages.create(part) ? copyPages(pages.handle(), live, progress, &error)
                                    : CopyResult::Failed;
        if (error.isEmpty() && copied == CopyResult::Failed)
            error = pages.error();
        if (!pages.close() && copied == CopyResult::Done) {
            copied = CopyResult::Failed;
            error = pages.error();
        }
    } else {
        copied = copyLiveFile(live, target.fd(), progress, &error);
        if (!target.close() && copied == CopyResult::Done) {
            copied = CopyResult::Failed;
            error = QString::fromLocal8Bit(std::strerror(errno));
        }
    }
    if (copied == CopyResult::Cancelled)
        return false;
    if (copied == CopyResult::Failed)
        throw QmError(QStringLiteral("备份时,写入备份文件失败,请检查备份路径是否正确,"
                                     "以及磁盘空间是否足够:\r\n%1\r\n%2")
                          .arg(nativePath(path), error));
    try {
        checkSqliteFile(part, Check::Written);
    } catch (const QmError &e) {
        throw QmError(QStringLiteral("备份文件写入后未能通过检查,备份没有完成:\r\n") + e.message());
    }
    // The last moment before the file takes its name.
    if (progress && !progress->Update(1, 1))
        return false;
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) != 0)
        throw QmError(
            QStringLiteral("备份时,无法以该文件名保存备份文件:\r\n%1").arg(nativePath(path)));
    target.keep();
    syncFolder(QFileInfo(path).absolutePath());
    return true;
}

void sqliteRestore(
    TDatabase &db, const QString &path, TExportProgress *progress, const CommitGate &gate)
{
    SqliteFile source;
    if (!source.openReadOnly(path))
        throw QmError(notOurs(path, source.error()));
    // The cached statements go with the connection; a backup into it needs
    // none of them open.
    db.SetConnected(false);
    sqlite3 *live = db.SqliteHandle();
    // Every page spilled from a full cache first waits for the journal to
    // reach the disk: a larger cache for this connection (which goes right
    // after) means a few dozen waits instead of hundreds.
    sqlite3_exec(live, "pragma cache_size=-65536", nullptr, nullptr, nullptr);
    QString error;
    if (copyPages(live, source.handle(), progress, &error, gate) != CopyResult::Done)
        throw QmError(QStringLiteral("恢复失败,当前数据没有改变:\r\n%1").arg(error));
    db.SetConnected(false);
    db.ForgetColumnLengths();
}

// ---------------------------------------------------------------- PostgreSQL

QProcessEnvironment pgEnvironment(TDatabase &db)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const auto set = [&env](const char *name, const QString &value) {
        if (value.isEmpty())
            env.remove(QLatin1String(name));
        else
            env.insert(QLatin1String(name), value);
    };
    set("PGHOST", db.DataSource());
    set("PGPORT", db.ConnectionValue(QStringLiteral("Port")));
    set("PGUSER", db.ConnectionValue(QStringLiteral("User ID")));
    set("PGPASSWORD", db.ConnectionValue(QStringLiteral("Password")));
    set("PGDATABASE", db.ConnectionValue(QStringLiteral("Initial Catalog")));
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("30"));
    env.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
    return env;
}

struct ToolRun
{
    QString tool;
    bool cancelled = false;
    int exitCode = 0;
    QByteArray out;
    QString err;
};

// One run of a PostgreSQL tool. Several may run at once, each waited for in
// turn; whatever still runs when the object goes is killed.
class ToolProcess
{
public:
    ToolProcess(const QString &tool, const QStringList &args, const QProcessEnvironment &env,
        const QString &outputFile = QString())
        : m_tool(tool)
        , m_args(args)
        , m_toFile(!outputFile.isEmpty())
    {
        m_process.setProcessEnvironment(env);
        if (m_toFile)
            m_process.setStandardOutputFile(outputFile);
#ifdef __linux__
        // The tool dies with the program: an orphaned pg_restore would commit
        // a restore the program no longer watches (over whatever was written
        // since), an orphaned pg_dump keep a snapshot and its locks.
        const pid_t parent = ::getpid();
        m_process.setChildProcessModifier([parent] {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit(127);
        });
#endif
    }
    ~ToolProcess()
    {
        kill();
    }
    ToolProcess(const ToolProcess &) = delete;
    ToolProcess &operator=(const ToolProcess &) = delete;

    QProcess &process()
    {
        return m_process;
    }
    void start()
    {
        m_process.start(PostgresTool(m_tool), m_args);
        if (!m_process.waitForStarted(30000))
            throw QmError(
                QStringLiteral("无法运行 %1,请检查是否安装了 PostgreSQL 客户端程序:\r\n%2")
                    .arg(m_tool, m_process.errorString()));
    }
    void kill()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(-1);
        }
    }
    // Waits for the end, keeping the window alive; progress (busy, as the
    // tools tell nothing of their progress) may cancel, which kills the tool.
    ToolRun wait(TExportProgress *progress)
    {
        ToolRun run;
        run.tool = m_tool;
        while (!m_process.waitForFinished(100)) {
            if (!m_toFile)
                run.out += m_process.readAllStandardOutput();
            if (m_process.state() == QProcess::NotRunning)
                break;
            if (progress && !progress->Update(0, 0)) {
                kill();
                run.cancelled = true;
                return run;
            }
        }
        if (!m_toFile)
            run.out += m_process.readAllStandardOutput();
        run.err = QString::fromUtf8(m_process.readAllStandardError()).trimmed();
        run.exitCode = m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
        return run;
    }

private:
    QString m_tool;
    QStringList m_args;
    bool m_toFile;
    QProcess m_process;
};

ToolRun runTool(const QString &tool, const QStringList &args, const QProcessEnvironment &env,
    TExportProgress *progress, const QString &outputFile = QString())
{
    ToolProcess process(tool, args, env, outputFile);
    process.start();
    return process.wait(progress);
}

QString toolFailure(const ToolRun &run)
{
    const QString &tool = run.tool;
    if (run.err.contains(QLatin1String("version mismatch")))
        return QStringLiteral(
            "%1 的版本低于数据库服务器的版本,无法处理该数据库.请在本机安装与服务器"
            "同版本或更新的 PostgreSQL 客户端程序.\r\n%2")
            .arg(tool, run.err);
    return QStringLiteral("%1 执行失败:\r\n%2")
        .arg(tool, run.err.isEmpty() ? QStringLiteral("退出代码 %1").arg(run.exitCode) : run.err);
}

// Tables named in an archive's table of contents, in lower case.
QStringList archiveTables(const QByteArray &toc)
{
    static const QRegularExpression entry(
        QStringLiteral("^\\d+; \\d+ \\d+ TABLE \\S+ (\\S+) "), QRegularExpression::MultilineOption);
    QStringList names;
    auto it = entry.globalMatch(QString::fromUtf8(toc));
    while (it.hasNext())
        names << it.next().captured(1).toLower();
    return names;
}

// The schema version in an archive's keyvalue data (0 without it).
int archiveVersion(const QByteArray &data)
{
    const QStringList lines = QString::fromUtf8(data).split(QLatin1Char('\n'));
    QStringList columns;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("COPY "))) {
            const int open = line.indexOf(QLatin1Char('(')), close = line.indexOf(QLatin1Char(')'));
            if (open > 0 && close > open)
                for (const QString &c :
                    line.mid(open + 1, close - open - 1).split(QLatin1Char(',')))
                    columns << c.trimmed().toLower();
            continue;
        }
        if (columns.isEmpty() || line == QLatin1String("\\."))
            continue;
        const QStringList values = line.split(QLatin1Char('\t'));
        if (values.value(columns.indexOf(QStringLiteral("keyid"))).toInt() == Schema::VersionKey)
            return values.value(columns.indexOf(QStringLiteral("vint"))).toInt();
    }
    return 0;
}

// What the archive's table of contents and its keyvalue data say: an
// archive of ours, not newer than this program. Returns its tables. Reads
// no table data, so it takes a moment whatever the size.
QStringList checkPgArchiveContents(
    const QProcessEnvironment &env, const QString &path, TExportProgress *busy)
{
    if (!QFileInfo(path).isFile())
        throw QmError(QStringLiteral("文件不存在:\r\n%1").arg(nativePath(path)));
    const ToolRun toc
        = runTool(QStringLiteral("pg_restore"), {QStringLiteral("-l"), path}, env, busy);
    if (toc.exitCode != 0)
        throw QmError(notOurs(path, toc.err));
    const ToolRun keys = runTool(QStringLiteral("pg_restore"),
        {QStringLiteral("-a"), QStringLiteral("-t"), QStringLiteral("keyvalue"),
            QStringLiteral("-f"), QStringLiteral("-"), path},
        env, busy);
    const int version = keys.exitCode == 0 ? archiveVersion(keys.out) : 0;
    const QStringList tables = archiveTables(toc.out);
    const QStringList missing = missingTables(tables, version);
    if (!missing.isEmpty())
        throw QmError(notOurs(
            path, QStringLiteral("缺少数据表: %1").arg(missing.join(QStringLiteral(", ")))));
    checkVersion(path, version);
    return tables;
}

// Reading every block of an archive finds a truncated or damaged file
// before anything of the current data is touched. Started, it runs beside
// other work until finishPgArchiveRead.
std::unique_ptr<ToolProcess> startPgArchiveRead(const QProcessEnvironment &env, const QString &path)
{
    auto read = std::make_unique<ToolProcess>(QStringLiteral("pg_restore"),
        QStringList{QStringLiteral("-f"), QStringLiteral("/dev/null"), path}, env);
    read->start();
    return read;
}

void finishPgArchiveRead(ToolProcess &read, const QString &path, TExportProgress *busy)
{
    const ToolRun whole = read.wait(busy);
    if (whole.exitCode != 0)
        throw QmError(
            QStringLiteral("备份文件不完整或已损坏:\r\n%1\r\n%2").arg(nativePath(path), whole.err));
}

void checkPgArchive(TDatabase &db, const QString &path, TExportProgress *progress)
{
    const QProcessEnvironment env = pgEnvironment(db);
    Uncancellable busy(progress);
    checkPgArchiveContents(env, path, &busy);
    finishPgArchiveRead(*startPgArchiveRead(env, path), path, &busy);
}

// Puts a written and checked backup on disk under its final name; progress
// may still cancel before the rename (false, the part left to the caller).
bool finishPart(const QString &part, const QString &path, TExportProgress *progress)
{
    {
        QFile written(part);
        if (written.open(QIODevice::ReadWrite))
            ::fsync(written.handle());
    }
    if (progress && !progress->Update(1, 1))
        return false;
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData())
        != 0) {
        QFile::remove(part);
        throw QmError(
            QStringLiteral("备份时,无法以该文件名保存备份文件:\r\n%1").arg(nativePath(path)));
    }
    syncFolder(QFileInfo(path).absolutePath());
    return true;
}

// compress: pg_dump's compression level, -1 for its default.
bool pgBackup(TDatabase &db, const QString &path, TExportProgress *progress, int compress = -1)
{
    checkTargetFolder(path);
    const QString part = partFile(path);
    QFile::remove(part);
    {
        QFile probe(part);
        if (!probe.open(QIODevice::WriteOnly))
            throw QmError(QStringLiteral("备份时,无法写入备份文件,请检查备份路径是否正确,以及是否有"
                                         "写入的权限:\r\n%1\r\n%2")
                              .arg(nativePath(path), probe.errorString()));
    }
    QStringList args{
        QStringLiteral("-Fc"), QStringLiteral("--no-password"), QStringLiteral("-f"), part};
    if (compress >= 0)
        args << QStringLiteral("-Z%1").arg(compress);
    const ToolRun dump = runTool(QStringLiteral("pg_dump"), args, pgEnvironment(db), progress);
    if (dump.cancelled || dump.exitCode != 0) {
        QFile::remove(part);
        if (dump.cancelled)
            return false;
        throw QmError(QStringLiteral("备份失败:\r\n") + toolFailure(dump));
    }
    try {
        checkPgArchive(db, part, progress);
    } catch (const QmError &e) {
        QFile::remove(part);
        throw QmError(QStringLiteral("备份文件写入后未能通过检查,备份没有完成:\r\n") + e.message());
    }
    if (!finishPart(part, path, progress)) {
        QFile::remove(part);
        return false;
    }
    return true;
}

QString quotedName(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\""))
        + QLatin1Char('"');
}

// The tables of the connected database's schema that are not among tables
// (names in lower case), each as a quoted schema.table.
QStringList tablesNotIn(TDatabase &db, const QStringList &tables)
{
    TDataSet set;
    db.Fill(set,
        QStringLiteral("select table_schema, table_name from information_schema.tables "
                       "where table_schema=current_schema() and table_type='BASE TABLE'"));
    const QSet<QString> kept(tables.begin(), tables.end());
    QStringList extra;
    for (int row = 0; row < set.RecordCount(); ++row) {
        const QString name = set.DisplayTextAt(row, 1);
        if (!kept.contains(name.toLower()))
            extra << quotedName(set.DisplayTextAt(row, 0)) + QLatin1Char('.') + quotedName(name);
    }
    return extra;
}

// A restore that must also drop tables the archive does not hold, in the
// same transaction: pg_restore writes the archive as a script, which passes
// through this process to psql after a "begin" and the drops. The "commit"
// follows only once pg_restore ended well; without it (pg_restore failing,
// or this process dying) psql ends without committing and the server rolls
// everything back.
ToolRun pgRestoreDropping(const QProcessEnvironment &env, const QString &database,
    const QString &path, const QStringList &drops, TExportProgress *busy)
{
    ToolProcess script(QStringLiteral("pg_restore"),
        {QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--no-owner"),
            QStringLiteral("--no-privileges"), QStringLiteral("-f"), QStringLiteral("-"), path},
        env);
    ToolProcess psql(QStringLiteral("psql"),
        {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("--no-password"),
            QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-o"),
            QStringLiteral("/dev/null"), QStringLiteral("-d"), database},
        env);
    script.start();
    psql.start();
    QProcess &in = script.process(), &out = psql.process();
    out.write("begin;\ndrop table if exists " + drops.join(QStringLiteral(", ")).toUtf8()
        + " cascade;\n");
    QString psqlErrors;
    const auto psqlGone = [&] {
        return out.state() == QProcess::NotRunning;
    };
    while (!psqlGone()) {
        if (in.bytesAvailable() == 0 && in.state() == QProcess::NotRunning)
            break;
        if (in.bytesAvailable() == 0)
            in.waitForReadyRead(100);
        const QByteArray chunk = in.read(1 << 20);
        if (!chunk.isEmpty())
            out.write(chunk);
        // Keeps no more than a few MiB in flight.
        while (out.bytesToWrite() > (4 << 20) && !psqlGone())
            out.waitForBytesWritten(100);
        psqlErrors += QString::fromUtf8(out.readAllStandardError());
        if (busy)
            busy->Update(0, 0);
    }
    if (psqlGone()) {
        // Stopped on an error of the script: never committed.
        script.kill();
        ToolRun failed = psql.wait(nullptr);
        failed.err = (psqlErrors + failed.err).trimmed();
        if (failed.exitCode == 0)
            failed.exitCode = -1;
        return failed;
    }
    const ToolRun scripted = script.wait(busy);
    if (scripted.exitCode != 0) {
        psql.kill();
        return scripted;
    }
    out.write("commit;\n");
    out.closeWriteChannel();
    ToolRun run = psql.wait(busy);
    run.err = (psqlErrors + run.err).trimmed();
    return run;
}

// ---- Restoring beside the safety copy
//
// pg_dump holds a share lock on every table until it ends, so a restore that
// drops the tables first can only start once the safety copy is written. When
// the data lives in schema public and we may rename it, the restore runs
// beside the dump instead, in one transaction of a connection of our own: the
// old schema is renamed away, the archive is loaded into a new public, and
// only once the safety copy was written and checked is the old schema dropped
// and the whole committed. Until that commit every other session (the dump
// too) sees the old data; a failure or the program dying rolls it all back.

// Whether the swap is possible here: data in public, a schema we may rename
// and recreate, holding only tables with their indexes and sequences. A view,
// a function or a type someone added would go with the old schema; with
// them, the restore drops and recreates the tables after the safety copy.
bool canSwapSchema(TDatabase &db)
{
    TDataSet set;
    db.Fill(set,
        QStringLiteral(
            "select current_schema()='public' and pg_has_role(n.nspowner, 'USAGE') "
            "and has_database_privilege(current_database(), 'CREATE') "
            "and not exists (select 1 from pg_namespace where nspname='qm_replaced_by_restore') "
            "and not exists (select 1 from pg_class c where c.relnamespace=n.oid "
            "and c.relkind not in ('r', 'p', 'i', 'I', 'S')) "
            "and not exists (select 1 from pg_proc f where f.pronamespace=n.oid) "
            "and not exists (select 1 from pg_type t where t.typnamespace=n.oid "
            "and t.typrelid=0 and t.typelem=0) "
            "from pg_namespace n where n.nspname='public'"));
    return !set.IsEmpty() && set.Fields(0)->AsInteger() != 0;
}

// A libpq connection of our own to the connected database, closed (which
// rolls back whatever it did not commit) when the object goes.
class PgSession
{
public:
    explicit PgSession(TDatabase &db)
    {
        const QByteArray host = db.DataSource().toUtf8(),
                         port = db.ConnectionValue(QStringLiteral("Port")).toUtf8(),
                         user = db.ConnectionValue(QStringLiteral("User ID")).toUtf8(),
                         password = db.ConnectionValue(QStringLiteral("Password")).toUtf8(),
                         name = db.ConnectionValue(QStringLiteral("Initial Catalog")).toUtf8();
        const char *keys[]
            = {"host", "port", "user", "password", "dbname", "client_encoding", nullptr};
        const char *values[] = {host.isEmpty() ? nullptr : host.constData(),
            port.isEmpty() ? nullptr : port.constData(),
            user.isEmpty() ? nullptr : user.constData(),
            password.isEmpty() ? nullptr : password.constData(), name.constData(), "UTF8", nullptr};
        m_conn = PQconnectdbParams(keys, values, 0);
    }
    ~PgSession() { PQfinish(m_conn); }
    PgSession(const PgSession &) = delete;
    PgSession &operator=(const PgSession &) = delete;

    bool ok() const { return PQstatus(m_conn) == CONNECTION_OK; }
    QString error() const { return QString::fromUtf8(PQerrorMessage(m_conn)).trimmed(); }
    PGconn *conn() const { return m_conn; }
    // Runs one or more statements; false (error() tells why) when one fails.
    bool exec(const QByteArray &sql, ExecStatusType expected = PGRES_COMMAND_OK)
    {
        PGresult *result = PQexec(m_conn, sql.constData());
        const ExecStatusType status = PQresultStatus(result);
        PQclear(result);
        return status == expected || (expected == PGRES_COMMAND_OK && status == PGRES_TUPLES_OK);
    }

private:
    PGconn *m_conn = nullptr;
};

// Plays the script pg_restore writes (-f -) on a session: the statements
// between the data as they come, each table's data through COPY as it
// arrives (what psql would do line by line, at a fraction of its cost).
class ScriptPlayer
{
public:
    explicit ScriptPlayer(PgSession &session)
        : m_session(session)
    { }
    // False once a statement or a piece of data failed; error() says why.
    bool feed(QByteArrayView bytes)
    {
        // Only what a piece left unfinished (part of a statement line, or
        // up to two bytes that may begin the data's closing line) is kept.
        QByteArrayView data = bytes;
        if (!m_rest.isEmpty()) {
            m_rest.append(bytes);
            data = m_rest;
        }
        qsizetype pos = 0;
        while (m_error.isEmpty() && pos < data.size()) {
            const QByteArrayView left = data.sliced(pos);
            if (m_inCopy) {
                const RCopyDataSplit split = SplitCopyData(left, m_atLineStart);
                if (split.send > 0) {
                    if (PQputCopyData(m_session.conn(), left.data(), int(split.send)) != 1) {
                        fail();
                        break;
                    }
                    m_atLineStart = left[split.send - 1] == '\n';
                    pos += split.send;
                }
                if (split.end < 0)
                    break;
                pos += 3;
                endCopy();
                continue;
            }
            const void *lineEnd = std::memchr(left.data(), '\n', size_t(left.size()));
            if (!lineEnd)
                break;
            const qsizetype length = static_cast<const char *>(lineEnd) - left.data() + 1;
            statementLine(left.first(length));
            pos += length;
        }
        m_rest = data.sliced(pos).toByteArray();
        return m_error.isEmpty();
    }
    bool finish()
    {
        if (m_error.isEmpty() && (m_inCopy || !m_rest.trimmed().isEmpty()))
            m_error = QStringLiteral("pg_restore 的输出不完整");
        if (m_error.isEmpty())
            flushStatements();
        return m_error.isEmpty();
    }
    QString error() const { return m_error; }

private:
    void fail() { m_error = m_session.error(); }
    void flushStatements()
    {
        if (!m_statements.trimmed().isEmpty() && !m_session.exec(m_statements))
            fail();
        m_statements.clear();
    }
    void statementLine(QByteArrayView line)
    {
        // Each table's data follows its header comment as "COPY ... FROM stdin;".
        if (m_dataHeader && line.startsWith("COPY ") && line.trimmed().endsWith("FROM stdin;")) {
            m_dataHeader = false;
            flushStatements();
            if (m_error.isEmpty() && !m_session.exec(line.toByteArray(), PGRES_COPY_IN))
                fail();
            m_inCopy = m_error.isEmpty();
            m_atLineStart = true;
            return;
        }
        // Newer tools fence the script with psql's \restrict and \unrestrict,
        // which only guard psql's own commands: nothing to run here.
        if (line.startsWith("\\restrict ") || line.startsWith("\\unrestrict "))
            return;
        if (line.startsWith('\\')) {
            m_error = QStringLiteral("pg_restore 的输出中有无法执行的命令: %1")
                          .arg(QString::fromUtf8(line.trimmed()));
            return;
        }
        if (line.startsWith("-- Data for Name: ") && line.contains("; Type: TABLE DATA;"))
            m_dataHeader = true;
        m_statements += line;
    }
    // The closing line was read: the server checks the table's data.
    void endCopy()
    {
        m_inCopy = false;
        if (PQputCopyEnd(m_session.conn(), nullptr) != 1) {
            fail();
            return;
        }
        bool failed = false;
        while (PGresult *result = PQgetResult(m_session.conn())) {
            failed = failed || PQresultStatus(result) != PGRES_COMMAND_OK;
            PQclear(result);
        }
        if (failed)
            fail();
    }

    PgSession &m_session;
    QByteArray m_rest;
    QByteArray m_statements;
    bool m_inCopy = false;
    bool m_atLineStart = true;
    bool m_dataHeader = false;
    QString m_error;
};

// Writes the safety copy to safety while the archive is restored beside it
// (see above). A refused or failed restore changes nothing and throws; the
// safety copy is kept once written and checked, unless the chosen file was
// at fault.
void pgRestoreSwapping(
    TDatabase &db, const QString &path, const QString &safety, TExportProgress *busy)
{
    const QProcessEnvironment env = pgEnvironment(db);
    const QString part = partFile(safety);
    PgSession session(db);
    if (!session.ok())
        throw QmError(QStringLiteral("恢复失败,无法连接数据库:\r\n") + session.error());
    // Our own connection holds no lock the swap would wait for.
    db.SetConnected(false);
    PartFile written(part);
    if (written.fd() < 0)
        throw QmError(QStringLiteral("恢复前保存当前数据失败,没有进行恢复:\r\n%1\r\n%2")
                          .arg(nativePath(safety), written.error()));
    written.close();
    ToolProcess dump(QStringLiteral("pg_dump"),
        {QStringLiteral("-Fc"), QStringLiteral("-Z0"), QStringLiteral("--no-password"),
            QStringLiteral("-f"), part},
        env);
    dump.start();
    // The new schema keeps the old one's owner and rights.
    const QByteArray swap = QByteArrayLiteral(
        "begin;"
        "alter schema public rename to qm_replaced_by_restore;"
        "create schema public;"
        "do $$ declare o regrole; r record; begin "
        "select nspowner::regrole into o from pg_namespace where nspname='qm_replaced_by_restore';"
        "execute format('alter schema public owner to %s', o);"
        "for r in select a.grantee, a.privilege_type from pg_namespace n, "
        "aclexplode(n.nspacl) a where n.nspname='qm_replaced_by_restore' loop "
        "execute format('grant %s on schema public to %s', r.privilege_type, "
        "case when r.grantee=0 then 'public' else r.grantee::regrole::text end);"
        "end loop; end $$;");
    if (!session.exec(swap))
        throw QmError(QStringLiteral("恢复失败,当前数据没有改变:\r\n") + session.error());
    ToolProcess script(QStringLiteral("pg_restore"),
        {QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"), QStringLiteral("-f"),
            QStringLiteral("-"), path},
        env);
    script.start();
    ScriptPlayer player(session);
    QProcess &out = script.process();
    bool played = true;
    QElapsedTimer sinceReport;
    sinceReport.start();
    while (played) {
        // The window stays alive whether the data flows or not.
        if (sinceReport.elapsed() >= 100) {
            busy->Update(0, 0);
            sinceReport.restart();
        }
        if (out.bytesAvailable() == 0 && !out.waitForReadyRead(100)) {
            if (out.state() == QProcess::NotRunning && out.bytesAvailable() == 0)
                break;
            continue;
        }
        played = player.feed(out.readAll());
    }
    if (!played) {
        script.kill();
        throw QmError(QStringLiteral("恢复失败,当前数据没有改变:\r\n") + player.error());
    }
    const ToolRun scripted = script.wait(busy);
    if (scripted.exitCode != 0)
        throw QmError(QStringLiteral("备份文件不完整或已损坏:\r\n%1\r\n%2")
                          .arg(nativePath(path), scripted.err));
    if (!player.finish())
        throw QmError(QStringLiteral("恢复失败,当前数据没有改变:\r\n") + player.error());
    // The safety copy, whole and on disk under its name, before the old data goes.
    try {
        const ToolRun dumped = dump.wait(busy);
        if (dumped.exitCode != 0)
            throw QmError(QStringLiteral("备份失败:\r\n") + toolFailure(dumped));
        checkPgArchive(db, part, busy);
        finishPart(part, safety, busy);
        written.keep();
    } catch (const QmError &e) {
        throw QmError(QStringLiteral("恢复前保存当前数据失败,没有进行恢复:\r\n") + e.message());
    }
    if (!session.exec("drop schema qm_replaced_by_restore cascade; commit;"))
        throw QmError(QStringLiteral("恢复失败,当前数据没有改变:\r\n") + session.error());
    db.ForgetColumnLengths();
}

// Replaces the connected database's contents with the archive's (whose
// tables archiveTables names) in one transaction.
void pgRestore(
    TDatabase &db, const QString &path, const QStringList &archiveTables, TExportProgress *progress)
{
    const QProcessEnvironment env = pgEnvironment(db);
    const QString database = db.ConnectionValue(QStringLiteral("Initial Catalog"));
    const QStringList drops = tablesNotIn(db, archiveTables);
    // Our own connection holds no lock the restore would wait for.
    db.SetConnected(false);
    Uncancellable busy(progress);
    const bool dropping = !drops.isEmpty();
    const ToolRun restore = dropping
        ? pgRestoreDropping(env, database, path, drops, &busy)
        : runTool(QStringLiteral("pg_restore"),
            {QStringLiteral("--single-transaction"), QStringLiteral("--exit-on-error"),
                QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
                QStringLiteral("--clean"), QStringLiteral("--if-exists"),
                QStringLiteral("--no-password"), QStringLiteral("-d"), database, path},
            env, &busy);
    if (restore.exitCode != 0)
        throw QmError(QStringLiteral("恢复失败,当前数据没有改变:\r\n") + toolFailure(restore));
    db.ForgetColumnLengths();
}

} // namespace

// ---------------------------------------------------------------- settings

QString FolderOf(const QString &stored)
{
    QString folder = stored.trimmed();
    while (folder.size() > 1
        && (folder.endsWith(QLatin1Char('\\')) || folder.endsWith(QLatin1Char('/'))))
        folder.chop(1);
    if (folder == QLatin1String("\\"))
        folder.clear();
    return folder;
}

RBackupSettings ReadSettings(TDatabase &db)
{
    TDataSet set;
    db.Fill(set, QStringLiteral("select * from [backup]"));
    RBackupSettings settings;
    if (!set.IsEmpty()) {
        settings.TypeId = set.FieldByName(QStringLiteral("TypeId"))->AsInteger();
        settings.BackDir = FolderOf(set.FieldByName(QStringLiteral("BackDir"))->AsString());
    }
    if (settings.BackDir.isEmpty())
        settings.BackDir = Locations::DefaultBackupFolder();
    return settings;
}

void SaveSettings(TDatabase &db, const RBackupSettings &settings)
{
    const TDBParameters params{MakeParameter(QStringLiteral("TypeId"), settings.TypeId),
        MakeParameter(QStringLiteral("BackDir"), FolderOf(settings.BackDir))};
    db.BeginTrans();
    try {
        if (db.ExecSQL(
                QStringLiteral("update [backup] set TypeId=:TypeId, BackDir=:BackDir"), params)
            == 0)
            db.Execute(
                QStringLiteral("insert into [backup] (TypeId, BackDir) values (:TypeId, :BackDir)"),
                params);
        db.CommitTrans();
    } catch (...) {
        db.RollbackTrans();
        throw;
    }
}

bool ScheduleApplies(int typeId, const QDate &day)
{
    switch (typeId) {
    case EveryExit:
        return true;
    case Mondays:
        return day.dayOfWeek() == 1;
    case FirstOfMonth:
        return day.day() == 1;
    default:
        return false;
    }
}

QString AutoBackupFile(const QString &folder, const QDateTime &now)
{
    const QDir dir(FolderOf(folder));
    const QString day = now.date().toString(QStringLiteral("yyyyMMdd"));
    QString path = dir.filePath(QStringLiteral("bak%1.bak").arg(day));
    if (!QFileInfo::exists(path))
        return path;
    path = dir.filePath(
        QStringLiteral("bak%1-%2.bak").arg(day, now.time().toString(QStringLiteral("HHmmss"))));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("bak%1-%2-%3.bak")
                                .arg(day, now.time().toString(QStringLiteral("HHmmss")))
                                .arg(n));
    return path;
}

// ---------------------------------------------------------------- backup and restore

bool BackupTo(TDatabase &db, const QString &path, TExportProgress *progress)
{
    if (path.trimmed().isEmpty())
        throw QmError(QStringLiteral("没有指定备份文件."));
    if (db.Engine() == SqlEngine::SQLite)
        return sqliteBackup(db, path, progress);
    return pgBackup(db, path, progress);
}

void CheckBackupFile(TDatabase &db, const QString &path)
{
    if (db.Engine() == SqlEngine::SQLite) {
        checkSqliteFile(path, Check::Chosen);
        const QString problem = sqliteIntegrityProblem(path);
        if (!problem.isEmpty())
            throw QmError(problem);
    } else {
        checkPgArchive(db, path, nullptr);
    }
}

QString RestoreFrom(
    TDatabase &db, const QString &path, const QString &safetyFolder, TExportProgress *progress)
{
    const bool sqlite = db.Engine() == SqlEngine::SQLite;
    if (sqlite && sameFile(path, db.DataSource()))
        throw QmError(QStringLiteral("不能从正在使用的数据库文件本身恢复,请选择一个备份文件."));
    if (db.TransactionLevel() > 0)
        throw QmError(QStringLiteral("有未完成的数据操作,请稍后再恢复."));
    Uncancellable steady(progress);
    // What the chosen file is, first: that takes a moment. Reading all of it
    // takes as long as a copy, so that runs beside the safety copy (and for
    // SQLite beside the copy into the database too, whose last page waits
    // for it); a damaged file still changes nothing.
    const QProcessEnvironment env = sqlite ? QProcessEnvironment() : pgEnvironment(db);
    QStringList archiveTables;
    std::future<QString> integrity;
    std::unique_ptr<ToolProcess> archiveRead;
    bool swapping = false;
    if (sqlite) {
        checkSqliteFile(path, Check::Chosen);
        integrity = std::async(std::launch::async, sqliteIntegrityProblem, path);
    } else {
        archiveTables = checkPgArchiveContents(env, path, &steady);
        // Restoring beside the safety copy reads the whole file before it commits.
        swapping = canSwapSchema(db);
        if (!swapping)
            archiveRead = startPgArchiveRead(env, path);
    }

    QString folder = FolderOf(safetyFolder);
    if (folder.isEmpty())
        folder = QFileInfo(sqlite ? db.DataSource() : path).absolutePath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        throw QmError(
            QStringLiteral("恢复前需要先保存当前数据,但保存的目录不存在,请先设置备份目录."));
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString safety = QDir(folder).filePath(QStringLiteral("恢复前-%1.bak").arg(stamp));
    for (int n = 2; QFileInfo::exists(safety); ++n)
        safety = QDir(folder).filePath(QStringLiteral("恢复前-%1-%2.bak").arg(stamp).arg(n));
    if (swapping) {
        pgRestoreSwapping(db, path, safety, &steady);
        return safety;
    }
    try {
        // Kept only until a restore replaces it, the PostgreSQL copy is not
        // compressed: that takes longer than the restore itself.
        if (sqlite)
            sqliteBackup(db, safety, &steady);
        else
            pgBackup(db, safety, &steady, 0);
    } catch (const QmError &e) {
        throw QmError(QStringLiteral("恢复前保存当前数据失败,没有进行恢复:\r\n") + e.message());
    }
    // A file refused now leaves the folder as it was. A restore that failed
    // keeps the copy: whatever went wrong, the data it holds is safe there.
    if (sqlite) {
        bool refused = false;
        const CommitGate checked = [&](QString *error) {
            // Without a word for a moment, then the window stays alive.
            if (integrity.wait_for(std::chrono::milliseconds(250)) != std::future_status::ready)
                while (
                    integrity.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
                    steady.Update(0, 0);
            *error = integrity.get();
            refused = !error->isEmpty();
            return !refused;
        };
        try {
            sqliteRestore(db, path, &steady, checked);
        } catch (const QmError &) {
            if (refused)
                QFile::remove(safety);
            throw;
        }
    } else {
        try {
            finishPgArchiveRead(*archiveRead, path, &steady);
        } catch (const QmError &) {
            QFile::remove(safety);
            throw;
        }
        pgRestore(db, path, archiveTables, &steady);
    }
    return safety;
}

QString AutoBackup(TDatabase &db, const QDateTime &now, TExportProgress *progress)
{
    if (skipAutoBackup)
        return QString();
    const RBackupSettings settings = ReadSettings(db);
    if (!ScheduleApplies(settings.TypeId, now.date()))
        return QString();
    if (settings.BackDir.isEmpty())
        throw QmError(
            QStringLiteral("没有设置备份目录,自动备份没有进行.请在\"备份与恢复\"中设置备份目录."));
    const QString path = AutoBackupFile(settings.BackDir, now);
    return BackupTo(db, path, progress) ? path : QString();
}

void SkipNextAutoBackup(bool skip)
{
    skipAutoBackup = skip;
}

bool AutoBackupSkipped()
{
    return skipAutoBackup;
}

QString PostgresTool(const QString &name)
{
    const QString chosen = qEnvironmentVariable("QM_PG_BIN");
    if (!chosen.isEmpty())
        return QDir(chosen).filePath(name);
    // The newest client can dump every older server; Debian's wrapper on the
    // path may pick an older one.
    QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(found.begin(), found.end(), [](const QString &a, const QString &b) {
        return QVersionNumber::fromString(a) > QVersionNumber::fromString(b);
    });
    for (const QString &version : found) {
        const QString tool = versions.filePath(version + QStringLiteral("/bin/") + name);
        if (QFileInfo(tool).isExecutable())
            return tool;
    }
    const QString onPath = QStandardPaths::findExecutable(name);
    return onPath.isEmpty() ? name : onPath;
}

} // namespace Backup
