/*
 * Tests the backup and restore functions and their settings window, once for each engine row that
 * addEngineRows supplies. init gives each test a fresh engine fixture, a MaintenanceFixture set up
 * with 12, a 70000-byte patterned photo for employee 1 and an empty temporary folder. Most tests
 * call the Backup functions directly on TheDatabase. The window tests go through runWindow, which
 * installs a modal runner so EditBackupSettings drives TFrmBackup without a user, while m_setup's
 * chooser and prompter queue answers and record the messages shown. Contents snapshots, taken
 * before and after, show whether a restore brought back the expected state.
 */
#include "ClearData.h"
#include "ConnectionString.h"
#include "Error.h"
#include "Facade.h"
#include "MaintenanceFixture.h"
#include "Schema.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

namespace {

// Builds QStrings from the UTF-8 literals used for non-ASCII names and expected messages.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// The table name is pasted into the SQL as given, so callers pass any brackets themselves, as with
// [backup].
qint64 count(const QString &table)
{
    TDataSet set;
    TheDatabase->Fill(set, QStringLiteral("select count(*) from %1").arg(table));
    return set.Fields(0)->AsInteger();
}

// What the tests compare before and after: the employees' names and one photo.
struct Contents
{
    QStringList names;
    QByteArray photo;
    bool operator==(const Contents &o) const { return names == o.names && photo == o.photo; }
};

// Names are read ordered by Id, so two snapshots compare equal only when the same rows appear in
// the same order; the photo is employee 1's alone, which init sets to a known pattern.
Contents contents()
{
    TDataSet set;
    TheDatabase->Fill(set, QStringLiteral("select Name from employee order by Id"));
    Contents c;
    for (set.First(); !set.Eof(); set.Next())
        c.names << set.Fields(0)->AsString();
    c.photo = TheDatabase->ReadBytes(QStringLiteral("select Photo from photo where EmpId=1"));
    return c;
}

// Binds Id and Name as parameters; the tests use ids 900 to 905, one per test, so each addition
// shows up in a Contents comparison.
void addEmployee(int id, const QString &name)
{
    TheDatabase->Execute(QStringLiteral("insert into employee (Id, Name) values (:Id, :Name)"),
        {MakeParameter(QStringLiteral("Id"), id), MakeParameter(QStringLiteral("Name"), name)});
}

// A progress that cancels at its nth report.
class CancelAt : public TExportProgress
{
public:
    explicit CancelAt(int n)
        : m_left(n)
    { }
    // Decrements first and carries on only while the count stays positive: CancelAt(3) continues
    // at reports 1 and 2 and stops at 3, and CancelAt(1) stops at the very first.
    bool Update(int, int) override { return --m_left > 0; }

private:
    int m_left;
};

QString pgTool(const QString &name)
{
    return Backup::PostgresTool(name);
}

} // namespace

class tst_Backup : public QObject
{
    Q_OBJECT

private slots:
    // Each test runs once per engine row; isSqlite tells the rows apart for the engine-specific
    // branches.
    void initTestCase_data() { addEngineRows(); }
    void init()
    {
        // The engine fixture must exist before m_setup fills it and before TheDatabase is used
        // below to replace the photo.
        QM_INIT_ENGINE(m_fixture);
        // A small company with photos: the round trips carry pictures.
        m_setup.setUp(12);
        // A new folder per test, so every listing of written files starts empty.
        m_dir = std::make_unique<QTemporaryDir>();
        // Deleting first leaves a single photo row for employee 1, whatever m_setup stored, so
        // contents() reads exactly this picture.
        TheDatabase->Execute(QStringLiteral("delete from photo where EmpId=1"));
        // A varying pattern rather than zeros, so lost or altered blob bytes would show in a
        // comparison; roundTripWithPhotosKeepsASafetyCopy checks the 70000 size.
        QByteArray picture(70000, '\0');
        for (int i = 0; i < picture.size(); ++i)
            picture[i] = char((i * 7919) >> 3);
        TheDatabase->Execute(
            QStringLiteral("insert into photo (EmpId, Ext, Photo) values (1, '.jpg', :Photo)"), {},
            {TxDBParameter{QStringLiteral("Photo"), picture}});
    }
    void cleanup()
    {
        // m_setup is torn down before the engine fixture it was set up on; the folder goes last.
        m_setup.tearDown();
        m_fixture.reset();
        m_dir.reset();
    }

    void foldersAreStoredWithoutTrailingSeparator_data();
    void foldersAreStoredWithoutTrailingSeparator();
    void settingsRowIsInsertedWhenMissing();
    void schedules_data();
    void schedules();
    void sameDayBackupsKeepTheEarlierOne();
    void roundTripWithPhotosKeepsASafetyCopy();
    void badFilesAreRefusedAndChangeNothing_data();
    void badFilesAreRefusedAndChangeNothing();
    void restoreLeavesExactlyTheBackupsTables();
    void walDatabaseIsBackedUpWhole();
    void liveFileIsRefusedAsSourceAndTarget();
    void unwritableFolderIsNeverReportedAsSuccess();
    void cancelledBackupLeavesNoFile();
    void windowSavesScheduleAndFolder();
    void windowRestoreAsksAndRestarts();
    void automaticBackupAtExitIsSkippedAfterClearing();
    void oldClientToolIsReportedAndPasswordStaysOffTheCommandLine();
    void facadeOpensTheWindowsOnlyWithTheirRight_data();
    void facadeOpensTheWindowsOnlyWithTheirRight();

private:
    QString path(const QString &name) const { return QDir(m_dir->path()).filePath(name); }
    bool isSqlite() const { return m_fixture->engine() == QLatin1String("sqlite"); }
    // A backup of the fixture's current data.
    QString backupNow(const QString &name)
    {
        const QString file = path(name);
        if (!Backup::BackupTo(*TheDatabase, file))
            return QString();
        return file;
    }
    // Runs the window: fill sets it up, then OK is pressed.
    void runWindow(const std::function<void(TFrmBackup &)> &fill, bool pressOk = true)
    {
        // fill is captured by reference and is only used while EditBackupSettings runs the dialog
        // through this runner.
        SetModalRunner([&](QDialog &dialog) {
            auto &frm = static_cast<TFrmBackup &>(dialog);
            fill(frm);
            // OK is clicked only when the dialog has not closed itself (result still 0) and no
            // restore took place; tests that press Button1 or Button3 pass pressOk false.
            if (pressOk && frm.result() == 0 && !frm.Restored())
                frm.OkBtn1->click();
            return frm.result();
        });
        EditBackupSettings();
    }

    std::unique_ptr<EngineFixture> m_fixture;
    MaintenanceFixture m_setup;
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Blanks are trimmed and one trailing slash or backslash removed, except that a lone "/" stays as
// the root while a lone backslash becomes empty.
void tst_Backup::foldersAreStoredWithoutTrailingSeparator_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("plain") << "/data/bak"
                           << "/data/bak";
    QTest::newRow("slash") << "/data/bak/"
                           << "/data/bak";
    QTest::newRow("legacy backslash") << "D:\\data\\"
                                      << "D:\\data";
    QTest::newRow("only a backslash") << "\\"
                                      << "";
    QTest::newRow("root") << "/"
                          << "/";
    QTest::newRow("blanks") << "  /data/  "
                            << "/data";
}

void tst_Backup::foldersAreStoredWithoutTrailingSeparator()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    // The Mondays schedule is incidental; only the folder is checked.
    Backup::SaveSettings(*TheDatabase, {Backup::Mondays, typed});
    TDataSet set;
    TheDatabase->Fill(set, QStringLiteral("select BackDir from [backup]"));
    QCOMPARE(set.Fields(0)->AsString(), stored);
    // A value stored by an older version with its separator reads back the same.
    TheDatabase->Execute(QStringLiteral("update [backup] set BackDir=:Dir"),
        {MakeParameter(QStringLiteral("Dir"), typed)});
    // The raw update bypasses SaveSettings, so ReadSettings must strip the separator on its own.
    QCOMPARE(Backup::ReadSettings(*TheDatabase).BackDir, stored);
    // Joining the stored folder with a file name must not double a separator: "/data/bak/" becomes
    // "/data/bak", which joins to "/data/bak/x.bak".
    QCOMPARE(
        QDir(Backup::FolderOf(typed)).filePath(QStringLiteral("x.bak")).count(QStringLiteral("//")),
        0);
}

void tst_Backup::settingsRowIsInsertedWhenMissing()
{
    TheDatabase->Execute(QStringLiteral("delete from [backup]"));
    // With no settings row, ReadSettings falls back to Never instead of failing.
    QCOMPARE(Backup::ReadSettings(*TheDatabase).TypeId, int(Backup::Never));
    Backup::SaveSettings(*TheDatabase, {Backup::EveryExit, m_dir->path()});
    QCOMPARE(count(QStringLiteral("[backup]")), 1);
    QCOMPARE(Backup::ReadSettings(*TheDatabase).TypeId, int(Backup::EveryExit));
    Backup::SaveSettings(*TheDatabase, {Backup::FirstOfMonth, m_dir->path()});
    // Still one row: the first save inserted it, the second updated it.
    QCOMPARE(count(QStringLiteral("[backup]")), 1);
    QCOMPARE(Backup::ReadSettings(*TheDatabase).TypeId, int(Backup::FirstOfMonth));
}

void tst_Backup::schedules_data()
{
    QTest::addColumn<int>("typeId");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<bool>("written");
    // 2026-12-14 is a Monday, 2026-12-15 a Tuesday.
    QTest::newRow("never") << int(Backup::Never) << QDate(2026, 12, 14) << false;
    QTest::newRow("every exit") << int(Backup::EveryExit) << QDate(2026, 12, 15) << true;
    QTest::newRow("weekly on a Tuesday") << int(Backup::Mondays) << QDate(2026, 12, 15) << false;
    QTest::newRow("weekly on a Monday") << int(Backup::Mondays) << QDate(2026, 12, 14) << true;
    QTest::newRow("monthly on the 2nd") << int(Backup::FirstOfMonth) << QDate(2026, 12, 2) << false;
    QTest::newRow("monthly on the 1st") << int(Backup::FirstOfMonth) << QDate(2027, 2, 1) << true;
    // A TypeId outside the known values writes nothing, even on a day the monthly schedule would
    // accept.
    QTest::newRow("unknown value") << 7 << QDate(2027, 2, 1) << false;
}

void tst_Backup::schedules()
{
    QFETCH(int, typeId);
    QFETCH(QDate, day);
    QFETCH(bool, written);
    // The folder is saved with a trailing slash, so the path AutoBackup builds must still equal
    // path(name).
    Backup::SaveSettings(*TheDatabase, {typeId, m_dir->path() + QStringLiteral("/")});
    // The time of day is fixed, so only the day and TypeId decide; the result is the written path
    // or empty.
    const QString file = Backup::AutoBackup(*TheDatabase, QDateTime(day, QTime(17, 30)));
    const QStringList files = QDir(m_dir->path()).entryList(QDir::Files);
    if (!written) {
        QVERIFY(file.isEmpty());
        QCOMPARE(files, QStringList());
        return;
    }
    // The expected name is bak, the day as yyyyMMdd, then .bak; the folder must hold that one file
    // and nothing else, such as a leftover .part.
    const QString name = QStringLiteral("bak%1.bak").arg(day.toString(QStringLiteral("yyyyMMdd")));
    QCOMPARE(file, path(name));
    QCOMPARE(files, QStringList{name});
    // Reads the file back; any exception thrown here fails the test.
    Backup::CheckBackupFile(*TheDatabase, file);
}

void tst_Backup::sameDayBackupsKeepTheEarlierOne()
{
    Backup::SaveSettings(*TheDatabase, {Backup::EveryExit, m_dir->path()});
    const QDate day(2026, 12, 15);
    const Contents before = contents();
    const QString first = Backup::AutoBackup(*TheDatabase, QDateTime(day, QTime(9, 0, 0)));
    addEmployee(900, S("新来的"));
    const QString second = Backup::AutoBackup(*TheDatabase, QDateTime(day, QTime(18, 5, 9)));
    QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("bak20261215.bak"));
    // The second backup of the day does not overwrite the first but adds the time as -HHmmss, so
    // 18:05:09 gives the suffix -180509.
    QCOMPARE(QFileInfo(second).fileName(), QStringLiteral("bak20261215-180509.bak"));

    // The morning's file still holds the morning's data.
    Backup::RestoreFrom(*TheDatabase, first, m_dir->path());
    // Employee 900 is gone again, showing the later backup left the earlier file untouched.
    QCOMPARE(contents(), before);
}

void tst_Backup::roundTripWithPhotosKeepsASafetyCopy()
{
    const Contents original = contents();
    // Confirms init's picture is what the round trip carries.
    QCOMPARE(original.photo.size(), 70000);
    // A name with non-ASCII letters, a space and # checks that the path is passed on intact.
    const QString file = backupNow(S("备份 #1.bak"));
    QVERIFY(!file.isEmpty());
    // No temporary .part file may be left beside a successful backup.
    QVERIFY(!QFileInfo::exists(file + QStringLiteral(".part")));

    TheDatabase->Execute(QStringLiteral("delete from photo"));
    TheDatabase->Execute(QStringLiteral("delete from employee where Id>3"));
    addEmployee(901, S("备份后来的"));
    const Contents changed = contents();

    const QString safetyDir = path(QStringLiteral("safety"));
    QVERIFY(QDir().mkpath(safetyDir));
    // RestoreFrom returns the path of the copy it wrote of the data being replaced, inside the
    // folder given as its third argument.
    const QString safety = Backup::RestoreFrom(*TheDatabase, file, safetyDir);
    QCOMPARE(contents(), original);
    QCOMPARE(QFileInfo(safety).absolutePath(), safetyDir);

    // The safety copy holds the data the restore replaced.
    Backup::RestoreFrom(*TheDatabase, safety, safetyDir);
    QCOMPARE(contents(), changed);
}

void tst_Backup::badFilesAreRefusedAndChangeNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("text file") << "text" << S("不是本系统的数据库备份");
    QTest::newRow("another program's database") << "foreign" << S("缺少数据表");
    // An empty message accepts any QmError; the test then checks only the refusal and the
    // unchanged data.
    QTest::newRow("truncated backup") << "truncated" << QString();
    // Whole and with every table, but one page or block inside is garbage:
    // found while the restore is already under way.
    QTest::newRow("damaged inside") << "damaged" << QString();
    QTest::newRow("missing file") << "missing" << S("文件不存在");
}

void tst_Backup::badFilesAreRefusedAndChangeNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    // For the missing kind no branch below runs, so bad.bak never exists.
    const QString file = path(QStringLiteral("bad.bak"));
    if (kind == QLatin1String("text")) {
        QFile text(file);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write(QByteArray(50000, 'x'));
    } else if (kind == QLatin1String("foreign")) {
        if (isSqlite()) {
            // A valid SQLite file holding only a notes table: it opens, but lacks the program's
            // tables.
            sqlite3 *other = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &other), SQLITE_OK);
            sqlite3_exec(other,
                "create table notes (id integer, body text); insert into notes values (1, 'x')",
                nullptr, nullptr, nullptr);
            sqlite3_close(other);
        } else {
            // The server's maintenance database: a sound archive of nothing of ours.
            QProcess dump;
            // QM_TEST_PG holds the admin connection string; its host, port and user reach pg_dump
            // through the libpq environment variables.
            const QString admin = qEnvironmentVariable("QM_TEST_PG");
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("PGHOST"),
                ConnectionString::value(admin, QStringLiteral("Data Source")));
            env.insert(
                QStringLiteral("PGPORT"), ConnectionString::value(admin, QStringLiteral("Port")));
            env.insert(QStringLiteral("PGUSER"),
                ConnectionString::value(admin, QStringLiteral("User ID")));
            dump.setProcessEnvironment(env);
            // -Fc writes a custom-format archive of the postgres database to the bad file's path.
            dump.start(pgTool(QStringLiteral("pg_dump")),
                {QStringLiteral("-Fc"), QStringLiteral("-f"), file, QStringLiteral("postgres")});
            // Waits up to 60 seconds; a hang or a non-zero exit fails the test before any restore
            // is tried.
            QVERIFY(dump.waitForFinished(60000));
            QCOMPARE(dump.exitCode(), 0);
        }
    } else if (kind == QLatin1String("truncated")) {
        const QString whole = backupNow(QStringLiteral("whole.bak"));
        QVERIFY(!whole.isEmpty());
        QVERIFY(QFile::copy(whole, file));
        // Half the length keeps a valid start with the rest cut off.
        QVERIFY(QFile::resize(file, QFileInfo(whole).size() / 2));
    } else if (kind == QLatin1String("damaged")) {
        const QString whole = backupNow(QStringLiteral("whole.bak"));
        QVERIFY(!whole.isEmpty());
        QVERIFY(QFile::copy(whole, file));
        // In the archive's data, past its table of contents.
        qint64 at = QFileInfo(file).size() * 3 / 4;
        // PostgreSQL defaults: garbage three quarters into the archive and one expected message;
        // SQLite replaces both below.
        message = S("不完整或已损坏");
        if (isSqlite()) {
            message = S("当前数据没有改变");
            // The employee table's first page.
            sqlite3 *copy = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &copy), SQLITE_OK);
            sqlite3_stmt *stmt = nullptr;
            sqlite3_prepare_v2(copy,
                "select rootpage, (select page_size from pragma_page_size) from sqlite_master "
                "where name='employee'",
                -1, &stmt, nullptr);
            QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
            // Pages are numbered from 1, so page n starts at (n - 1) * page_size; a root page 3
            // with 4096-byte pages puts the garbage at byte 8192.
            at = (sqlite3_column_int64(stmt, 0) - 1) * sqlite3_column_int64(stmt, 1);
            sqlite3_finalize(stmt);
            sqlite3_close(copy);
        }
        QFile damaged(file);
        QVERIFY(damaged.open(QIODevice::ReadWrite));
        QVERIFY(damaged.seek(at));
        // Overwrites 4096 bytes in place with 0xA5, leaving the file's length unchanged.
        damaged.write(QByteArray(4096, char(0xA5)));
    }
    // This row is in no backup, so any restore that went through would make contents() differ from
    // before.
    addEmployee(902, S("恢复前的人"));
    const Contents before = contents();
    // Counted before the attempt, so a safety copy written before the refusal would show.
    const int filesBefore = QDir(m_dir->path()).entryList(QDir::Files).size();
    try {
        Backup::RestoreFrom(*TheDatabase, file, m_dir->path());
        // Reached only if RestoreFrom returned without throwing.
        QFAIL("a bad file was restored");
    } catch (const QmError &e) {
        if (!message.isEmpty())
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
    QCOMPARE(contents(), before);
    // Refused before the safety copy: nothing new in the folder.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), filesBefore);
}

void tst_Backup::restoreLeavesExactlyTheBackupsTables()
{
    const Contents original = contents();
    const QString file = backupNow(QStringLiteral("before-sheet.bak"));
    QVERIFY(!file.isEmpty());
    // A salary sheet table made after the backup, holding a row.
    TheDatabase->Execute(QStringLiteral(
        "create table gz_sheet9 (Id integer not null primary key, MonthempId integer)"));
    TheDatabase->Execute(QStringLiteral("insert into gz_sheet9 (Id, MonthempId) values (1, 7)"));
    addEmployee(904, S("表后来的"));
    const Contents changed = contents();
    // Looks the sheet up through Schema::TableNames rather than querying it, so its absence does
    // not raise an error.
    const auto hasSheet = [] {
        return Schema::TableNames(*TheDatabase).contains(QStringLiteral("gz_sheet9"));
    };

    if (!isSqlite()) {
        // A restore that fails (a view of the employees, which no backup
        // holds, keeps the table from being replaced) drops nothing either.
        TheDatabase->Execute(QStringLiteral("create view emp_names as select Name from employee"));
        // The view depends on employee, so the PostgreSQL restore must fail; the checks after it
        // show the sheet, its row and the newer contents all kept.
        QVERIFY_THROWS_EXCEPTION(QmError, Backup::RestoreFrom(*TheDatabase, file, m_dir->path()));
        QVERIFY(hasSheet());
        QCOMPARE(count(QStringLiteral("gz_sheet9")), 1);
        QCOMPARE(contents(), changed);
        TheDatabase->Execute(QStringLiteral("drop view emp_names"));
        // Rights given on the schema stay with it.
        TheDatabase->Execute(QStringLiteral("grant create on schema public to public"));
    }
    // On PostgreSQL, one string of the public schema's owner, its access list and the number of
    // schemas named like qm%, compared before and after the restore; empty on SQLite, where the
    // comparison holds trivially.
    const auto schemaRights = [this] {
        if (isSqlite())
            return QString();
        TDataSet set;
        TheDatabase->Fill(set,
            QStringLiteral("select nspowner::regrole::text || ' ' || nspacl::text || ' ' || "
                           "(select count(*) from pg_namespace where nspname like 'qm%') "
                           "from pg_namespace where nspname='public'"));
        return set.Fields(0)->AsString();
    };
    const QString rights = schemaRights();

    // The sheet made after the backup is gone: the restore leaves the backup's set of tables, no
    // more.
    const QString safety = Backup::RestoreFrom(*TheDatabase, file, m_dir->path());
    QVERIFY(!hasSheet());
    QCOMPARE(contents(), original);
    QCOMPARE(schemaRights(), rights);
    // The safety copy has the sheet and its row. A function someone added
    // keeps the restore from replacing the whole schema: the tables are
    // replaced, the function stays.
    if (!isSqlite())
        TheDatabase->Execute(QStringLiteral(
            "create function qm_answer() returns integer language sql as 'select 42'"));
    // Restoring the safety copy brings the sheet back with its row; on PostgreSQL qm_answer must
    // still return 42 afterwards.
    Backup::RestoreFrom(*TheDatabase, safety, m_dir->path());
    if (!isSqlite()) {
        TDataSet answer;
        TheDatabase->Fill(answer, QStringLiteral("select qm_answer()"));
        QCOMPARE(answer.Fields(0)->AsInteger(), 42);
    }
    QVERIFY(hasSheet());
    QCOMPARE(count(QStringLiteral("gz_sheet9")), 1);
    QCOMPARE(contents(), changed);
}

void tst_Backup::walDatabaseIsBackedUpWhole()
{
    if (!isSqlite())
        QSKIP("only SQLite keeps a write-ahead log");
    // Uses the fixture's own handle, so WAL mode is set on the very file the backup reads.
    sqlite3 *live = TheDatabase->SqliteHandle();
    QCOMPARE(sqlite3_exec(live, "pragma journal_mode=wal", nullptr, nullptr, nullptr), SQLITE_OK);
    // Until a checkpoint, the new row is only in the log beside the file.
    addEmployee(905, S("日志里的"));
    // No checkpoint runs in between, so finding row 905 in the copy shows the log's contents were
    // included.
    const QString file = backupNow(QStringLiteral("wal.bak"));
    QVERIFY(!file.isEmpty());
    sqlite3 *copy = nullptr;
    // Read-only, so checking the copy cannot change it.
    QCOMPARE(
        sqlite3_open_v2(QFile::encodeName(file).constData(), &copy, SQLITE_OPEN_READONLY, nullptr),
        SQLITE_OK);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(copy, "select Name from employee where Id=905", -1, &stmt, nullptr);
    // found is taken before finalize and close so the handles are released even when the check
    // fails.
    const bool found = sqlite3_step(stmt) == SQLITE_ROW;
    sqlite3_finalize(stmt);
    sqlite3_close(copy);
    QVERIFY(found);
}

void tst_Backup::liveFileIsRefusedAsSourceAndTarget()
{
    if (!isSqlite())
        QSKIP("only SQLite has a live file");
    const Contents before = contents();
    // The fixture's own file is refused both as a target and as a source; RestoreFrom is called
    // here without a safety folder.
    QVERIFY_THROWS_EXCEPTION(QmError, Backup::BackupTo(*TheDatabase, m_fixture->filePath()));
    QVERIFY_THROWS_EXCEPTION(QmError, Backup::RestoreFrom(*TheDatabase, m_fixture->filePath()));
    QCOMPARE(contents(), before);
}

void tst_Backup::unwritableFolderIsNeverReportedAsSuccess()
{
    // A folder that cannot exist: its parent is a file (root ignores modes).
    QFile blocker(path(QStringLiteral("plain-file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString target = path(QStringLiteral("plain-file/bak.bak"));
    // The chooser's queued answer is the path Button3's backup writes to.
    m_setup.chooser->answer(target);
    runWindow([](TFrmBackup &frm) { frm.Button3->click(); }, false);
    // All messages shown are joined, so the success text must appear in none of them, not only the
    // last.
    QVERIFY(!m_setup.prompter->texts().join(QString()).contains(S("备份操作执行成功")));
    QVERIFY2(m_setup.prompter->lastText().contains(S("备份目录不存在")),
        qPrintable(m_setup.prompter->lastText()));
    QVERIFY(!QFileInfo::exists(target));

    // A written file that fails its check is not reported either (a table
    // of ours gone makes the copy no database of ours).
    TheDatabase->Execute(QStringLiteral("drop table agecount"));
    const QString file = path(QStringLiteral("checked.bak"));
    m_setup.chooser->answer(file);
    m_setup.prompter->clear();
    runWindow([](TFrmBackup &frm) { frm.Button3->click(); }, false);
    QVERIFY2(m_setup.prompter->lastText().contains(S("未能通过检查")),
        qPrintable(m_setup.prompter->lastText()));
    // After agecount is dropped the written copy fails its check, and neither the final file nor
    // its .part may be left.
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY(!QFileInfo::exists(file + QStringLiteral(".part")));
}

void tst_Backup::cancelledBackupLeavesNoFile()
{
    const QString file = path(QStringLiteral("cancelled.bak"));
    QFile older(file);
    QVERIFY(older.open(QIODevice::WriteOnly));
    older.write("older backup");
    older.close();
    CancelAt cancel(1);
    // BackupTo must return false on cancel rather than throw.
    QVERIFY(!Backup::BackupTo(*TheDatabase, file, &cancel));
    // The file of that name is the one that was there.
    QFile kept(file);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The older file's bytes are intact, so the cancelled backup never wrote over it.
    QCOMPARE(kept.readAll(), QByteArray("older backup"));
    QCOMPARE(
        QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("cancelled.bak")});
}

void tst_Backup::windowSavesScheduleAndFolder()
{
    // A schedule without a folder is refused, and nothing is saved.
    runWindow([](TFrmBackup &frm) {
        // The title and the default selection 0 are checked before anything changes.
        QCOMPARE(frm.windowTitle(), S("备份设置与恢复"));
        QCOMPARE(frm.ItemIndex(), 0);
        // RadioGroup1Item2 picks a schedule; with the folder cleared, the OK press from runWindow
        // must be refused.
        frm.findChild<QRadioButton *>(QStringLiteral("RadioGroup1Item2"))->click();
        frm.edtBackDir1->clear();
    });
    QCOMPARE(m_setup.prompter->lastText(), S("\r\n自动备份需要一个备份目录,请选择备份目录.\t"));
    QCOMPARE(Backup::ReadSettings(*TheDatabase).TypeId, int(Backup::Never));

    // The folder from the picker, with a separator typed after it.
    const QString folder = path(QStringLiteral("每周"));
    QVERIFY(QDir().mkpath(folder));
    // Queues the folder for the picker that Button2 opens.
    m_setup.chooser->answer(folder);
    runWindow([&](TFrmBackup &frm) {
        frm.findChild<QRadioButton *>(QStringLiteral("RadioGroup1Item2"))->click();
        frm.Button2->click();
        QCOMPARE(frm.edtBackDir1->text(), folder);
        // The typed trailing slash must not reach the stored BackDir.
        frm.edtBackDir1->setText(folder + QStringLiteral("/"));
    });
    // The picker was asked for a folder, not a file.
    QCOMPARE(m_setup.chooser->asked().last().kind, QStringLiteral("folder"));
    const Backup::RBackupSettings saved = Backup::ReadSettings(*TheDatabase);
    QCOMPARE(saved.TypeId, int(Backup::Mondays));
    QCOMPARE(saved.BackDir, folder);

    // Opened again, the dialog shows what was saved; a cancelled picker keeps it.
    runWindow([&](TFrmBackup &frm) {
        // The selection shown equals the Mondays value, so the radio order matches the schedule
        // numbers.
        QCOMPARE(frm.ItemIndex(), int(Backup::Mondays));
        frm.Button2->click();
        QCOMPARE(frm.edtBackDir1->text(), folder);
    });
}

void tst_Backup::windowRestoreAsksAndRestarts()
{
    const Contents original = contents();
    const QString file = path(QStringLiteral("manual.bak"));
    m_setup.chooser->answer(file);
    // Button3 backs up to the queued file and shows the success message.
    runWindow([](TFrmBackup &frm) { frm.Button3->click(); }, false);
    QCOMPARE(m_setup.prompter->lastText(), S("\r\n备份操作执行成功!"));
    Backup::CheckBackupFile(*TheDatabase, file);

    addEmployee(903, S("后来的"));
    const Contents changed = contents();
    // Cancelling the question changes nothing.
    m_setup.chooser->answer(file);
    // Answering Cancel stops Button1's restore before it touches the data, and no restart is
    // requested.
    m_setup.prompter->answer(MessageButton::Cancel);
    runWindow([](TFrmBackup &frm) { frm.Button1->click(); }, false);
    QCOMPARE(m_setup.prompter->lastText(), S("\r\n您确定要进行数据恢复操作吗?\t"));
    QCOMPARE(contents(), changed);
    QCOMPARE(m_setup.restarts, 0);

    m_setup.chooser->answer(file);
    m_setup.prompter->answer(MessageButton::Ok);
    // With Ok the restore runs, its message starts with the success text and m_setup.restarts
    // becomes 1.
    runWindow([](TFrmBackup &frm) { frm.Button1->click(); }, false);
    QVERIFY2(m_setup.prompter->lastText().startsWith(S("\r\n恢复操作执行成功!")),
        qPrintable(m_setup.prompter->lastText()));
    QCOMPARE(m_setup.restarts, 1);
    QCOMPARE(contents(), original);
}

void tst_Backup::automaticBackupAtExitIsSkippedAfterClearing()
{
    Backup::SaveSettings(*TheDatabase, {Backup::EveryExit, m_dir->path()});
    // Called with no argument it sets the skip, so this exit writes nothing; passing false below
    // clears it.
    Backup::SkipNextAutoBackup();
    AutoBackupAtExit(QDateTime(QDate(2026, 12, 14), QTime(12, 0)));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList());
    Backup::SkipNextAutoBackup(false);
    AutoBackupAtExit(QDateTime(QDate(2026, 12, 14), QTime(12, 0)));
    // With the skip cleared the same call writes the daily file.
    QCOMPARE(
        QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("bak20261214.bak")});
    // A failure is told and the program goes on ending.
    Backup::SaveSettings(*TheDatabase, {Backup::EveryExit, path(QStringLiteral("gone"))});
    // The folder named gone was never created; AutoBackupAtExit must return normally and show a
    // message.
    AutoBackupAtExit(QDateTime(QDate(2026, 12, 14), QTime(12, 0)));
    QVERIFY2(m_setup.prompter->lastText().contains(S("自动备份没有完成")),
        qPrintable(m_setup.prompter->lastText()));
}

void tst_Backup::oldClientToolIsReportedAndPasswordStaysOffTheCommandLine()
{
    if (isSqlite())
        QSKIP("the PostgreSQL tools only");
    // A stand-in pg_dump that records how it was called and answers like a
    // client older than the server.
    const QString bin = path(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    QFile script(QDir(bin).filePath(QStringLiteral("pg_dump")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The script saves its arguments and PGPASSWORD beside itself, then prints a version mismatch
    // on stderr and exits 1.
    script.write("#!/bin/sh\n"
                 "echo \"$@\" > \"$(dirname \"$0\")/args\"\n"
                 "echo \"$PGPASSWORD\" > \"$(dirname \"$0\")/password\"\n"
                 "echo 'pg_dump: error: aborting because of server version mismatch' >&2\n"
                 "echo 'pg_dump: detail: server version: 17.2; pg_dump version: 15.10' >&2\n"
                 "exit 1\n");
    script.close();
    // Owner read, write and execute, so the script can be run.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("QM_PG_BIN", QFile::encodeName(bin));
    // The fixture's connection string with its Password item replaced by a known one, so the
    // checks can look for that exact text.
    QStringList items = m_fixture->connectionString().split(QLatin1Char(';'));
    items.removeIf([](const QString &item) { return item.startsWith(QLatin1String("Password=")); });
    items << QStringLiteral("Password=s3cret-pw");
    TDatabase db;
    QVERIFY(db.Connect(items.join(QLatin1Char(';'))));
    QString message;
    try {
        Backup::BackupTo(db, path(QStringLiteral("x.bak")));
    } catch (const QmError &e) {
        message = e.message();
    }
    // Cleared before the checks, since a failing QVERIFY returns at once and would leave the
    // variable set for later tests.
    qunsetenv("QM_PG_BIN");
    QVERIFY2(message.contains(S("版本低于数据库服务器的版本")), qPrintable(message));
    QVERIFY(message.contains(QStringLiteral("server version: 17.2")));
    QFile args(QDir(bin).filePath(QStringLiteral("args"))),
        password(QDir(bin).filePath(QStringLiteral("password")));
    QVERIFY(args.open(QIODevice::ReadOnly) && password.open(QIODevice::ReadOnly));
    // The password reached the tool only through its environment, never in its arguments.
    QVERIFY(!args.readAll().contains("s3cret-pw"));
    QCOMPARE(password.readAll().trimmed(), QByteArray("s3cret-pw"));
    // The failed dump leaves neither the final file nor a .part behind.
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("x.bak"))));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("x.bak.part"))));
}

void tst_Backup::facadeOpensTheWindowsOnlyWithTheirRight_data()
{
    QTest::addColumn<bool>("clearing");
    QTest::addColumn<int>("right");
    // right is the number the refusal message must quote.
    QTest::newRow("backup and restore") << false << 10005;
    QTest::newRow("data clearing") << true << 0;
}

void tst_Backup::facadeOpensTheWindowsOnlyWithTheirRight()
{
    QFETCH(bool, clearing);
    QFETCH(int, right);
    QStringList opened;
    // Every dialog is recorded by objectName and rejected, so none waits for a user.
    SetModalRunner([&opened](QDialog &dialog) {
        opened << dialog.objectName();
        return int(QDialog::Rejected);
    });
    TmallX facade;
    // A SilentAbort from either call is swallowed so the checks below still run.
    const auto call = [&] {
        try {
            clearing ? facade.ClearData() : facade.BackupRestore();
        } catch (const SilentAbort &) { }
    };
    // The operator first lacks the tested right: for backup the list holds 0 where 10005 would be,
    // for clearing it holds 10005 but not 0.
    TOperatorSet().AddOperator(QStringLiteral("li"), QStringLiteral("pw"),
        QStringLiteral(",1,10000,%1,").arg(right == 0 ? 10005 : 0), {}, {}, {});
    TheOperator->Load(QStringLiteral("li"));
    call();
    QCOMPARE(opened, QStringList());
    QCOMPARE(m_setup.prompter->lastText(),
        S("\r\n对不起,您没有该功能的操作权限,请与管理员联系(%1).\t").arg(right));

    // Granting exactly the tested right lets the matching dialog open once.
    TOperatorSet().UpdateOperator(
        QStringLiteral("li"), QStringLiteral("pw"), QStringLiteral(",%1,").arg(right), {}, {}, {});
    TheOperator->Load(QStringLiteral("li"));
    call();
    QCOMPARE(opened,
        QStringList{clearing ? QStringLiteral("ClearDataFrm") : QStringLiteral("BackupFrm")});
}

QTEST_MAIN(tst_Backup)
#include "tst_backup.moc"
