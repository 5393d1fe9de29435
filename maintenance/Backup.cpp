#include "Backup.h"

#include "Database.h"
#include "Error.h"
#include "GridExport.h"
#include "Locations.h"
#include "Schema.h"
#include "SchemaUpgrade.h"

#include <QCollator>
#include <QDir>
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
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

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

// Copies every page of src into dest with the online backup. The
// destination's write transaction spans all steps, so until the last step
// commits, dest keeps its old contents (also when the process dies).
CopyResult copyPages(sqlite3 *dest, sqlite3 *src, TExportProgress *progress, QString *error)
{
    sqlite3_backup *backup = sqlite3_backup_init(dest, "main", src, "main");
    if (!backup) {
        *error = QString::fromUtf8(sqlite3_errmsg(dest));
        return CopyResult::Failed;
    }
    int pagesPerStep = 256;
    int rc = SQLITE_OK;
    bool cancelled = false;
    if (progress && !progress->Update(0, 1))
        cancelled = true;
    while (!cancelled) {
        rc = sqlite3_backup_step(backup, pagesPerStep);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            QThread::msleep(20);
            continue;
        }
        if (rc != SQLITE_OK && rc != SQLITE_DONE)
            break;
        const int total = sqlite3_backup_pagecount(backup);
        pagesPerStep = std::max(256, total / 100);
        if (rc == SQLITE_DONE)
            break;
        if (progress && !progress->Update(total - sqlite3_backup_remaining(backup), total))
            cancelled = true;
    }
    const int finished = sqlite3_backup_finish(backup);
    if (cancelled)
        return CopyResult::Cancelled;
    if (rc != SQLITE_DONE || finished != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errstr(rc != SQLITE_DONE ? rc : finished));
        const QString detail = QString::fromUtf8(sqlite3_errmsg(dest));
        if (!detail.isEmpty() && detail != *error && detail != QLatin1String("not an error"))
            *error += QStringLiteral(": ") + detail;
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

// How closely a file is checked. A file the backup just wrote is a page
// for page copy of the live database, whose writes the engine reported as
// done: it must be whole (as many pages as its header says) and a database
// of ours. A file chosen for a restore may come from anywhere: the engine's
// check then reads every page and every structure of it.
enum class Check { Written, Chosen };

// A database file of ours: our tables there, not newer than this program,
// and sound as far as the kind of check goes.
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
        return;
    }
    QStringList result;
    if (!file.column("pragma quick_check", &result, &error))
        throw QmError(QStringLiteral("数据库文件已损坏:\r\n%1\r\n%2").arg(nativePath(path), error));
    if (result.value(0) != QLatin1String("ok"))
        throw QmError(QStringLiteral("数据库文件没有通过完整性检查:\r\n%1\r\n%2")
                          .arg(nativePath(path), result.mid(0, 5).join(QStringLiteral("\r\n"))));
}

bool sqliteBackup(TDatabase &db, const QString &path, TExportProgress *progress)
{
    if (sameFile(path, db.DataSource()))
        throw QmError(QStringLiteral("不能备份到正在使用的数据库文件本身,请选择其他文件."));
    if (db.TransactionLevel() > 0)
        throw QmError(QStringLiteral("有未完成的数据操作,请稍后再备份."));
    checkTargetFolder(path);
    sqlite3 *live = db.SqliteHandle();
    const QString part = partFile(path);
    removeQuietly(part);
    SqliteFile target;
    if (!target.create(part)) {
        const QString why = target.error();
        target.close();
        removeQuietly(part);
        throw QmError(
            QStringLiteral("备份时,无法写入备份文件,请检查备份路径是否正确,以及是否有写入的权限:"
                           "\r\n%1\r\n%2")
                .arg(nativePath(path), why));
    }
    QString error;
    const CopyResult copied = copyPages(target.handle(), live, progress, &error);
    target.close();
    if (copied != CopyResult::Done) {
        removeQuietly(part);
        if (copied == CopyResult::Cancelled)
            return false;
        throw QmError(QStringLiteral("备份时,写入备份文件失败,请检查备份路径是否正确,"
                                     "以及磁盘空间是否足够:\r\n%1\r\n%2")
                          .arg(nativePath(path), error));
    }
    try {
        checkSqliteFile(part, Check::Written);
    } catch (const QmError &e) {
        removeQuietly(part);
        throw QmError(QStringLiteral("备份文件写入后未能通过检查,备份没有完成:\r\n") + e.message());
    }
    // The last moment before the file takes its name.
    if (progress && !progress->Update(1, 1)) {
        removeQuietly(part);
        return false;
    }
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData())
        != 0) {
        removeQuietly(part);
        throw QmError(
            QStringLiteral("备份时,无法以该文件名保存备份文件:\r\n%1").arg(nativePath(path)));
    }
    syncFolder(QFileInfo(path).absolutePath());
    return true;
}

void sqliteRestore(TDatabase &db, const QString &path, TExportProgress *progress)
{
    SqliteFile source;
    if (!source.openReadOnly(path))
        throw QmError(notOurs(path, source.error()));
    // The cached statements go with the connection; a backup into it needs
    // none of them open.
    db.SetConnected(false);
    sqlite3 *live = db.SqliteHandle();
    QString error;
    if (copyPages(live, source.handle(), progress, &error) != CopyResult::Done)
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
    bool cancelled = false;
    int exitCode = 0;
    QByteArray out;
    QString err;
};

// Runs one tool to its end, keeping the window alive; progress (busy, as the
// tools tell nothing of their progress) may cancel, which kills the tool.
ToolRun runTool(const QString &tool, const QStringList &args, const QProcessEnvironment &env,
    TExportProgress *progress, const QString &outputFile = QString())
{
    const QString program = PostgresTool(tool);
    QProcess process;
    process.setProcessEnvironment(env);
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    process.start(program, args);
    if (!process.waitForStarted(30000))
        throw QmError(QStringLiteral("无法运行 %1,请检查是否安装了 PostgreSQL 客户端程序:\r\n%2")
                          .arg(tool, process.errorString()));
    ToolRun run;
    while (!process.waitForFinished(100)) {
        if (outputFile.isEmpty())
            run.out += process.readAllStandardOutput();
        if (process.state() == QProcess::NotRunning)
            break;
        if (progress && !progress->Update(0, 0)) {
            process.kill();
            process.waitForFinished(-1);
            run.cancelled = true;
            return run;
        }
    }
    if (outputFile.isEmpty())
        run.out += process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError()).trimmed();
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

QString toolFailure(const QString &tool, const ToolRun &run)
{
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

void checkPgArchive(TDatabase &db, const QString &path, TExportProgress *progress)
{
    if (!QFileInfo(path).isFile())
        throw QmError(QStringLiteral("文件不存在:\r\n%1").arg(nativePath(path)));
    const QProcessEnvironment env = pgEnvironment(db);
    Uncancellable busy(progress);
    const ToolRun toc
        = runTool(QStringLiteral("pg_restore"), {QStringLiteral("-l"), path}, env, &busy);
    if (toc.exitCode != 0)
        throw QmError(notOurs(path, toc.err));
    const ToolRun keys = runTool(QStringLiteral("pg_restore"),
        {QStringLiteral("-a"), QStringLiteral("-t"), QStringLiteral("keyvalue"),
            QStringLiteral("-f"), QStringLiteral("-"), path},
        env, &busy);
    const int version = keys.exitCode == 0 ? archiveVersion(keys.out) : 0;
    const QStringList missing = missingTables(archiveTables(toc.out), version);
    if (!missing.isEmpty())
        throw QmError(notOurs(
            path, QStringLiteral("缺少数据表: %1").arg(missing.join(QStringLiteral(", ")))));
    checkVersion(path, version);
    // Reading every block finds a truncated or damaged file before anything
    // of the current data is touched.
    const ToolRun whole = runTool(QStringLiteral("pg_restore"),
        {QStringLiteral("-f"), QStringLiteral("/dev/null"), path}, env, &busy);
    if (whole.exitCode != 0)
        throw QmError(
            QStringLiteral("备份文件不完整或已损坏:\r\n%1\r\n%2").arg(nativePath(path), whole.err));
}

bool pgBackup(TDatabase &db, const QString &path, TExportProgress *progress)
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
    const ToolRun dump = runTool(QStringLiteral("pg_dump"),
        {QStringLiteral("-Fc"), QStringLiteral("--no-password"), QStringLiteral("-f"), part},
        pgEnvironment(db), progress);
    if (dump.cancelled || dump.exitCode != 0) {
        QFile::remove(part);
        if (dump.cancelled)
            return false;
        throw QmError(
            QStringLiteral("备份失败:\r\n") + toolFailure(QStringLiteral("pg_dump"), dump));
    }
    try {
        checkPgArchive(db, part, progress);
    } catch (const QmError &e) {
        QFile::remove(part);
        throw QmError(QStringLiteral("备份文件写入后未能通过检查,备份没有完成:\r\n") + e.message());
    }
    {
        QFile written(part);
        if (written.open(QIODevice::ReadWrite))
            ::fsync(written.handle());
    }
    if (progress && !progress->Update(1, 1)) {
        QFile::remove(part);
        return false;
    }
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData())
        != 0) {
        QFile::remove(part);
        throw QmError(
            QStringLiteral("备份时,无法以该文件名保存备份文件:\r\n%1").arg(nativePath(path)));
    }
    syncFolder(QFileInfo(path).absolutePath());
    return true;
}

void pgRestore(TDatabase &db, const QString &path, TExportProgress *progress)
{
    const QProcessEnvironment env = pgEnvironment(db);
    // Our own connection holds no lock the restore would wait for.
    db.SetConnected(false);
    Uncancellable busy(progress);
    const ToolRun restore = runTool(QStringLiteral("pg_restore"),
        {QStringLiteral("--single-transaction"), QStringLiteral("--exit-on-error"),
            QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
            QStringLiteral("--clean"), QStringLiteral("--if-exists"),
            QStringLiteral("--no-password"), QStringLiteral("-d"),
            db.ConnectionValue(QStringLiteral("Initial Catalog")), path},
        env, &busy);
    if (restore.exitCode != 0)
        throw QmError(QStringLiteral("恢复失败,当前数据没有改变:\r\n")
            + toolFailure(QStringLiteral("pg_restore"), restore));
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
    if (db.Engine() == SqlEngine::SQLite)
        checkSqliteFile(path, Check::Chosen);
    else
        checkPgArchive(db, path, nullptr);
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
    if (sqlite)
        checkSqliteFile(path, Check::Chosen);
    else
        checkPgArchive(db, path, &steady);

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
    try {
        BackupTo(db, safety, &steady);
    } catch (const QmError &e) {
        throw QmError(QStringLiteral("恢复前保存当前数据失败,没有进行恢复:\r\n") + e.message());
    }
    if (sqlite)
        sqliteRestore(db, path, &steady);
    else
        pgRestore(db, path, &steady);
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
