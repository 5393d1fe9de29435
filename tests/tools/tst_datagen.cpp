/*
 * Tests the data generator against a fresh database on each engine: every test function runs once
 * per engine row, init opens a new fixture and cleanup drops it. The helpers build Options with a
 * small chunk, run one generator, and reduce a table to a SHA-1 fingerprint of its rows in key
 * order, so two databases can be compared table by table. The checks that only read share one
 * 1500-person company per engine in m_company, which is rebuilt when the engine row changes. The
 * rest write into the per-test fixture: determinism, independence of tables, table selection,
 * appending and rollback.
 */
#include "DataGenerator.h"
#include "DataSet.h"
#include "Database.h"
#include "Error.h"
#include "Schema.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QImage>
#include <QtTest>

// The generated company on both engines: one seed always gives the same rows,
// the rows agree with each other, and a failure never passes for success.
class tst_DataGen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    // Skips or fails the test when the engine cannot be opened, so m_fixture is set whenever a
    // test body runs.
    void init() { QM_INIT_ENGINE(m_fixture); }
    // Each test gets its own database; none sees the rows of another.
    void cleanup() { m_fixture.reset(); }
    // m_company outlives single test functions and is released only here.
    void cleanupTestCase() { m_company.reset(); }

    void sameSeedGivesSameRows();
    void leavingATableOutChangesNoOther();
    void rowsAgree_data();
    void rowsAgree();
    void idNumbersMatchTheirOwners();
    void picturesArePicturesOfSomeEmployees();
    void tableSelection_data();
    void tableSelection();
    void appendsToExistingData();
    void failingTableRollsBackItsChunk();

private:
    static DataGenerator::Options options(
        int employees, quint32 seed = 1, const QStringList &tables = {});
    static QVector<DataGenerator::TableCount> generate(
        TDatabase &db, const DataGenerator::Options &options);
    static QByteArray fingerprint(TDatabase &db, const QString &table);
    static int count(TDatabase &db, const QString &sql, const TDBParameters &params = {});
    static QStringList generatedTables();
    // Lazily generated shared company for the current engine row.
    TDatabase &company();

    // The database of the running test function, replaced by init before each one.
    std::unique_ptr<EngineFixture> m_fixture;
    // One generated company per engine, shared by the checks that only read it.
    std::unique_ptr<EngineFixture> m_company;
};

// With a chunk of 250, 400 employees are written in two chunks and 1500 in six, as long as the
// management slots fit in the first chunk.
DataGenerator::Options tst_DataGen::options(int employees, quint32 seed, const QStringList &tables)
{
    DataGenerator::Options o;
    o.employees = employees;
    o.seed = seed;
    o.tables = tables;
    o.chunk = 250; // several chunks, so the chunk boundaries are exercised too
    return o;
}

// A new generator for every call, since a DataGenerator throws on a second run().
QVector<DataGenerator::TableCount> tst_DataGen::generate(
    TDatabase &db, const DataGenerator::Options &options)
{
    DataGenerator generator(db, options);
    return generator.run();
}

// The tables the fingerprints compare: the two always written plus every optional one.
QStringList tst_DataGen::generatedTables()
{
    return QStringList{QStringLiteral("employee"), QStringLiteral("empjoin")}
    + DataGenerator::OptionalTables();
}

// Looks up the table's key in Schema::Tables() case-insensitively and reads every row ordered by
// it. Each field is hashed as a null marker, raw blob bytes or UTF-8 display text, followed by a
// separator byte, and each row ends with another, so values shifted between fields or rows hash
// differently. The result is the hex digest, a colon and the row count.
QByteArray tst_DataGen::fingerprint(TDatabase &db, const QString &table)
{
    QString key;
    for (const Schema::Table &t : Schema::Tables())
        if (table.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            key = QLatin1String(t.key);
    TDataSet set;
    db.Fill(set, QStringLiteral("select * from %1 order by %2").arg(table, key));
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (set.First(); !set.Eof(); set.Next()) {
        for (int f = 0; f < set.FieldCount(); ++f) {
            const TField *field = set.Fields(f);
            if (field->IsNull())
                hash.addData(QByteArray("\x01"));
            else if (field->Kind() == FieldKind::Blob)
                hash.addData(field->AsBytes());
            else
                hash.addData(field->DisplayText().toUtf8());
            hash.addData(QByteArray("\x1f"));
        }
        hash.addData(QByteArray("\x1e"));
    }
    return hash.result().toHex() + ':' + QByteArray::number(set.RecordCount());
}

// Reads the first field of the first row as an integer, so it suits single-value statements such
// as count(*).
int tst_DataGen::count(TDatabase &db, const QString &sql, const TDBParameters &params)
{
    TDataSet set;
    db.Fill(set, sql, params);
    return set.Fields(0)->AsInteger();
}

// The first call on an engine creates a second fixture on that engine and generates 1500 employees
// with seed 11; a later engine row replaces it. init has already opened this engine, so a failure
// here stops the whole run with qFatal rather than skipping.
TDatabase &tst_DataGen::company()
{
    if (!m_company || m_company->engine() != m_fixture->engine()) {
        QString why;
        bool skip = false;
        m_company = EngineFixture::create(m_fixture->engine(), &why, &skip);
        if (!m_company)
            qFatal("%s", qPrintable(why));
        generate(m_company->db(), options(1500, 11));
    }
    return m_company->db();
}

void tst_DataGen::sameSeedGivesSameRows()
{
    const QVector<DataGenerator::TableCount> written = generate(m_fixture->db(), options(400, 5));
    // Every count the generator reports must equal the rows really in that table.
    for (const auto &c : written)
        QVERIFY2(count(m_fixture->db(), QStringLiteral("select count(*) from %1").arg(c.first))
                == c.second,
            qPrintable(c.first));

    // The same seed on a fresh SQLite database, so the pgsql row also shows
    // that the engines get identical data; other chunks change nothing.
    QString why;
    bool skip = false;
    auto again = EngineFixture::create(QStringLiteral("sqlite"), &why, &skip);
    QVERIFY2(again, qPrintable(why));
    // A chunk of 97 instead of 250 moves every chunk boundary; ids and random draws must not
    // depend on them.
    DataGenerator::Options otherChunks = options(400, 5);
    otherChunks.chunk = 97;
    generate(again->db(), otherChunks);
    // A different seed must change the employee rows, so equal fingerprints are not trivially
    // equal.
    auto other = EngineFixture::create(QStringLiteral("sqlite"), &why, &skip);
    QVERIFY2(other, qPrintable(why));
    generate(other->db(), options(400, 6));

    // On the pgsql row m_fixture is PostgreSQL and again is SQLite, so this compares the engines.
    for (const QString &table : generatedTables())
        QVERIFY2(fingerprint(m_fixture->db(), table) == fingerprint(again->db(), table),
            qPrintable(table));
    QVERIFY(fingerprint(m_fixture->db(), QStringLiteral("employee"))
        != fingerprint(other->db(), QStringLiteral("employee")));
}

void tst_DataGen::leavingATableOutChangesNoOther()
{
    // All optional tables here, all but vacation in the second database; every other table must
    // fingerprint the same.
    generate(m_fixture->db(), options(400, 3));
    QString why;
    bool skip = false;
    auto without = EngineFixture::create(m_fixture->engine(), &why, &skip);
    QVERIFY2(without, qPrintable(why));
    QStringList tables = DataGenerator::OptionalTables();
    // No entry of the generator's required parents names vacation, so removing it really leaves it
    // out.
    tables.removeAll(QStringLiteral("vacation"));
    generate(without->db(), options(400, 3, tables));

    QCOMPARE(count(without->db(), QStringLiteral("select count(*) from vacation")), 0);
    for (const QString &table : generatedTables())
        if (table != QLatin1String("vacation"))
            QVERIFY2(fingerprint(m_fixture->db(), table) == fingerprint(without->db(), table),
                qPrintable(table));
}

void tst_DataGen::rowsAgree_data()
{
    // Each statement counts the rows that break one rule; all must count 0.
    QTest::addColumn<QString>("violations");
    QTest::newRow("a dismissed employee points at a dismissal of his own")
        << "select count(*) from employee e left join empjout o on o.Id=e.JoutId "
           "where e.JoutId is not null and (o.Id is null or o.EmpId<>e.Id)";
    // The latest move of each person must match the current post recorded in empjoin: department,
    // duty and date.
    QTest::newRow("the current post is where the last move led")
        << "select count(*) from empjoin j join postmove m on m.EmpId=j.EmpId "
           "where m.MoveDate=(select max(MoveDate) from postmove p where p.EmpId=j.EmpId) "
           "and (m.DeptId2<>j.DutyDeptId or m.Duty2<>j.DutyName or m.MoveDate<>j.DutyDate)";
    // Pairs each move with the next later one of the same person; that one must start from the
    // department and duty the earlier one led to.
    QTest::newRow("each move starts where the one before ended")
        << "select count(*) from postmove a join postmove b on b.EmpId=a.EmpId "
           "and b.MoveDate=(select min(MoveDate) from postmove c where c.EmpId=a.EmpId and "
           "c.MoveDate>a.MoveDate) "
           "where b.DeptId1<>a.DeptId2 or b.Duty1<>a.Duty2";
    QTest::newRow("no move after leaving") << "select count(*) from employee e join empjout o on "
                                              "o.Id=e.JoutId join postmove m on m.EmpId=e.Id "
                                              "where m.MoveDate>o.Disdate";
    QTest::newRow("no leave after leaving") << "select count(*) from employee e join empjout o on "
                                               "o.Id=e.JoutId join vacation v on v.EmpId=e.Id "
                                               "where v.Bgndate>o.Disdate";
    QTest::newRow("no contract starts after leaving")
        << "select count(*) from employee e join empjout o on o.Id=e.JoutId join contracts c on "
           "c.EmpId=e.Id "
           "where c.Validate>o.Disdate";
    QTest::newRow("no training after leaving")
        << "select count(*) from employee e join empjout o on o.Id=e.JoutId join Trains t on "
           "t.TrnEmpid=e.Id "
           "join TrainCourses c on c.CourseId=t.TrnCourseId where c.BeginDate>o.Disdate";
    // The sum of three counts. A move on the joining day itself counts as a violation (<=), a
    // leave or contract starting that day does not.
    QTest::newRow("nothing before joining")
        << "select (select count(*) from empjoin j join vacation v on v.EmpId=j.EmpId where "
           "v.Bgndate<j.JoinDate)"
           " + (select count(*) from empjoin j join postmove m on m.EmpId=j.EmpId where "
           "m.MoveDate<=j.JoinDate)"
           " + (select count(*) from empjoin j join contracts c on c.EmpId=j.EmpId where "
           "c.Validate<j.JoinDate)";
    // Touching counts as overlap: a contract starting on the day another ends is a violation.
    QTest::newRow("contracts of one person do not overlap")
        << "select count(*) from contracts a join contracts b on b.EmpId=a.EmpId and "
           "b.ContractId<>a.ContractId "
           "where b.Validate>=a.Validate and b.Validate<=a.Invalidate";
    // The return must be strictly after the dismissal, and the employee must no longer point at
    // that dismissal.
    QTest::newRow("a return comes after its dismissal and ends it")
        << "select count(*) from empback b join empjout o on o.Id=b.JoutId join employee e on "
           "e.Id=o.EmpId "
           "where b.Backdate<=o.Disdate or e.JoutId=b.JoutId";
    // A parent's code is the code without its last two characters, so a code "0102" needs a
    // department "01".
    QTest::newRow("every code has its parent")
        << "select count(*) from department d where length(d.Code)>2 and not exists "
           "(select 1 from department p where p.Code=substr(d.Code, 1, length(d.Code)-2))";
    QTest::newRow("codes grow two characters per level")
        << "select count(*) from department where length(Code)%2<>0 or length(Code)=0";
    QTest::newRow("posts are in departments that exist")
        << "select count(*) from empjoin where DutyDeptId not in (select Code from department) "
           "or JoinDeptId not in (select Code from department)";
    QTest::newRow("archive numbers are unique")
        << "select count(*) from (select Code from empjoin group by Code having count(*)>1) x";
    QTest::newRow("ID numbers are unique")
        << "select count(*) from (select IdCode from employee group by IdCode having count(*)>1) x";
    QTest::newRow("applicants have no joining row")
        << "select count(*) from Zpapply a join empjoin j on j.EmpId=a.EmpId";
    QTest::newRow("everybody else has one")
        << "select count(*) from employee e where not exists (select 1 from empjoin j where "
           "j.EmpId=e.Id) "
           "and not exists (select 1 from Zpapply a where a.EmpId=e.Id)";
    QTest::newRow("trainings are of courses that exist")
        << "select count(*) from Trains t left join TrainCourses c on c.CourseId=t.TrnCourseId "
           "where c.CourseId is null";
    QTest::newRow("courses are given by organisations that exist")
        << "select count(*) from TrainCourses c left join TrainOrgans o on o.OrganId=c.OrganId "
           "where o.OrganId is null";
    QTest::newRow("photos and attachments are of employees")
        << "select (select count(*) from photo p left join empjoin j on j.EmpId=p.EmpId "
           "where j.EmpId is null)"
           " + (select count(*) from empimages i left join empjoin j on j.EmpId=i.EmpId "
           "where j.EmpId is null)";
    QTest::newRow("applications are for jobs that exist")
        << "select count(*) from Zpapply a left join Zpjobs j on j.Id=a.JobId where j.Id is null";
    // :Today is bound by rowsAgree to the generation day.
    QTest::newRow("an open probation of someone still here has not ended yet")
        << "select count(*) from emptrials t join employee e on e.Id=t.EmpId "
           "where t.TestDate is null and e.JoutId is null and t.TryDate2<:Today";
    QTest::newRow("a probation is confirmed or ended by leaving")
        << "select count(*) from emptrials t join employee e on e.Id=t.EmpId "
           "where t.TryDate2<:Today and t.TestDate is null and t.TryResult is null";
    QTest::newRow("nothing happens after today")
        << "select (select count(*) from empjoin where JoinDate>:Today or DutyDate>:Today)"
           " + (select count(*) from empjout where Disdate>:Today)"
           " + (select count(*) from vacation where Termdate>:Today)"
           " + (select count(*) from tests where Testday>:Today)"
           " + (select count(*) from Trains where TrnLogdate>:Today)";
    // For each employee-month, the rows in gz_sheet1 while on account 1 plus those in gz_sheet2
    // while on account 2 must add up to exactly 1.
    QTest::newRow("each employee-month has one sheet row, of the employee's account set")
        << "select count(*) from gz_monthemp me join gz_accountemp ae on ae.EmpId=me.EmpId "
           "where (select count(*) from gz_sheet1 s where s.MonthempId=me.Id and ae.AccountId=1)"
           " + (select count(*) from gz_sheet2 s where s.MonthempId=me.Id and ae.AccountId=2)"
           " <> 1";
    // Compares months as year*12+month: joining in March 2020 gives 24243, so a salary month of
    // February 2020 (24242) counts.
    QTest::newRow("salaries only in months employed")
        << "select count(*) from gz_monthemp me join gz_month m on m.Id=me.MonthId "
           "join empjoin ej on ej.EmpId=me.EmpId where year(ej.JoinDate)*12+month(ej.JoinDate)"
           " > m.YearX*12+m.MonthX";
}

void tst_DataGen::rowsAgree()
{
    QFETCH(QString, violations);
    // Binds :Today only for statements that use it, as midnight of the default Options day;
    // company() generates with that same default day.
    const TDBParameters params = violations.contains(QLatin1String(":Today"))
        ? TDBParameters{MakeParameter(
            QStringLiteral("Today"), QDateTime(DataGenerator::Options().today, QTime(0, 0)))}
        : TDBParameters{};
    QCOMPARE(count(company(), violations, params), 0);
}

void tst_DataGen::idNumbersMatchTheirOwners()
{
    TDataSet set;
    company().Fill(set, QStringLiteral("select Id, Sex, Birthday, IdCode from employee"));
    // Strictly more rows than the 1500 generated employees are expected.
    QVERIFY(set.RecordCount() > 1500);
    const QDate today = DataGenerator::Options().today;
    // Weights of the first 17 digits; the weighted sum modulo 11 indexes the check-character
    // string below.
    static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    for (set.First(); !set.Eof(); set.Next()) {
        const QString id = set.FieldByName(QStringLiteral("IdCode"))->AsString();
        const QDate birthday = set.FieldByName(QStringLiteral("Birthday"))->AsDateTime().date();
        const QString who
            = set.FieldByName(QStringLiteral("Id"))->AsString() + QLatin1Char(' ') + id;
        QVERIFY2(id.size() == 18, qPrintable(who));
        int sum = 0;
        for (int i = 0; i < 17; ++i)
            sum += id[i].digitValue() * weights[i];
        // A remainder of 0 requires '1' as the 18th character, a remainder of 2 requires 'X'.
        QVERIFY2(id[17] == QLatin1Char("10X98765432"[sum % 11]), qPrintable(who));
        // Characters 7 to 14 are the birth date as yyyyMMdd.
        QVERIFY2(id.mid(6, 8) == birthday.toString(QStringLiteral("yyyyMMdd")), qPrintable(who));
        // The parity of the 17th character must agree with the Sex field.
        const bool odd = id[16].digitValue() % 2 == 1;
        QVERIFY2(
            odd == (set.FieldByName(QStringLiteral("Sex"))->AsString() == QStringLiteral("男")),
            qPrintable(who));
        // Ages on the generation day run from 18 to 65: strictly after today minus 66 years, no
        // later than today minus 18.
        QVERIFY2(
            birthday > today.addYears(-66) && birthday <= today.addYears(-18), qPrintable(who));
    }
}

void tst_DataGen::picturesArePicturesOfSomeEmployees()
{
    TDatabase &db = company();
    const int people = count(db, QStringLiteral("select count(*) from empjoin"));
    const int photos = count(db, QStringLiteral("select count(*) from photo"));
    const int attached = count(db, QStringLiteral("select count(distinct EmpId) from empimages"));
    // With 1500 rows in empjoin, photos must number from 301 to 1124 and attaching employees fewer
    // than 300.
    QVERIFY2(photos > people / 5 && photos < people * 3 / 4, qPrintable(QString::number(photos)));
    QVERIFY2(attached > 0 && attached < people / 5, qPrintable(QString::number(attached)));
    // Every picture decodes and its extension names what it really is.
    for (const QString &table : {QStringLiteral("photo"), QStringLiteral("empimages")}) {
        TDataSet set;
        db.Fill(set, QStringLiteral("select Ext, Photo from %1").arg(table));
        QVERIFY(set.RecordCount() > 0);
        for (set.First(); !set.Eof(); set.Next()) {
            const QByteArray bytes = set.FieldByName(QStringLiteral("Photo"))->AsBytes();
            const QString ext = set.FieldByName(QStringLiteral("Ext"))->AsString();
            QVERIFY2(!QImage::fromData(bytes).isNull(), qPrintable(table));
            // The extension is ".png" exactly when the bytes start with the PNG signature,
            // otherwise ".jpg".
            QCOMPARE(
                ext, bytes.startsWith("\x89PNG") ? QStringLiteral(".png") : QStringLiteral(".jpg"));
            // A ".jpg" must also start with the JPEG start-of-image bytes.
            QVERIFY(ext == QLatin1String(".png") || bytes.startsWith("\xFF\xD8\xFF"));
        }
    }
    // Part of the certificates carry a scan, and each one decodes.
    const int certificates = count(db, QStringLiteral("select count(*) from certificates"));
    TDataSet scans;
    db.Fill(
        scans, QStringLiteral("select CertImage from certificates where CertImage is not null"));
    // Between a fifth and three quarters of the certificates carry a scan, with both bounds
    // exclusive.
    QVERIFY2(scans.RecordCount() > certificates / 5 && scans.RecordCount() < certificates * 3 / 4,
        qPrintable(QString::number(scans.RecordCount())));
    for (scans.First(); !scans.Eof(); scans.Next())
        QVERIFY(!QImage::fromData(scans.Fields(0)->AsBytes()).isNull());
    // Every attachment has a non-empty subject.
    QCOMPARE(count(db,
                 QStringLiteral("select count(*) from empimages where Subject is null or "
                                "length(Subject)=0")),
        0);
}

void tst_DataGen::tableSelection_data()
{
    // tables is asked for, filled must get rows, empty must stay empty, refused means run()
    // throws.
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<QStringList>("filled");
    QTest::addColumn<QStringList>("empty");
    QTest::addColumn<bool>("refused");
    const QString d = QStringLiteral("department");
    // employee and empjoin are always written; only department is added to them.
    QTest::newRow("the core alone")
        << QStringList{d} << QStringList{"employee", "empjoin", d}
        << QStringList{"empjout", "postmove", "vacation", "Trains", "Zpapply", "photo", "empimages"}
        << false;
    // Trains brings TrainCourses, which in turn brings TrainOrgans.
    QTest::newRow("trainings bring their courses and organisations")
        << QStringList{d, "Trains"} << QStringList{"Trains", "TrainCourses", "TrainOrgans"}
        << QStringList{"contracts", "Zpjobs"} << false;
    QTest::newRow("returns bring their dismissals")
        << QStringList{d, "empback"} << QStringList{"empjout", "empback"}
        << QStringList{"emptrials"} << false;
    // Mixed-case names are matched and filled under their own spelling.
    QTest::newRow("names ignore letter case")
        << QStringList{"DEPARTMENT", "PostMove"} << QStringList{"postmove"} << QStringList{"tests"}
        << false;
    // An unknown name throws while the table list is checked, before the tree is built, so nothing
    // is written.
    QTest::newRow("an unknown table is refused")
        << QStringList{d, "salaries"} << QStringList{} << QStringList{"employee", d} << true;
    // Without department among the tables the existing tree is loaded; this row expects that to be
    // refused on the fresh database.
    QTest::newRow("no tree to put people in")
        << QStringList{"postmove"} << QStringList{} << QStringList{"employee", "postmove"} << true;
}

void tst_DataGen::tableSelection()
{
    QFETCH(QStringList, tables);
    QFETCH(QStringList, filled);
    QFETCH(QStringList, empty);
    QFETCH(bool, refused);
    TDatabase &db = m_fixture->db();
    bool raised = false;
    // Only QmError is caught; any other exception fails the test.
    try {
        generate(db, options(1500, 2, tables));
    } catch (const QmError &) {
        raised = true;
    }
    QCOMPARE(raised, refused);
    // Refused or not, no transaction may be left open.
    QCOMPARE(db.TransactionLevel(), 0);
    for (const QString &table : filled)
        QVERIFY2(
            count(db, QStringLiteral("select count(*) from %1").arg(table)) > 0, qPrintable(table));
    for (const QString &table : empty)
        QVERIFY2(count(db, QStringLiteral("select count(*) from %1").arg(table)) == 0,
            qPrintable(table));
    // Nobody counts as dismissed without a dismissal row to point at.
    if (!tables.contains(QStringLiteral("empjout")) && !tables.contains(QStringLiteral("empback")))
        QCOMPARE(
            count(db, QStringLiteral("select count(*) from employee where JoutId is not null")), 0);
}

void tst_DataGen::appendsToExistingData()
{
    TDatabase &db = m_fixture->db();
    // The second run has a different seed on the same database, so it must add to the first run's
    // rows.
    generate(db, options(300, 1));
    const int departments = count(db, QStringLiteral("select count(*) from department"));
    const int people = count(db, QStringLiteral("select count(*) from employee"));
    const QVector<DataGenerator::TableCount> second = generate(db, options(300, 2));

    // The existing tree is used, not doubled; every new row got a new id.
    QCOMPARE(count(db, QStringLiteral("select count(*) from department")), departments);
    qint64 added = 0;
    for (const auto &c : second)
        if (c.first == QLatin1String("employee"))
            added = c.second;
    // The reported employee count exceeds the 300 requested.
    QVERIFY(added > 300);
    QCOMPARE(count(db, QStringLiteral("select count(*) from employee")), people + added);
    QCOMPARE(count(db,
                 QStringLiteral("select count(*) from empjoin where DutyDeptId not in (select Code "
                                "from department)")),
        0);
    // Assumes the first run's employee ids run up to its row count, so exactly the 300 newly
    // joined people lie above it.
    QCOMPARE(count(db, QStringLiteral("select count(*) from empjoin where EmpId>:Last"),
                 {MakeParameter(QStringLiteral("Last"), people)}),
        300);
}

void tst_DataGen::failingTableRollsBackItsChunk()
{
    TDatabase &db = m_fixture->db();
    // Writing vacation rows now fails, inside the first chunk of people.
    db.Execute(QStringLiteral("drop table vacation"));
    QString message;
    try {
        generate(db, options(600, 1));
    } catch (const QmError &e) {
        message = e.message();
    }
    // The error must name the table that failed.
    QVERIFY2(message.contains(QLatin1String("vacation")), qPrintable(message));
    QCOMPARE(db.TransactionLevel(), 0);
    // The tree was committed before the first people; their chunk went back whole.
    QVERIFY(count(db, QStringLiteral("select count(*) from department")) > 0);
    QCOMPARE(count(db, QStringLiteral("select count(*) from employee")), 0);
    // relationship rows are written before vacation rows for each person, yet they go back with
    // the chunk too.
    QCOMPARE(count(db, QStringLiteral("select count(*) from relationship")), 0);
}

QTEST_GUILESS_MAIN(tst_DataGen)
#include "tst_datagen.moc"
