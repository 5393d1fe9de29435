// The program killed (SIGKILL) in the middle of a backup or a restore: the
// database must open, pass its integrity check and hold either the old or
// the new contents; no file under a backup's final name may be half-written.
// On both engines.
#include "Backup.h"
#include "Error.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <sqlite3.h>

namespace {

struct State
{
    bool opened = false;
    QString integrity;
    QByteArray digest;
};

// Opens the file as the program would (read-write, so a hot journal left by
// the killed process is rolled back), checks it and digests its contents.
State inspect(const QString &path)
{
    State state;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr)
        != SQLITE_OK) {
        sqlite3_close(db);
        return state;
    }
    state.opened = true;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const auto each = [&](const char *sql, const std::function<void(sqlite3_stmt *)> &row) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            state.integrity = QString::fromUtf8(sqlite3_errmsg(db));
            return;
        }
        while (sqlite3_step(stmt) == SQLITE_ROW)
            row(stmt);
        sqlite3_finalize(stmt);
    };
    each("pragma integrity_check", [&](sqlite3_stmt *s) {
        state.integrity
            += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
    });
    each("select Id, Name from employee order by Id", [&](sqlite3_stmt *s) {
        hash.addData(QByteArray::number(sqlite3_column_int(s, 0)));
        hash.addData(reinterpret_cast<const char *>(sqlite3_column_text(s, 1)));
    });
    each("select EmpId, Photo from photo order by EmpId", [&](sqlite3_stmt *s) {
        hash.addData(QByteArray::number(sqlite3_column_int(s, 0)));
        hash.addData(QByteArrayView(
            static_cast<const char *>(sqlite3_column_blob(s, 1)), sqlite3_column_bytes(s, 1)));
    });
    sqlite3_close(db);
    state.digest = hash.result();
    return state;
}

// 700 KiB that compress no better than a real picture, so the tools take a
// while over them.
QByteArray picture(int seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(700 * 1024, Qt::Uninitialized);
    random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return bytes;
}

// Employees with a marker in every name, and enough pictures for a copy of
// many steps.
void fill(TDatabase &db, const QString &marker, char fill)
{
    db.BeginTrans();
    for (int id = 1; id <= 12; ++id) {
        db.Execute(QStringLiteral("insert into employee (Id, Name) values (:Id, :Name)"),
            {MakeParameter(QStringLiteral("Id"), id),
                MakeParameter(
                    QStringLiteral("Name"), QStringLiteral("%1-%2").arg(marker).arg(id))});
        db.Execute(
            QStringLiteral("insert into photo (EmpId, Ext, Photo) values (:Id, '.jpg', :Photo)"),
            {MakeParameter(QStringLiteral("Id"), id)},
            {TxDBParameter{QStringLiteral("Photo"), picture(fill + id)}});
    }
    db.CommitTrans();
}

// A SQLite database of ours filled so.
bool makeDatabase(const QString &path, const QString &marker, char fillChar)
{
    QString why;
    bool skip = false;
    std::unique_ptr<EngineFixture> fixture
        = EngineFixture::create(QStringLiteral("sqlite"), &why, &skip);
    if (!fixture)
        return false;
    fill(fixture->db(), marker, fillChar);
    fixture->db().SetConnected(false);
    QFile::remove(path);
    return QFile::copy(fixture->filePath(), path);
}

// The contents of a PostgreSQL database as one digest (computed by the
// server); empty when it cannot be opened or read.
QByteArray pgDigest(const QString &connection)
{
    TDatabase db;
    if (!db.Connect(connection))
        return QByteArray();
    try {
        TDataSet set;
        db.Fill(set,
            QStringLiteral("select (select md5(string_agg(Id || ':' || Name, ',' order by Id)) "
                           "from employee), (select md5(string_agg(md5(Photo), ',' order by "
                           "EmpId)) from photo)"));
        return (set.Fields(0)->AsString() + set.Fields(1)->AsString()).toLatin1();
    } catch (const QmError &) {
        return QByteArray();
    }
}

// Whether the killed program's tools went with it: at once (long before
// they could end their work), no
// process left whose command line names a file under folder.
bool toolsGone(const QString &folder)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        bool found = false;
        for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
            if (pid.toInt() > 0 && cmdline.open(QIODevice::ReadOnly)
                && cmdline.readAll().contains(QFile::encodeName(folder)))
                found = true;
        }
        if (!found)
            return true;
        if (timer.elapsed() > 200)
            return false;
        QThread::msleep(20);
    }
}

QByteArray fileDigest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

// A backup file read back whole by the program's own check.
bool wholeBackup(TDatabase &db, const QString &path)
{
    try {
        Backup::CheckBackupFile(db, path);
        return true;
    } catch (const QmError &) {
        return false;
    }
}

QString helper()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("qmbackupkill"));
}

// Runs the helper to its end and returns its progress lines (and how long it took).
QStringList runToEnd(const QStringList &args, qint64 *elapsedMs = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(helper(), args);
    process.waitForFinished(120000);
    if (elapsedMs)
        *elapsedMs = timer.elapsed();
    return QString::fromUtf8(process.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Starts the helper and kills it: paused at a report (its number, or its
// "done total" values), or delayMs after it started. Returns false when it
// ended before the kill.
bool runAndKill(QStringList args, const QString &pause, int delayMs)
{
    if (!pause.isEmpty())
        args << pause;
    QProcess process;
    process.start(helper(), args);
    if (!process.waitForStarted(10000))
        return false;
    if (!pause.isEmpty()) {
        QElapsedTimer timer;
        timer.start();
        QByteArray out;
        while (!out.contains("paused") && timer.elapsed() < 60000
            && process.state() == QProcess::Running) {
            process.waitForReadyRead(100);
            out += process.readAllStandardOutput();
        }
        if (!out.contains("paused"))
            return false;
    } else {
        QThread::msleep(delayMs);
    }
    const bool running = process.state() == QProcess::Running;
    process.kill(); // SIGKILL
    process.waitForFinished(10000);
    return running;
}

} // namespace

class tst_BackupKill : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(QFileInfo(helper()).isExecutable());
        QVERIFY(m_dir.isValid());
        m_old = path(QStringLiteral("old.db"));
        m_new = path(QStringLiteral("new.db"));
        QVERIFY(makeDatabase(m_old, QStringLiteral("old"), 'a'));
        QVERIFY(makeDatabase(m_new, QStringLiteral("new"), 'n'));
        m_oldState = inspect(m_old);
        m_newState = inspect(m_new);
        QCOMPARE(m_oldState.integrity, QStringLiteral("ok"));
        QVERIFY(m_oldState.digest != m_newState.digest);
    }

    void killDuringBackup();
    void killDuringRestore();
    void killDuringPgBackup();
    void killDuringPgRestore();

private:
    QString path(const QString &name) const { return QDir(m_dir.path()).filePath(name); }
    // False with *skip set when no PostgreSQL server is there to test with.
    bool preparePg(bool *skip);

    QTemporaryDir m_dir;
    QString m_old;
    QString m_new;
    State m_oldState;
    State m_newState;
    // PostgreSQL: the live database (old contents), an archive of it and one
    // of other (new) contents.
    std::unique_ptr<EngineFixture> m_pg;
    QString m_pgOldFile;
    QString m_pgNewFile;
    QByteArray m_pgOld;
    QByteArray m_pgNew;
};

bool tst_BackupKill::preparePg(bool *skip)
{
    *skip = false;
    if (m_pg)
        return true;
    QString why;
    std::unique_ptr<EngineFixture> other
        = EngineFixture::create(QStringLiteral("pgsql"), &why, skip);
    m_pg = other ? EngineFixture::create(QStringLiteral("pgsql"), &why, skip) : nullptr;
    if (!m_pg) {
        qWarning("%s", qPrintable(why));
        return false;
    }
    fill(m_pg->db(), QStringLiteral("old"), 'a');
    fill(other->db(), QStringLiteral("new"), 'n');
    m_pgOldFile = path(QStringLiteral("pg-old.bak"));
    m_pgNewFile = path(QStringLiteral("pg-new.bak"));
    if (!Backup::BackupTo(m_pg->db(), m_pgOldFile) || !Backup::BackupTo(other->db(), m_pgNewFile))
        return false;
    m_pgOld = pgDigest(m_pg->connectionString());
    m_pgNew = pgDigest(other->connectionString());
    m_pg->db().SetConnected(false);
    return !m_pgOld.isEmpty() && m_pgOld != m_pgNew;
}

void tst_BackupKill::killDuringBackup()
{
    const QString live = path(QStringLiteral("live.db"));
    const QString folder = path(QStringLiteral("backups"));
    QVERIFY(QDir().mkpath(folder));
    const QString target = QDir(folder).filePath(QStringLiteral("bak20261214.bak"));
    QVERIFY(QFile::copy(m_old, live));
    const int reports
        = runToEnd({QStringLiteral("backup"), live, path(QStringLiteral("probe.bak"))}).size() - 1;
    QVERIFY2(reports >= 5, "the backup should take several steps");

    struct Moment
    {
        const char *name;
        int pauseAt;
        int delayMs;
        bool beforeRename;
    };
    const Moment moments[]
        = {{"before the first page", 1, 0, true}, {"half way", reports / 2, 0, true},
            {"with the file checked, before its rename", reports, 0, true},
            {"after 10 ms", 0, 10, false}, {"after 40 ms", 0, 40, false},
            {"after 90 ms", 0, 90, false}};
    for (const Moment &moment : moments) {
        // An older backup of the same name, which only a whole new one may replace.
        QFile::remove(target);
        QVERIFY(QFile::copy(m_new, target));
        runAndKill({QStringLiteral("backup"), live, target},
            moment.pauseAt > 0 ? QString::number(moment.pauseAt) : QString(), moment.delayMs);

        const State after = inspect(live);
        QVERIFY2(after.opened && after.integrity == QLatin1String("ok"), moment.name);
        QVERIFY2(after.digest == m_oldState.digest, moment.name);
        const State written = inspect(target);
        QVERIFY2(written.opened && written.integrity == QLatin1String("ok"), moment.name);
        if (moment.beforeRename)
            QVERIFY2(written.digest == m_newState.digest, moment.name);
        else
            QVERIFY2(written.digest == m_newState.digest || written.digest == m_oldState.digest,
                moment.name);
        // Nothing else under a final name: only the temporary file may stay.
        for (const QString &name : QDir(folder).entryList(QDir::Files))
            QVERIFY2(
                name == QLatin1String("bak20261214.bak") || name.contains(QLatin1String(".part")),
                qPrintable(name));
    }
}

void tst_BackupKill::killDuringRestore()
{
    const QString live = path(QStringLiteral("restored.db"));
    const QString safety = path(QStringLiteral("safety"));
    QVERIFY(QDir().mkpath(safety));
    QVERIFY(QFile::copy(m_old, live));
    const QStringList lines = runToEnd({QStringLiteral("restore"), live, m_new, safety});
    QCOMPARE(lines.value(lines.size() - 1), QStringLiteral("done"));
    QCOMPARE(inspect(live).digest, m_newState.digest);
    // The reports of the copy into the live database follow the safety
    // copy's; each copy starts with "0 1".
    int restoreStart = -1;
    for (int i = 1; i < lines.size(); ++i)
        if (lines[i].section(QLatin1Char(' '), 1) == QLatin1String("0 1"))
            restoreStart = i + 1;
    const int reports = lines.size() - 1;
    QVERIFY2(
        restoreStart > 1 && reports - restoreStart >= 3, "the restore should take several steps");

    struct Moment
    {
        const char *name;
        int pauseAt;
        int delayMs;
        bool stillOld;
    };
    const Moment moments[] = {{"during the safety copy", restoreStart / 2, 0, true},
        {"before the first page", restoreStart, 0, true},
        {"with pages written", restoreStart + 2, 0, true},
        {"before the last step", reports, 0, true}, {"after 20 ms", 0, 20, false},
        {"after 60 ms", 0, 60, false}, {"after 120 ms", 0, 120, false},
        {"after 200 ms", 0, 200, false}};
    for (const Moment &moment : moments) {
        QFile::remove(live);
        QFile::remove(live + QStringLiteral("-journal"));
        QVERIFY(QFile::copy(m_old, live));
        QFile::setPermissions(live, QFile::ReadOwner | QFile::WriteOwner);
        runAndKill({QStringLiteral("restore"), live, m_new, safety},
            moment.pauseAt > 0 ? QString::number(moment.pauseAt) : QString(), moment.delayMs);

        const State after = inspect(live);
        QVERIFY2(after.opened && after.integrity == QLatin1String("ok"), moment.name);
        if (moment.stillOld)
            QVERIFY2(after.digest == m_oldState.digest, moment.name);
        else
            QVERIFY2(after.digest == m_oldState.digest || after.digest == m_newState.digest,
                moment.name);
        // A safety copy under its final name is whole.
        for (const QString &name : QDir(safety).entryList({QStringLiteral("*.bak")}, QDir::Files)) {
            const State copy = inspect(QDir(safety).filePath(name));
            QVERIFY2(copy.integrity == QLatin1String("ok") && copy.digest == m_oldState.digest,
                qPrintable(name));
        }
    }
}

// The tools the program runs die with it: a kill leaves the database and the
// folder as a kill of the program alone would.
void tst_BackupKill::killDuringPgBackup()
{
    bool skip = false;
    if (!preparePg(&skip) && skip)
        QSKIP("no PostgreSQL test server (QM_TEST_PG)");
    QVERIFY(m_pg);
    const QString live = m_pg->connectionString();
    const QString folder = path(QStringLiteral("pg-backups"));
    QVERIFY(QDir().mkpath(folder));
    const QString target = QDir(folder).filePath(QStringLiteral("bak20261214.bak"));
    qint64 fullMs = 0;
    const QStringList lines = runToEnd({QStringLiteral("backup"), live, target}, &fullMs);
    QCOMPARE(lines.value(lines.size() - 1), QStringLiteral("done"));

    // Reports "0 0" come while a tool runs, "1 1" with the file checked,
    // before its rename.
    struct Moment
    {
        const char *name;
        const char *pause;
        int delayMs;
        bool beforeRename;
    };
    const Moment moments[] = {{"while the tools run", "0 0", 0, true},
        {"with the file checked, before its rename", "1 1", 0, true},
        {"at a third", "", int(fullMs / 3), false},
        {"at two thirds", "", int(fullMs * 2 / 3), false},
        {"near the end", "", int(fullMs * 9 / 10), false}};
    for (const Moment &moment : moments) {
        // An older backup of the same name, which only a whole new one may replace.
        QFile::remove(target);
        QVERIFY(QFile::copy(m_pgNewFile, target));
        const QByteArray older = fileDigest(target);
        runAndKill({QStringLiteral("backup"), live, target}, QString::fromLatin1(moment.pause),
            moment.delayMs);

        QVERIFY2(toolsGone(m_dir.path()), moment.name);
        QVERIFY2(pgDigest(live) == m_pgOld, moment.name);
        const QByteArray written = fileDigest(target);
        if (moment.beforeRename)
            QVERIFY2(written == older, moment.name);
        else
            QVERIFY2(written == older || wholeBackup(m_pg->db(), target), moment.name);
        for (const QString &name : QDir(folder).entryList(QDir::Files))
            QVERIFY2(
                name == QLatin1String("bak20261214.bak") || name.contains(QLatin1String(".part")),
                qPrintable(name));
    }
    m_pg->db().SetConnected(false);
}

void tst_BackupKill::killDuringPgRestore()
{
    bool skip = false;
    if (!preparePg(&skip) && skip)
        QSKIP("no PostgreSQL test server (QM_TEST_PG)");
    QVERIFY(m_pg);
    const QString live = m_pg->connectionString();
    const QString safety = path(QStringLiteral("pg-safety"));
    const QString scratch = path(QStringLiteral("pg-scratch"));
    QVERIFY(QDir().mkpath(safety));
    QVERIFY(QDir().mkpath(scratch));
    // Back to the old contents, by the program's own restore.
    const auto reset = [&] {
        Backup::RestoreFrom(m_pg->db(), m_pgOldFile, scratch);
        m_pg->db().SetConnected(false);
        return pgDigest(live) == m_pgOld;
    };
    qint64 fullMs = 0;
    const QStringList lines
        = runToEnd({QStringLiteral("restore"), live, m_pgNewFile, safety}, &fullMs);
    QCOMPARE(lines.value(lines.size() - 1), QStringLiteral("done"));
    QCOMPARE(pgDigest(live), m_pgNew);

    // Reports "0 0" come while a tool runs, "1 1" with the safety copy
    // checked, before it takes its name and the old data goes.
    struct Moment
    {
        const char *name;
        const char *pause;
        int delayMs;
        bool stillOld;
    };
    const Moment moments[] = {{"while the tools run", "0 0", 0, true},
        {"before the safety copy takes its name", "1 1", 0, true},
        {"at a third", "", int(fullMs / 3), false},
        {"at two thirds", "", int(fullMs * 2 / 3), false},
        {"at five sixths", "", int(fullMs * 5 / 6), false},
        {"near the end", "", int(fullMs * 19 / 20), false}};
    for (const Moment &moment : moments) {
        QVERIFY2(reset(), moment.name);
        runAndKill({QStringLiteral("restore"), live, m_pgNewFile, safety},
            QString::fromLatin1(moment.pause), moment.delayMs);

        QVERIFY2(toolsGone(m_dir.path()), moment.name);
        const QByteArray after = pgDigest(live);
        QVERIFY2(!after.isEmpty(), moment.name);
        if (moment.stillOld)
            QVERIFY2(after == m_pgOld, moment.name);
        else
            QVERIFY2(after == m_pgOld || after == m_pgNew, moment.name);
        // A safety copy under its final name is whole.
        for (const QString &name : QDir(safety).entryList({QStringLiteral("*.bak")}, QDir::Files))
            QVERIFY2(wholeBackup(m_pg->db(), QDir(safety).filePath(name)), qPrintable(name));
        QVERIFY(QDir(scratch).removeRecursively() && QDir().mkpath(scratch));
    }
    m_pg->db().SetConnected(false);
}

QTEST_MAIN(tst_BackupKill)
#include "tst_backupkill.moc"
