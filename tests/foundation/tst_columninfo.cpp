// The column lengths of the connected database, on both engines: where they
// come from, that a widened column is known at its new width, and that a write
// longer than its column is refused with a message before the engine sees it.
#include "ColumnInfo.h"
#include "Error.h"
#include "TestSupport.h"

#include <QtTest>

namespace {

// Turns UTF-8 literals, used here for the expected refusal messages, into QString.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Returns the first column of the result as text, or "<no row>" when the result is empty, so a
// missing row never equals an empty value.
QString scalar(const QString &sql)
{
    TDataSet set;
    TheDatabase->Fill(set, sql);
    return set.IsEmpty() ? QStringLiteral("<no row>") : set.Fields(0)->AsString();
}

// n copies of a character that takes two UTF-16 units.
QString astral(int n)
{
    QString text;
    for (int i = 0; i < n; ++i)
        text += QString::fromUcs4(U"\U00020000", 1);
    return text;
}

} // namespace

class tst_ColumnInfo : public QObject
{
    Q_OBJECT
private slots:
    // Every test runs once for each engine row.
    void initTestCase_data() { addEngineRows(); }
    void init() { QM_INIT_ENGINE(m_fixture); }
    void cleanup() { m_fixture.reset(); }

    void lengthsOfTheConnectedDatabase_data();
    void lengthsOfTheConnectedDatabase();
    void fieldsCarryTheirColumnsLength();
    void widenedColumnIsKnownAtItsNewWidth();
    void writesLongerThanTheirColumnAreRefused_data();
    void writesLongerThanTheirColumnAreRefused();
    void declaredTypes_data();
    void declaredTypes();

private:
    std::unique_ptr<EngineFixture> m_fixture;
};

// Expected values are the declared character lengths, with 0 for a memo, a number, an unknown
// column and an unknown table. "[COMPANY]" checks that the lookup ignores brackets and letter
// case.
void tst_ColumnInfo::lengthsOfTheConnectedDatabase_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("length");
    QTest::newRow("company name") << "Company"
                                  << "CompanyName" << 100;
    QTest::newRow("operator login") << "operator"
                                    << "LoginId" << 20;
    QTest::newRow("report title") << "report"
                                  << "Title" << 20;
    QTest::newRow("department name") << "department"
                                     << "Name" << 30;
    QTest::newRow("archive number") << "empjoin"
                                    << "Code" << 20;
    QTest::newRow("move reason") << "postmove"
                                 << "MoveReason" << 250;
    QTest::newRow("letter case and brackets") << "[COMPANY]"
                                              << "zip" << 20;
    QTest::newRow("memo: none") << "employee"
                                << "Biography" << 0;
    QTest::newRow("number: none") << "employee"
                                  << "Stature" << 0;
    QTest::newRow("unknown column") << "employee"
                                    << "Nothing" << 0;
    QTest::newRow("unknown table") << "nothing"
                                   << "Name" << 0;
}

void tst_ColumnInfo::lengthsOfTheConnectedDatabase()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(int, length);
    // Length gives 0, not an error, for any name it cannot resolve.
    QCOMPARE(ColumnInfo::Length(table, column), length);
}

void tst_ColumnInfo::fieldsCarryTheirColumnsLength()
{
    TDataSet set;
    // The 50 passed here is the display Size. MaxLength comes from the database column.
    set.AddField(FieldKind::WideString, QStringLiteral("EmpCode"), 50);
    set.AddField(FieldKind::WideString, QStringLiteral("Name"), 50);
    set.AddField(FieldKind::Memo, QStringLiteral("Biography"));
    set.AddField(FieldKind::Variant, QStringLiteral("Shout"));
    // An alias keeps its column's length; an expression has none. No rows
    // are needed: the lengths come with the result's columns.
    TheDatabase->Fill(set,
        QStringLiteral("select ej.Code as EmpCode, e.Name, e.Biography, upper(e.Name) as Shout "
                       "from employee e, empjoin ej where e.Id=ej.EmpId"));
    // EmpCode is an alias of empjoin.Code, so it gets that column's 20.
    QCOMPARE(set.FieldByName(QStringLiteral("EmpCode"))->MaxLength(), 20);
    QCOMPARE(set.FieldByName(QStringLiteral("Name"))->MaxLength(), 30);
    QCOMPARE(set.FieldByName(QStringLiteral("Biography"))->MaxLength(), 0);
    QCOMPARE(set.FieldByName(QStringLiteral("Shout"))->MaxLength(), 0);
    // The declared size (display width) is the set's own business.
    QCOMPARE(set.FieldByName(QStringLiteral("EmpCode"))->Size(), 50);
}

void tst_ColumnInfo::widenedColumnIsKnownAtItsNewWidth()
{
    QCOMPARE(ColumnInfo::Length(QStringLiteral("report"), QStringLiteral("Title")), 20);
    // What an upgrade step does to widen a column on each engine.
    if (TheDatabase->IsSqlServer()) {
        TheDatabase->Execute(
            QStringLiteral("alter table report alter column Title type varchar(60)"));
    } else {
        // On SQLite the table is rebuilt instead: a copy is created with the wider Title, the rows
        // are moved, the old table is dropped and the copy is renamed.
        TheDatabase->Execute(QStringLiteral(
            "create table report_new (Id INTEGER NOT NULL PRIMARY KEY, GrpId INTEGER, "
            "Title VARCHAR(60), Fr3File BLOB)"));
        // select * only lines up because report_new lists the same columns in the same order as
        // report.
        TheDatabase->Execute(QStringLiteral("insert into report_new select * from report"));
        TheDatabase->Execute(QStringLiteral("drop table report"));
        TheDatabase->Execute(QStringLiteral("alter table report_new rename to report"));
    }
    // Length reads the new 60, not the earlier 20.
    QCOMPARE(ColumnInfo::Length(QStringLiteral("report"), QStringLiteral("Title")), 60);

    const QString insert
        = QStringLiteral("insert into report(Id,GrpId,Title)values(:Id,:GroupId,:Title)");
    // Exactly 60 characters are stored. The 61-character insert below is refused with QmError.
    TheDatabase->Execute(insert,
        {MakeParameter(QStringLiteral("Id"), 900), MakeParameter(QStringLiteral("GroupId"), 1),
            MakeParameter(QStringLiteral("Title"), QString(60, QChar(0x5b57)))});
    QCOMPARE(scalar(QStringLiteral("select Title from report where Id=900")).size(), 60);
    QVERIFY_THROWS_EXCEPTION(QmError,
        TheDatabase->Execute(insert,
            {MakeParameter(QStringLiteral("Id"), 901), MakeParameter(QStringLiteral("GroupId"), 1),
                MakeParameter(QStringLiteral("Title"), QString(61, QChar(0x5b57)))}));
}

void tst_ColumnInfo::writesLongerThanTheirColumnAreRefused_data()
{
    // A statement with its parameters; the message when it is refused (empty
    // when it must run); then a probe and what it reads afterwards (empty:
    // what it read before).
    QTest::addColumn<QString>("sql");
    // QVariantMap orders its keys alphabetically, so parameters reach Execute in that order rather
    // than the order they appear in the statement. The check must match them by name.
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("probe");
    QTest::addColumn<QString>("after");

    const QString companyName = QStringLiteral("select CompanyName from Company where Id=1");
    const QString setName
        = QStringLiteral("update Company set CompanyName=:CompanyName where Id=:Id");
    // 101 characters against a limit of 100 are refused. after is empty, so the probe must still
    // read the old name.
    QTest::newRow("one over")
        << setName << QVariantMap{{"CompanyName", QString(101, QChar(0x5b57))}, {"Id", 1}}
        << S("“企业名称”最多只能填写 100 个字(现在是 101 个字), 请删减后再保存.") << companyName
        << "";
    // 100 characters are accepted even though they take more than 100 bytes.
    QTest::newRow("exactly the length, counted in characters, not bytes")
        << setName << QVariantMap{{"CompanyName", QString(100, QChar(0x5b57))}, {"Id", 1}} << ""
        << companyName << QString(100, QChar(0x5b57));
    // 200 UTF-16 units but 100 characters, so the value fits.
    QTest::newRow("a character outside the basic plane counts once")
        << setName << QVariantMap{{"CompanyName", astral(100)}, {"Id", 1}} << "" << companyName
        << astral(100);
    // Profile is a memo, with length 0 and no limit, so 5000 characters are written.
    QTest::newRow("memo takes any length")
        << QStringLiteral("update Company set Profile=:Profile where Id=:Id")
        << QVariantMap{{"Profile", QString(5000, QLatin1Char('p'))}, {"Id", 1}} << ""
        << QStringLiteral("select length(Profile) from Company where Id=1") << "5000";
    // The literal 'x,(y' holds a comma and a bracket. Matching values to columns by position must
    // skip quoted text so that :Manager meets Manager (30 characters). The row count stays the
    // same.
    QTest::newRow("insert: by position, past literals with commas")
        << QStringLiteral(
               "insert into department(Code,Name,Manager)values('x,(y', :Name, :Manager)")
        << QVariantMap{{"Name", S("总部")}, {"Manager", QString(31, QLatin1Char('m'))}}
        << S("“联系人”最多只能填写 30 个字(现在是 31 个字), 请删减后再保存.")
        << QStringLiteral("select count(*) from department") << "";
    // :Name inside upper() and the bracketed [Note] (20 characters) must both be matched to their
    // columns. The 21-character note is refused and Name stays unchanged.
    QTest::newRow("update: bracketed column after a function call")
        << QStringLiteral("update operator set Name=upper(:Name), [Note]=:Note where LoginId='sa'")
        << QVariantMap{{"Name", "x"}, {"Note", QString(21, QLatin1Char('n'))}}
        << S("“备注”最多只能填写 20 个字(现在是 21 个字), 请删减后再保存.")
        << QStringLiteral("select Name from operator where LoginId='sa'") << "";
    // LoginId is only 20 characters, but a parameter in the where clause writes nothing, so 40
    // characters pass. No row matches, so the count is 0.
    QTest::newRow("a where clause writes nothing")
        << QStringLiteral("update operator set Name=:Name where LoginId=:LoginId")
        << QVariantMap{{"Name", "x"}, {"LoginId", QString(40, QLatin1Char('l'))}} << ""
        << QStringLiteral("select count(*) from operator where Name='x'") << "0";
}

void tst_ColumnInfo::writesLongerThanTheirColumnAreRefused()
{
    QFETCH(QString, sql);
    QFETCH(QVariantMap, params);
    QFETCH(QString, refusal);
    QFETCH(QString, probe);
    QFETCH(QString, after);
    TDBParameters bound;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        bound << MakeParameter(it.key(), it.value());
    // Read before the write, so a refused statement can be shown to have changed nothing.
    const QString before = scalar(probe);
    QString message;
    try {
        TheDatabase->Execute(sql, bound);
    } catch (const QmError &e) {
        message = e.message();
    }
    QCOMPARE(message, refusal);
    // An empty after means the probe must read what it read before.
    QCOMPARE(scalar(probe), after.isEmpty() ? before : after);
}

// LengthOfDeclaredType reads the length from type text: varchar, the spelled-out form with spaces
// inside the brackets, and char give their number. TEXT, NUMERIC's precision and scale, and an
// empty type give 0.
void tst_ColumnInfo::declaredTypes_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("length");
    QTest::newRow("varchar") << "VARCHAR(50)" << 50;
    QTest::newRow("spelled out, spaced") << "character varying ( 8 )" << 8;
    QTest::newRow("char") << "CHAR(2)" << 2;
    QTest::newRow("text") << "TEXT" << 0;
    QTest::newRow("numeric has digits, not a length") << "NUMERIC(10,2)" << 0;
    QTest::newRow("none") << "" << 0;
}

void tst_ColumnInfo::declaredTypes()
{
    QFETCH(QString, type);
    QFETCH(int, length);
    QCOMPARE(ColumnInfo::LengthOfDeclaredType(type), length);
}

QTEST_MAIN(tst_ColumnInfo)
#include "tst_columninfo.moc"
