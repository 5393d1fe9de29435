/*
 * Each test gets a fresh fixture database for the current engine row, which the shipped scripts
 * leave at the latest version. The test then reshapes it to look older or newer by rewriting the
 * keyvalue row under Schema::VersionKey, or by dropping or rebuilding the objects a step creates.
 * It then calls Schema::UpgradeDatabase and checks both the returned report (From, To, Done) and
 * the schema itself through catalog queries. laterSteps appends two probe steps numbered past the
 * program's own, so pending, repeated and failing steps can be driven beyond the shipped list.
 */
#include "ColumnInfo.h"
#include "Database.h"
#include "Error.h"
#include "SchemaUpgrade.h"
#include "TestSupport.h"

#include <QtTest>

// The versioned schema upgrade against both engines: a database made by the
// shipped scripts, one from before the version was recorded, failing steps
// and a database newer than the program.
class tst_SchemaUpgrade : public QObject
{
    Q_OBJECT
private slots:
    // Every test runs once per engine row added here; init builds a new fixture for that row and
    // cleanup drops it, so no test sees another's schema changes.
    void initTestCase_data() { addEngineRows(); }
    void init() { QM_INIT_ENGINE(m_fixture); }
    void cleanup() { m_fixture.reset(); }

    void shippedScriptsCreateTheLatestVersion();
    void olderDatabaseRunsThePendingStepsOnce();
    void stepsMayFindTheirChangeMadeAlready();
    void failingStepLeavesTheVersionBeforeIt();
    void newerDatabaseIsRefused();
    void approvingDepartmentIsWidenedKeepingTheRows();
    void retirementStepAddsItsColumnAndKeepsSettings();

private:
    TDatabase &db() { return m_fixture->db(); }
    // Reads only the first field of the first row, so it serves both count(*) queries and
    // single-value selects such as a Vint.
    int count(const QString &sql, const TDBParameters &params = {});
    bool hasIndex(const QString &name);
    bool hasTable(const QString &name);
    // The database as the scripts made it before the version was recorded:
    // no version row and none of the first step's indexes.
    void makeVersionZero();
    std::unique_ptr<EngineFixture> m_fixture;
};

namespace {

// A step with the same statements on both engines.
Schema::UpgradeStep step(int version, const char *what, const QStringList &sql,
    std::function<void(TDatabase &)> run = {})
{
    // The one statement list is passed twice, once for each engine's statements; run stays empty
    // unless a callback is given.
    return {version, QString::fromUtf8(what), sql, sql, std::move(run)};
}

// The program's steps followed by two of the test's: a table, and a column
// that SQLite cannot add "if not exists".
QVector<Schema::UpgradeStep> laterSteps()
{
    QVector<Schema::UpgradeStep> steps = Schema::UpgradeSteps();
    // Numbering from LatestVersion() + 1 puts the probe steps after every shipped step, so from
    // version 0 they run last.
    const int next = Schema::LatestVersion() + 1;
    steps << step(next, "探针表",
        {QStringLiteral("create table if not exists upgrade_probe (Id INTEGER NOT NULL PRIMARY "
                        "KEY, Name VARCHAR(20))")});
    // This step has no statements; its callback checks HasColumn first, so it does nothing on a
    // table that already has Note, which stepsMayFindTheirChangeMadeAlready relies on.
    steps << step(next + 1, "探针表的备注列", {}, [](TDatabase &d) {
        if (!Schema::HasColumn(d, QStringLiteral("upgrade_probe"), QStringLiteral("Note")))
            d.Execute(QStringLiteral("alter table upgrade_probe add Note VARCHAR(50)"));
    });
    return steps;
}

} // namespace

int tst_SchemaUpgrade::count(const QString &sql, const TDBParameters &params)
{
    TDataSet set;
    db().Fill(set, sql, params);
    return set.Fields(0)->AsInteger();
}

bool tst_SchemaUpgrade::hasIndex(const QString &name)
{
    // The server branch reads pg_indexes, where unquoted names are stored folded to lower case, so
    // only the parameter is lowered; SQLite keeps the case as written, so both sides are lowered.
    return count(db().IsSqlServer()
                   ? QStringLiteral("select count(*) from pg_indexes where "
                                    "schemaname=current_schema() and indexname=lower(:N)")
                   : QStringLiteral("select count(*) from sqlite_master where type='index' and "
                                    "lower(name)=lower(:N)"),
               {MakeParameter(QStringLiteral("N"), name)})
        == 1;
}

bool tst_SchemaUpgrade::hasTable(const QString &name)
{
    return count(db().IsSqlServer()
                   ? QStringLiteral("select count(*) from information_schema.tables where "
                                    "table_schema=current_schema() and table_name=lower(:N)")
                   : QStringLiteral("select count(*) from sqlite_master where type='table' and "
                                    "lower(name)=lower(:N)"),
               {MakeParameter(QStringLiteral("N"), name)})
        == 1;
}

void tst_SchemaUpgrade::makeVersionZero()
{
    // Deleting the version row makes DatabaseVersion report 0, and dropping the two indexes gives
    // step 1 real work to redo.
    db().Execute(QStringLiteral("delete from keyvalue where KeyId=%1").arg(Schema::VersionKey));
    db().Execute(QStringLiteral("drop index ix_contracts_Invalidate"));
    db().Execute(QStringLiteral("drop index ix_certificates_ValidateTo"));
}

void tst_SchemaUpgrade::shippedScriptsCreateTheLatestVersion()
{
    QCOMPARE(Schema::DatabaseVersion(db()), Schema::LatestVersion());
    QVERIFY(hasIndex(QStringLiteral("ix_contracts_Invalidate")));
    QVERIFY(hasIndex(QStringLiteral("ix_certificates_ValidateTo")));
    QCOMPARE(ColumnInfo::Length(QStringLiteral("rewards"), QStringLiteral("SanctionDept")), 800);
    QVERIFY(hasIndex(QStringLiteral("ix_employee_Birthday")));
    // With the default steps and the fixture already at the latest version, nothing is pending, so
    // Done stays empty and To is still the latest.
    const Schema::UpgradeReport report = Schema::UpgradeDatabase(db());
    QVERIFY(report.Done.isEmpty());
    QCOMPARE(report.To, Schema::LatestVersion());
}

void tst_SchemaUpgrade::olderDatabaseRunsThePendingStepsOnce()
{
    makeVersionZero();
    QCOMPARE(Schema::DatabaseVersion(db()), 0);
    const QVector<Schema::UpgradeStep> steps = laterSteps();
    const int latest = Schema::LatestVersion(steps);

    const Schema::UpgradeReport report = Schema::UpgradeDatabase(db(), steps);
    QCOMPARE(report.From, 0);
    QCOMPARE(report.To, latest);
    // From version 0 every step is pending, so Done holds one entry per step: the program's steps
    // plus the two probes.
    QCOMPARE(report.Done.size(), steps.size());
    // Each Done entry begins with the step's version label and ends with its description, so the
    // first names version 1 and the last is the Note probe.
    QVERIFY(report.Done.first().startsWith(QStringLiteral("版本 1: ")));
    QVERIFY(report.Done.last().endsWith(QStringLiteral("探针表的备注列")));
    QCOMPARE(Schema::DatabaseVersion(db()), latest);
    QVERIFY(hasIndex(QStringLiteral("ix_contracts_Invalidate")));
    QVERIFY(hasIndex(QStringLiteral("ix_certificates_ValidateTo")));
    QVERIFY(Schema::HasColumn(db(), QStringLiteral("upgrade_probe"), QStringLiteral("Note")));
    // The version row is one the settings store reads as it writes its own.
    QCOMPARE(count(QStringLiteral("select count(*) from keyvalue where KeyId=:K and Vbool=1 and "
                                  "Vfloat=0"),
                 {MakeParameter(QStringLiteral("K"), Schema::VersionKey)}),
        1);

    // The second run finds the recorded version equal to latest, so nothing runs and From reports
    // that version.
    const Schema::UpgradeReport again = Schema::UpgradeDatabase(db(), steps);
    QVERIFY(again.Done.isEmpty());
    QCOMPARE(again.From, latest);
}

void tst_SchemaUpgrade::stepsMayFindTheirChangeMadeAlready()
{
    // A database whose indexes exist although its version says 0 (a step
    // whose commit was not seen, or one made by hand).
    db().Execute(
        QStringLiteral("update keyvalue set Vint=0 where KeyId=%1").arg(Schema::VersionKey));
    // The table already carries Note, so the probe table step creates nothing ("if not exists")
    // and the probe column step skips its alter, yet each still counts as done.
    db().Execute(QStringLiteral("create table upgrade_probe (Id INTEGER NOT NULL PRIMARY KEY, "
                                "Name VARCHAR(20), Note VARCHAR(50))"));
    const QVector<Schema::UpgradeStep> steps = laterSteps();
    const Schema::UpgradeReport report = Schema::UpgradeDatabase(db(), steps);
    QCOMPARE(report.To, Schema::LatestVersion(steps));
    QCOMPARE(report.Done.size(), steps.size());
}

void tst_SchemaUpgrade::failingStepLeavesTheVersionBeforeIt()
{
    makeVersionZero();
    QVector<Schema::UpgradeStep> steps = Schema::UpgradeSteps();
    const int next = Schema::LatestVersion() + 1;
    // Its first statement works, its second does not: neither stays.
    steps << step(next, "坏的一步",
        {QStringLiteral("create table upgrade_half (Id INTEGER)"),
            QStringLiteral("alter table no_such_table add Note VARCHAR(5)")});
    steps << step(
        next + 1, "之后的一步", {QStringLiteral("create table upgrade_after (Id INTEGER)")});

    try {
        // The bad step's second statement fails, so UpgradeDatabase is expected to throw a QmError
        // naming that step and the version left in place, LatestVersion().
        Schema::UpgradeDatabase(db(), steps);
        QFAIL("a failing step was reported as done");
    } catch (const QmError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("版本 %1: 坏的一步").arg(next)),
            qPrintable(e.message()));
        QVERIFY(e.message().contains(QStringLiteral("仍是版本 %1").arg(Schema::LatestVersion())));
    }
    // The shipped steps before the failure stay committed, and upgrade_half being absent shows the
    // failing step's first statement was undone with it. upgrade_after being absent shows no later
    // step ran.
    QCOMPARE(Schema::DatabaseVersion(db()), Schema::LatestVersion());
    QVERIFY(hasIndex(QStringLiteral("ix_contracts_Invalidate")));
    QVERIFY(!hasTable(QStringLiteral("upgrade_half")));
    QVERIFY(!hasTable(QStringLiteral("upgrade_after")));
}

void tst_SchemaUpgrade::newerDatabaseIsRefused()
{
    const int newer = Schema::LatestVersion() + 1;
    // A recorded version one past the program's latest must be refused with an error, leaving the
    // row at that newer value.
    db().Execute(QStringLiteral("update keyvalue set Vint=%1 where KeyId=%2")
                     .arg(newer)
                     .arg(Schema::VersionKey));
    try {
        Schema::UpgradeDatabase(db());
        QFAIL("a newer database was accepted");
    } catch (const QmError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("新版本的程序")), qPrintable(e.message()));
    }
    QCOMPARE(Schema::DatabaseVersion(db()), newer);
}

// A database of version 1 holds the approving department in 50 characters,
// too few for a department's full name.
void tst_SchemaUpgrade::approvingDepartmentIsWidenedKeepingTheRows()
{
    // Rebuilds rewards with SanctionDept at 50 and its EmpId index, then stores one full row, so
    // the widening can be checked for keeping both.
    db().Execute(QStringLiteral("drop table rewards"));
    db().Execute(QStringLiteral(
        "CREATE TABLE rewards (Id INTEGER NOT NULL PRIMARY KEY, EmpId INTEGER, Title VARCHAR(10), "
        "Contents TEXT, Reasons VARCHAR(150), GrantDate TIMESTAMP, CancelDate TIMESTAMP, "
        "CancelReason VARCHAR(150), SanctionDept VARCHAR(50), Sanctionman VARCHAR(30), "
        "Notes VARCHAR(250))"));
    db().Execute(QStringLiteral("CREATE INDEX ix_rewards_EmpId ON rewards (EmpId)"));
    db().Execute(QStringLiteral("insert into rewards (Id, EmpId, Title, Contents, GrantDate, "
                                "SanctionDept) values (7, 3, :T, :C, :G, :D)"),
        {MakeParameter(QStringLiteral("T"), QStringLiteral("嘉奖")),
            MakeParameter(QStringLiteral("C"), QStringLiteral("年度先进")),
            MakeParameter(QStringLiteral("G"), QDateTime(QDate(2025, 3, 4), QTime(0, 0))),
            MakeParameter(QStringLiteral("D"), QStringLiteral("总公司/销售部"))});
    db().Execute(
        QStringLiteral("update keyvalue set Vint=1 where KeyId=%1").arg(Schema::VersionKey));
    QCOMPARE(ColumnInfo::Length(QStringLiteral("rewards"), QStringLiteral("SanctionDept")), 50);

    const Schema::UpgradeReport report = Schema::UpgradeDatabase(db());
    QCOMPARE(report.From, 1);
    QCOMPARE(report.To, Schema::LatestVersion());
    // The column is now 800 wide. Both the index and the row, compared field by field including
    // the timestamp and the null CancelDate, must survive the widening.
    QCOMPARE(ColumnInfo::Length(QStringLiteral("rewards"), QStringLiteral("SanctionDept")), 800);
    QVERIFY(hasIndex(QStringLiteral("ix_rewards_EmpId")));
    QCOMPARE(
        count(QStringLiteral("select count(*) from rewards where Id=7 and EmpId=3 and "
                             "Title=:T and Contents=:C and SanctionDept=:D and "
                             "GrantDate=:G and CancelDate is null"),
            {MakeParameter(QStringLiteral("T"), QStringLiteral("嘉奖")),
                MakeParameter(QStringLiteral("C"), QStringLiteral("年度先进")),
                MakeParameter(QStringLiteral("D"), QStringLiteral("总公司/销售部")),
                MakeParameter(QStringLiteral("G"), QDateTime(QDate(2025, 3, 4), QTime(0, 0)))}),
        1);
    // A path longer than the old width is now stored whole.
    const QString path = QString(120, QChar(0x90E8));
    // 120 characters, over the old limit of 50. An exact-match count of 1 shows the value was
    // stored without being cut.
    db().Execute(QStringLiteral("update rewards set SanctionDept=:D where Id=7"),
        {MakeParameter(QStringLiteral("D"), path)});
    QCOMPARE(count(QStringLiteral("select count(*) from rewards where SanctionDept=:D"),
                 {MakeParameter(QStringLiteral("D"), path)}),
        1);
    // After the widening the database is at the latest version, so a further run does nothing.
    QVERIFY(Schema::UpgradeDatabase(db()).Done.isEmpty());
}

void tst_SchemaUpgrade::retirementStepAddsItsColumnAndKeepsSettings()
{
    // A version 2 database: no column, no lead time, and a women's base
    // someone already set.
    db().Execute(
        QStringLiteral("update keyvalue set Vint=2 where KeyId=%1").arg(Schema::VersionKey));
    // These steps remove what the step after version 2 supplies, the RetireBase column and the
    // Birthday index, and delete setting row 140 while setting row 141 to 55.
    db().Execute(QStringLiteral("alter table employee drop column RetireBase"));
    db().Execute(QStringLiteral("drop index ix_employee_Birthday"));
    db().Execute(QStringLiteral("delete from keyvalue where KeyId=140"));
    db().Execute(QStringLiteral("update keyvalue set Vint=55 where KeyId=141"));

    const Schema::UpgradeReport report = Schema::UpgradeDatabase(db());
    // Exactly one step lies above version 2, so Done has a single entry.
    QCOMPARE(report.Done.size(), 1);
    QVERIFY(Schema::HasColumn(db(), QStringLiteral("employee"), QStringLiteral("RetireBase")));
    QVERIFY(hasIndex(QStringLiteral("ix_employee_Birthday")));
    QCOMPARE(count(QStringLiteral("select Vint from keyvalue where KeyId=140")), 6);
    QCOMPARE(count(QStringLiteral("select Vint from keyvalue where KeyId=141")), 55);
    QCOMPARE(count(QStringLiteral("select count(*) from keyvalue where KeyId in (140, 141)")), 2);
    // Writing a value into RetireBase shows the re-added column accepts data.
    db().Execute(QStringLiteral("insert into employee (Id, Name, RetireBase) values (1, 'a', 55)"));
}

QTEST_MAIN(tst_SchemaUpgrade)
#include "tst_schemaupgrade.moc"
