/*
 * Runs TDatabase against each engine row. It covers affected-row counts, errors that carry their
 * SQL, parameter binding, blob and text round trips, date literals and functions, nested
 * transactions, reconnecting, repeated selects after schema changes, literal search criteria
 * through TWhereBuilder, and TDatabase::Batch by name and by position. ids and addEmployee both go
 * through the fixture's database. Tests insert fixed ids such as 1 and 2 and expect only those
 * back, so each fixture must start with these tables empty.
 */
#include "ConnectionString.h"
#include "DataSet.h"
#include "Database.h"
#include "Error.h"
#include "TestSupport.h"
#include "WhereBuilder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The connection, the statements and the dialect against both real engines.
class tst_Database : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    void init() { QM_INIT_ENGINE(m_fixture); }
    void cleanup() { m_fixture.reset(); }

    void execReportsAffectedRows();
    void failingStatementCarriesTheSql();
    void parameterNotInTheStatementFails();
    void blobsAndTextsRoundTrip();
    void dateLiteralBoundsAreInclusive();
    void dateFunctionsRun();
    void serverNowIsLocalTime();
    void transactionsNest();
    void batchRunsOneStatementManyTimes();
    void batchBindsByPosition();
    void closedConnectionReopensExceptInATransaction();
    void repeatedSelectsFollowTheSchemaAndHoldNoLock();
    void typedCriteriaMatchLiterally_data();
    void typedCriteriaMatchLiterally();

private:
    // Valid only between init and cleanup, while m_fixture is set.
    TDatabase &db() { return m_fixture->db(); }
    QList<int> ids(const QString &sql, const TDBParameters &params = {});
    void addEmployee(int id, const QString &name, const QVariant &birthday = QVariant());
    std::unique_ptr<EngineFixture> m_fixture;
};

// Walks the result from First to Eof, taking field 0 as an integer. An empty result gives an empty
// list.
QList<int> tst_Database::ids(const QString &sql, const TDBParameters &params)
{
    TDataSet set;
    db().Fill(set, sql, params);
    QList<int> list;
    for (set.First(); !set.Eof(); set.Next())
        list << set.Fields(0)->AsInteger();
    return list;
}

// The default null QVariant binds Birthday as NULL.
void tst_Database::addEmployee(int id, const QString &name, const QVariant &birthday)
{
    db().ExecSQL(
        QStringLiteral("insert into employee(Id, Name, Birthday) values (:Id, :Name, :Birthday)"),
        {MakeParameter(QStringLiteral("Id"), id), MakeParameter(QStringLiteral("Name"), name),
            MakeParameter(QStringLiteral("Birthday"), birthday)});
}

void tst_Database::execReportsAffectedRows()
{
    addEmployee(1, QStringLiteral("张三"));
    addEmployee(2, QStringLiteral("李四"));
    // Both inserted rows match, so 2. No row has Id 99, so 0. ":ID" in the statement is bound by
    // "id", so parameter names ignore letter case.
    QCOMPARE(db().ExecSQL(QStringLiteral("update employee set Tel='1' where Id>0")), 2);
    QCOMPARE(db().ExecSQL(QStringLiteral("update employee set Tel='1' where Id=:Id"),
                 {MakeParameter("Id", 99)}),
        0);
    QCOMPARE(
        db().ExecSQL(QStringLiteral("delete from employee where Id=:ID"), {MakeParameter("id", 1)}),
        1);
}

void tst_Database::failingStatementCarriesTheSql()
{
    const QString sql = QStringLiteral("select nosuchcolumn from employee");
    try {
        db().Execute(sql);
        QFAIL("no error raised");
    } catch (const QmError &e) {
        // The message ends with CR LF and the SQL, and the size check proves there is engine text
        // before it.
        QVERIFY2(e.message().endsWith(QStringLiteral("\r\n") + sql), qPrintable(e.message()));
        QVERIFY(e.message().size() > sql.size() + 2);
    }
}

// A parameter the statement doesn't use is an error, not ignored.
void tst_Database::parameterNotInTheStatementFails()
{
    QVERIFY_THROWS_EXCEPTION(QmError,
        db().ExecSQL(QStringLiteral("update employee set Tel='1' where Id=:Id"),
            {MakeParameter("Id", 1), MakeParameter("Nope", 2)}));
}

void tst_Database::blobsAndTextsRoundTrip()
{
    // All 256 byte values, so no byte is lost or changed on the way.
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(static_cast<char>(i));
    const QString text = QStringLiteral("O'Brien; \"引号\" 50% a_b \\ 汉字");
    // The blob goes in its own TxDBParameter list, separate from the plain parameters.
    db().ExecSQL(QStringLiteral("insert into empimages(Id, EmpId, Subject, Photo) values (1, "
                                ":EmpId, :Subject, :Photo)"),
        {MakeParameter("EmpId", 7), MakeParameter("Subject", text)},
        {TxDBParameter{QStringLiteral("Photo"), bytes}});
    TDataSet set;
    db().Fill(set, QStringLiteral("select * from empimages where EmpId=:EmpId"),
        {MakeParameter("EmpId", 7)});
    QCOMPARE(set.RecordCount(), 1);
    QCOMPARE(set.FieldByName("Photo")->AsBytes(), bytes);
    // "subject" finds Subject, so field lookup ignores letter case.
    QCOMPARE(set.FieldByName("subject")->AsString(), text);
}

void tst_Database::dateLiteralBoundsAreInclusive()
{
    // Moves on the 29th, 30th (twice, once with a time of day) and 31st.
    const QList<QDateTime> dates
        = {QDateTime(QDate(2012, 1, 29), QTime()), QDateTime(QDate(2012, 1, 30), QTime()),
            QDateTime(QDate(2012, 1, 30), QTime(10, 0)), QDateTime(QDate(2012, 1, 31), QTime())};
    for (int i = 0; i < dates.size(); ++i)
        db().ExecSQL(
            QStringLiteral("insert into postmove(Id, EmpId, MoveDate) values (:Id, 1, :MoveDate)"),
            {MakeParameter("Id", i + 1), MakeParameter("MoveDate", dates[i])});
    const QDateTime bound(QDate(2012, 1, 30), QTime(15, 20));
    // bound is 15:20 on the 30th, yet >= returns 2,3,4 and <= returns 1,2. Only midnight of the
    // 30th satisfies both, so the literal keeps just the date part and the 10:00 row lies above
    // it.
    const QString literal = db().DateLiteral(bound);
    QCOMPARE(
        ids(QStringLiteral("select Id from postmove where MoveDate>=%1 order by Id").arg(literal)),
        QList<int>({2, 3, 4}));
    QCOMPARE(
        ids(QStringLiteral("select Id from postmove where MoveDate<=%1 order by Id").arg(literal)),
        QList<int>({1, 2}));
    // A date bound as a parameter compares the same way.
    QCOMPARE(ids(QStringLiteral("select Id from postmove where MoveDate=:d"),
                 {MakeParameter("d", QDate(2012, 1, 30))}),
        QList<int>({2}));
}

void tst_Database::dateFunctionsRun()
{
    const QDate today = QDate::currentDate();
    // Born exactly 30 years ago today, so AgeExpression counts the birthday as completed and gives
    // 30.
    addEmployee(1, QStringLiteral("甲"), QDateTime(today.addYears(-30), QTime()));
    addEmployee(2, QStringLiteral("乙"), QDateTime(QDate(1990, 3, 15), QTime()));
    TDataSet set;
    // month, day, year and datediff are written as they are and must run on both engines. Only
    // age, the unit and the literal come from the dialect. From 1990-03-15 to 1990-03-25 is 10
    // days.
    db().Fill(set,
        QStringLiteral(
            "select Id, %1 as Age, month(Birthday) as M, day(Birthday) as D, year(Birthday) as Y, "
            "datediff(%2, Birthday, %3) as Days from employee order by Id")
            .arg(db().AgeExpression(QStringLiteral("Birthday")),
                db().DateDiffUnit(QStringLiteral("d")),
                db().DateLiteral(QDateTime(QDate(1990, 3, 25), QTime()))));
    QCOMPARE(set.RecordCount(), 2);
    QCOMPARE(set.FieldByName("Age")->AsInteger(), 30);
    set.Next();
    QCOMPARE(set.FieldByName("M")->AsInteger(), 3);
    QCOMPARE(set.FieldByName("D")->AsInteger(), 15);
    QCOMPARE(set.FieldByName("Y")->AsInteger(), 1990);
    QCOMPARE(set.FieldByName("Days")->AsInteger(), 10);

    // Expiry within N days: "date - now" is a number of days on both engines.
    const auto contract = [&](int id, int inDays) {
        db().ExecSQL(
            QStringLiteral(
                "insert into contracts(ContractId, EmpId, Invalidate) values (:Id, 1, :d)"),
            {MakeParameter("Id", id),
                MakeParameter("d", QDateTime(today.addDays(inDays), QTime()))});
    };
    contract(1, 0);
    contract(2, 1);
    contract(3, 30);
    contract(4, 31);
    const QString now = db().NowFunction();
    // now is later than today's midnight, so contract 1 fails "> now". Contract 2 is about 1 day
    // ahead and contract 3 just under 30, so both pass. Contract 4 is just under 31 days, which is
    // still over 30, so it is left out.
    QCOMPARE(ids(QStringLiteral("select ContractId from contracts c where c.Invalidate > %1 and "
                                "c.Invalidate - %1 <= %2 "
                                "order by ContractId")
                     .arg(now)
                     .arg(30)),
        QList<int>({2, 3}));
    // "top 1" must work on both engines.
    QCOMPARE(ids(QStringLiteral("select top 1 ContractId from contracts order by ContractId desc")),
        QList<int>({4}));
}

void tst_Database::serverNowIsLocalTime()
{
    const QDateTime now = db().ServerNow();
    QVERIFY(now.isValid());
    // ServerNow must be in local time, within two minutes of this machine's clock.
    QVERIFY2(qAbs(now.secsTo(QDateTime::currentDateTime())) < 120,
        qPrintable(now.toString(Qt::ISODate)));
}

void tst_Database::transactionsNest()
{
    // BeginTrans returns the new depth. Rolling back the inner level undoes only employee 2 and
    // leaves depth 1, and the commit keeps employee 1.
    QCOMPARE(db().BeginTrans(), 1);
    addEmployee(1, QStringLiteral("外层"));
    QCOMPARE(db().BeginTrans(), 2);
    addEmployee(2, QStringLiteral("内层"));
    db().RollbackTrans();
    QCOMPARE(db().TransactionLevel(), 1);
    db().CommitTrans();
    QCOMPARE(ids(QStringLiteral("select Id from employee")), QList<int>({1}));

    db().BeginTrans();
    addEmployee(3, QStringLiteral("丢弃"));
    db().RollbackTrans();
    QCOMPARE(ids(QStringLiteral("select Id from employee")), QList<int>({1}));
}

void tst_Database::closedConnectionReopensExceptInATransaction()
{
    // With no transaction open, the next statement reopens the connection.
    db().SetConnected(false);
    QVERIFY(!db().Connected());
    addEmployee(1, QStringLiteral("重连"));
    QVERIFY(db().Connected());

    db().BeginTrans();
    addEmployee(2, QStringLiteral("半个事务"));
    // Simulates the connection going away inside the transaction.
    for (const QString &name : QSqlDatabase::connectionNames())
        QSqlDatabase::database(name, false).close();
    QVERIFY_THROWS_EXCEPTION(QmError, addEmployee(3, QStringLiteral("不应写入")));
    db().RollbackTrans();
    QCOMPARE(ids(QStringLiteral("select Id from employee")), QList<int>({1}));
}

void tst_Database::repeatedSelectsFollowTheSchemaAndHoldNoLock()
{
    const QString sql = QStringLiteral("select * from qm_probe where a>=:A");
    db().Execute(QStringLiteral("create table qm_probe (a integer)"));
    db().Execute(QStringLiteral("insert into qm_probe (a) values (1)"));
    TDataSet set;
    db().Fill(set, sql, {MakeParameter(QStringLiteral("A"), 0)});
    QCOMPARE(set.FieldCount(), 1);
    // After the schema change the same SQL must return the new column, so a statement prepared
    // earlier cannot simply be reused.
    db().Execute(QStringLiteral("alter table qm_probe add column b integer"));
    TDataSet again;
    db().Fill(again, sql, {MakeParameter(QStringLiteral("A"), 0)});
    QCOMPARE(again.FieldCount(), 2);
    QCOMPARE(again.RecordCount(), 1);
    // A failed run leaves nothing half done either.
    QVERIFY_THROWS_EXCEPTION(
        QmError, db().Fill(again, sql, {MakeParameter(QStringLiteral("Nope"), 0)}));

    // Another connection can still write: no select left a read lock behind.
    TDatabase other;
    // A successful write from a second connection proves the earlier selects released their locks.
    QVERIFY(other.Connect(m_fixture->connectionString()));
    QCOMPARE(other.ExecSQL(QStringLiteral("insert into qm_probe (a, b) values (2, 2)")), 1);
    db().Fill(again, sql, {MakeParameter(QStringLiteral("A"), 2)});
    QCOMPARE(again.RecordCount(), 1);

    // Closing finalises what was prepared; the same select works after reopening.
    db().SetConnected(false);
    db().Fill(again, sql, {MakeParameter(QStringLiteral("A"), 0)});
    QCOMPARE(again.RecordCount(), 2);
}

// Typed text must match as a literal substring, ignoring letter case. "%" finds only 50%off, "a_b"
// does not find axb, the backslash finds only back\slash, and quote-laden input finds nothing.
void tst_Database::typedCriteriaMatchLiterally_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("quote") << QStringLiteral("O'B") << QList<int>{1};
    QTest::newRow("percent") << QStringLiteral("%") << QList<int>{2};
    QTest::newRow("underscore") << QStringLiteral("a_b") << QList<int>{3};
    QTest::newRow("backslash") << QStringLiteral("\\") << QList<int>{5};
    QTest::newRow("letter case ignored") << QStringLiteral("o'brien") << QList<int>{1};
    QTest::newRow("injection stays text") << QStringLiteral("' or '1'='1") << QList<int>{};
    QTest::newRow("chinese") << QStringLiteral("张") << QList<int>{6};
}

void tst_Database::typedCriteriaMatchLiterally()
{
    QFETCH(QString, typed);
    QFETCH(QList<int>, expected);
    const QStringList names
        = {QStringLiteral("O'Brien"), QStringLiteral("50%off"), QStringLiteral("a_b"),
            QStringLiteral("axb"), QStringLiteral("back\\slash"), QStringLiteral("张三")};
    for (int i = 0; i < names.size(); ++i)
        addEmployee(i + 1, names[i]);
    TWhereBuilder where(&db());
    where.contains(QStringLiteral("e.Name"), typed);
    // where.text() is appended after "where 1=1", and where.params() supplies its values.
    QCOMPARE(ids(QStringLiteral("select e.Id from employee e where 1=1 %1 order by e.Id")
                     .arg(where.text()),
                 where.params()),
        expected);

    TWhereBuilder equal(&db());
    // Upper-case "O'BRIEN" still finds id 1, so textEquals also ignores letter case.
    equal.textEquals(QStringLiteral("e.Name"), names[0].toUpper());
    QCOMPARE(ids(QStringLiteral("select e.Id from employee e where 1=1 %1").arg(equal.text()),
                 equal.params()),
        QList<int>{1});
}

void tst_Database::batchRunsOneStatementManyTimes()
{
    {
        // The names in other letter cases, used twice and as NULL.
        TDatabase::Batch batch(db(),
            QStringLiteral("insert into employee(Id, Name, NickName) values (:id, :Name, :NAME)"));
        // "ID" and "name" bind :id, :Name and :NAME, so NickName gets the same value as Name.
        QCOMPARE(batch.exec({MakeParameter(QStringLiteral("ID"), 1),
                     MakeParameter(QStringLiteral("name"), QStringLiteral("张三"))}),
            1);
        QCOMPARE(batch.exec({MakeParameter(QStringLiteral("Id"), 2),
                     MakeParameter(QStringLiteral("Name"), QVariant())}),
            1);
        try {
            // Id 1 again breaks the key. The error must carry the statement text, and the batch is
            // still usable for the next exec.
            batch.exec({MakeParameter(QStringLiteral("Id"), 1)});
            QFAIL("a duplicate key was inserted");
        } catch (const QmError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("insert into employee")),
                qPrintable(e.message()));
        }
        // A name not in the statement is refused.
        QVERIFY_THROWS_EXCEPTION(QmError, batch.exec({MakeParameter(QStringLiteral("Other"), 3)}));
    }
    // The inner block has ended, so the batch is destroyed before these reads.
    QCOMPARE(ids(QStringLiteral("select Id from employee where Name=NickName and Name=:N"),
                 {MakeParameter(QStringLiteral("N"), QStringLiteral("张三"))}),
        QList<int>{1});
    QCOMPARE(ids(QStringLiteral("select Id from employee where Name is null")), QList<int>{2});
    // Batches come and go on one connection.
    TDatabase::Batch again(db(), QStringLiteral("update employee set Name=:Name where Id=:Id"));
    QCOMPARE(again.exec({MakeParameter(QStringLiteral("Id"), 2),
                 MakeParameter(QStringLiteral("Name"), QStringLiteral("李四"))}),
        1);
    QCOMPARE(again.exec({MakeParameter(QStringLiteral("Id"), 9),
                 MakeParameter(QStringLiteral("Name"), QStringLiteral("无"))}),
        0);
}

void tst_Database::batchBindsByPosition()
{
    {
        // Positions follow the names' first use, letter case ignored; a
        // name written twice is one position.
        TDatabase::Batch batch(db(),
            QStringLiteral("insert into employee(Id, Name, NickName, Stature, Birthday) "
                           "values (:id, :Name, :NAME, :Stature, :Birthday)"));
        // :Name and :NAME share position 1, so Stature is 2, Birthday is 3 and there are 4 in all.
        // An unknown name gives -1.
        QCOMPARE(batch.ParameterCount(), 4);
        QCOMPARE(batch.ParameterIndex(QStringLiteral("ID")), 0);
        QCOMPARE(batch.ParameterIndex(QStringLiteral("name")), 1);
        QCOMPARE(batch.ParameterIndex(QStringLiteral("birthday")), 3);
        QCOMPARE(batch.ParameterIndex(QStringLiteral("Other")), -1);

        const QByteArray name = QStringLiteral("张三").toUtf8();
        batch.Bind(0, 1);
        // BindText takes UTF-8 bytes and their byte count. "175" is stored in Stature and reads
        // back as the integer 175.
        batch.BindText(1, name.constData(), name.size());
        batch.BindText(2, "175", 3);
        batch.Bind(3, QDate(2001, 2, 3));
        QCOMPARE(batch.exec(), 1);
        // What is not bound again keeps its value; a null pointer is NULL,
        // an empty text is empty.
        batch.Bind(0, 2);
        batch.BindText(1, "", 0);
        batch.BindText(3, nullptr, 0);
        QCOMPARE(batch.exec(), 1);
        batch.Bind(0, 3);
        batch.Bind(1, QVariant());
        QCOMPARE(batch.exec(), 1);

        // Id 1 already exists, so this exec throws. Rebinding Id to 4 then succeeds, and that row
        // keeps the NULL Name from row 3.
        batch.Bind(0, 1);
        QVERIFY_THROWS_EXCEPTION(QmError, batch.exec());
        // A failed row leaves the statement ready for the next.
        batch.Bind(0, 4);
        QCOMPARE(batch.exec(), 1);
        // Positions outside 0 to 3 throw.
        QVERIFY_THROWS_EXCEPTION(QmError, batch.Bind(4, 1));
        QVERIFY_THROWS_EXCEPTION(QmError, batch.BindText(-1, "x", 1));
    }
    TDataSet set;
    db().Fill(set,
        QStringLiteral("select Id, Name, NickName, Stature, Birthday from employee order by Id"));
    QCOMPARE(set.RecordCount(), 4);
    QCOMPARE(set.ValueAt(0, 1).toString(), QStringLiteral("张三"));
    QCOMPARE(set.ValueAt(0, 2).toString(), QStringLiteral("张三"));
    QCOMPARE(set.Fields(3)->AsInteger(), 175);
    QCOMPARE(set.Fields(4)->AsDateTime(), QDateTime(QDate(2001, 2, 3), QTime(0, 0)));
    set.SetCurrentRow(1);
    // Row index 1 is Id 2: its Name is empty but not NULL, and its Stature was carried over.
    QVERIFY(!set.Fields(1)->IsNull());
    QCOMPARE(set.Fields(1)->AsString(), QString());
    QCOMPARE(set.Fields(3)->AsInteger(), 175);
    QVERIFY(set.Fields(4)->IsNull());
    set.SetCurrentRow(2);
    QVERIFY(set.Fields(1)->IsNull());
    // The named path still clears what it is not given.
    TDatabase::Batch named(
        db(), QStringLiteral("update employee set Name=:Name, Tel=:Tel where Id=:Id"));
    // Tel is bound by position, but the exec by name below leaves it NULL, because the named path
    // clears any parameter it is not given.
    named.Bind(named.ParameterIndex(QStringLiteral("Tel")), QStringLiteral("1"));
    QCOMPARE(named.exec({MakeParameter(QStringLiteral("Id"), 4),
                 MakeParameter(QStringLiteral("Name"), QStringLiteral("李四"))}),
        1);
    QCOMPARE(ids(QStringLiteral("select Id from employee where Tel is null and Name=:N"),
                 {MakeParameter(QStringLiteral("N"), QStringLiteral("李四"))}),
        QList<int>{4});
}

QTEST_GUILESS_MAIN(tst_Database)
#include "tst_database.moc"
