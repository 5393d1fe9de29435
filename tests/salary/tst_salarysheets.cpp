/*
 * Tests TgzAccountableSet salary sheets against a fixture that build() recreates before every
 * test. It covers item columns, stored versus computed values, formula error reporting, filter
 * criteria, operator rights by department, a missing sheet table, month and assignment lookups,
 * month deletion, and generated data. account finds an RgzAccount by id, column gathers one field
 * per employee, and count runs a single-value SQL query. init logs in as sa with default rights
 * and cleanup clears that state, so operator settings changed in one test do not reach the next.
 * ScriptedPrompter records the messages a sheet shows, so tests can count them.
 */
#include "DataGenerator.h"
#include "Error.h"
#include "GzDbs.h"
#include "Operator.h"
#include "SalaryFixture.h"
#include "TestSupport.h"

#include <QtTest>

using namespace SalaryFixture;

namespace {

// Scans every account set row, moving the set's current row. An unknown id yields a
// default-constructed RgzAccount.
RgzAccount account(int id)
{
    TgzAccountSet set;
    set.OpenAll();
    RgzAccount a;
    for (int row = 0; row < set.Query()->RecordCount(); ++row) {
        set.Query()->SetCurrentRow(row);
        set.ReadAccount(a);
        if (a.Id == id)
            return a;
    }
    return RgzAccount();
}

// The values of one column, by employee id, of the rows shown.
QMap<int, QVariant> column(TgzAccountableSet &sheet, const char *name)
{
    QMap<int, QVariant> values;
    TDataSet *q = sheet.Query();
    const int f = q->FieldByName(QLatin1String(name))->Index();
    const int emp = q->FieldByName(QStringLiteral("EmpId"))->Index();
    for (int row = 0; row < q->RecordCount(); ++row)
        values.insert(q->ValueAt(row, emp).toInt(), q->ValueAt(row, f));
    return values;
}

// Reads the first field of the first row, so the query must return one value, such as a count(*).
int count(const QString &sql)
{
    TDataSet set;
    TheDatabase->Fill(set, sql);
    set.First();
    return set.Fields(0)->AsInteger();
}

} // namespace

class tst_SalarySheets : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs every test once per global data row that addEngineRows adds.
    void initTestCase_data() { addEngineRows(); }
    void init()
    {
        QM_INIT_ENGINE(m_fixture);
        build();
        // Each test starts as sa with a default ROperatorRight; tests that need a restricted
        // operator set it themselves.
        TheOperator->Clear();
        TheOperator->LoginId = QStringLiteral("sa");
        TheOperatorRight = ROperatorRight();
    }
    void cleanup()
    {
        TheOperator->Clear();
        TheOperatorRight = ROperatorRight();
        // The fixture is dropped last, after the operator state that refers to it is cleared.
        m_fixture.reset();
    }

    void itemColumns();
    void storedValues();
    void computedValues();
    void formulaErrorsToldOncePerSheet();
    void criteria_data();
    void criteria();
    void salaryRights_data();
    void salaryRights();
    void restrictedOperatorSeesOnlyVisibleDepartments();
    void missingSheetTable();
    void monthsAndAssignment();
    void deleteMonth();
    void generatedSheetsAgreeWithTheirFormulas();

private:
    std::unique_ptr<EngineFixture> m_fixture;
};

void tst_SalarySheets::itemColumns()
{
    TgzAccountableSet sheet(account(1));
    TDataSet *q = sheet.Query();
    QStringList visible;
    for (TField *f : q->VisibleFields())
        visible << f->FieldName();
    // The item columns follow YangBaoId in item order. A formula item shows only its computed "c"
    // column, and item 6 gets no column at all.
    QCOMPARE(visible.mid(visible.indexOf(QStringLiteral("YangBaoId")) + 1),
        QStringList({QStringLiteral("f1"), QStringLiteral("f2"), QStringLiteral("f3c"),
            QStringLiteral("f4c"), QStringLiteral("f5c"), QStringLiteral("MonthPayment")}));
    TField *stored = q->FieldByName(QStringLiteral("f3"));
    // The stored value of a formula item stays hidden, labelled with 物理 appended to the item
    // label.
    QVERIFY(!stored->Visible());
    QCOMPARE(stored->DisplayLabel(), S("应发物理"));
    QCOMPARE(q->FieldByName(QStringLiteral("f3c"))->DisplayLabel(), S("应发"));
    QCOMPARE(q->FieldByName(QStringLiteral("f4c"))->Kind(), FieldKind::WideString);
    QCOMPARE(q->FieldByName(QStringLiteral("f5c"))->Kind(), FieldKind::Integer);
    QVERIFY(!q->FindField(QStringLiteral("f6")) && !q->FindField(QStringLiteral("f6c")));
    // DecimalPattern gives "0." followed by one zero per decimal place.
    QCOMPARE(DecimalPattern(2), S("0.00"));
    QCOMPARE(DecimalPattern(0), S("0."));
}

void tst_SalarySheets::storedValues()
{
    TgzAccountableSet sheet(account(1));
    // The last argument true shows stored values. Empty department, type and duty, with employee
    // 0, leave the month's three rows unfiltered.
    sheet.OpenSheet(MakeYearMonth(2009, 3), QString(), QString(), QString(), 0, true);
    QCOMPARE(sheet.Query()->RecordCount(), 3);
    const auto calc = column(sheet, "f3c");
    QCOMPARE(calc.value(1).toDouble(), 9999.5);
    QVERIFY(calc.value(2).isNull());
    // In stored mode the computed column carries the same values as the stored one.
    QCOMPARE(column(sheet, "f3"), calc);
    // Joined in the sheet's year counts one year, two years earlier three, none stays empty.
    const auto age = column(sheet, "AgeOfWork");
    QCOMPARE(age.value(1).toInt(), 1);
    QCOMPARE(age.value(2).toInt(), 3);
    QVERIFY(age.value(3).isNull());
    QCOMPARE(column(sheet, "EmpName").value(2).toString(), S("李四"));
}

void tst_SalarySheets::computedValues()
{
    ScriptedPrompter prompter;
    TgzAccountableSet sheet(account(1));
    // false computes the formulas per row; a clean sheet shows no prompt.
    sheet.OpenSheet(MakeYearMonth(2009, 3), QString(), QString(), QString(), 0, false);
    QVERIFY2(prompter.shown().isEmpty(), qPrintable(prompter.lastText()));
    const auto total = column(sheet, "f3c");
    QCOMPARE(total.value(1).toDouble(), 3010.0); // 3000 + empty bonus + 1 year
    QCOMPARE(total.value(2).toDouble(), 3531.0); // 3001 + 500 + 3 years
    // Two decimals: a zero reads "0.00" and is kept as 0.
    QVERIFY(!total.value(3).isNull());
    QCOMPARE(total.value(3).toDouble(), 0.0);
    // The quote in O'Neil is part of the text compared, not of a statement.
    const auto kind = column(sheet, "f4c");
    QCOMPARE(kind.value(2).toString(), S("外"));
    QCOMPARE(kind.value(1).toString(), S("内"));
    // An integer item uses the earlier formula's result; its zero leaves the cell empty.
    const auto hundreds = column(sheet, "f5c");
    QCOMPARE(hundreds.value(1).toInt(), 30);
    QCOMPARE(hundreds.value(2).toInt(), 35);
    QVERIFY(hundreds.value(3).isNull());
    // The stored values stay beside them.
    QCOMPARE(column(sheet, "f3").value(1).toDouble(), 9999.5);
}

void tst_SalarySheets::formulaErrorsToldOncePerSheet()
{
    // 工资 before 基本工资: the old text replacement would read 基本工资 as 基本3000.
    TheDatabase->Execute(S("update gz_accountfields set FieldLabel='工资' where Id=1"));
    TheDatabase->Execute(S("update gz_accountfields set FieldLabel='基本工资' where Id=2"));
    TheDatabase->Execute(S("update gz_accountfields set FieldFormula='基本工资+工资' where Id=3"));
    // A formula that would read other tables, were it sent to the database.
    TheDatabase->Execute(S("update gz_accountfields set FieldFormula='(select count(*) from "
                           "operators)' where Id=5"));
    ScriptedPrompter prompter;
    TgzAccountableSet sheet(account(1));
    sheet.OpenSheet(MakeYearMonth(2009, 3), QString(), QString(), QString(), 0, false);
    QCOMPARE(sheet.Query()->RecordCount(), 3);
    // Two failing items over three rows give one prompt for the whole sheet. FormulaErrors holds
    // one entry per failing item, naming the item label and, for the second, its formula text.
    QCOMPARE(prompter.shown().size(), 1);
    QCOMPARE(sheet.FormulaErrors().size(), 2);
    QVERIFY2(sheet.FormulaErrors()[0].contains(S("公式有歧义"))
            && sheet.FormulaErrors()[0].contains(S("应发")),
        qPrintable(sheet.FormulaErrors()[0]));
    QVERIFY(sheet.FormulaErrors()[1].contains(S("百元数"))
        && sheet.FormulaErrors()[1].contains(S("select count(*) from operators")));
    // A failed item leaves its computed cell empty in every row.
    for (const QVariant &v : column(sheet, "f3c"))
        QVERIFY(v.isNull());
    for (const QVariant &v : column(sheet, "f5c"))
        QVERIFY(v.isNull());
    // Items not involved are still computed.
    QCOMPARE(column(sheet, "f4c").value(2).toString(), S("外"));
}

void tst_SalarySheets::criteria_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("dept");
    QTest::addColumn<QString>("employType");
    QTest::addColumn<QString>("duty");
    QTest::addColumn<int>("empId");
    QTest::addColumn<int>("rows");

    // Year and month 0 with employee -1 select every month: two months of three rows.
    QTest::newRow("everything") << 0 << 0 << QString() << QString() << QString() << -1 << 6;
    QTest::newRow("one month") << 2009 << 4 << QString() << QString() << QString() << -1 << 3;
    // Department 01 includes its sub-departments: two of the month's three employees.
    QTest::newRow("department and below")
        << 2009 << 3 << S("01") << QString() << QString() << -1 << 2;
    QTest::newRow("employee") << 0 << 0 << QString() << QString() << QString() << 2 << 2;
    // Employee 2 is not in department 02, so the two filters together leave no row.
    QTest::newRow("employee within department")
        << 0 << 0 << S("02") << QString() << QString() << 2 << 0;
    // The quote in O'Neil is matched literally and finds two rows.
    QTest::newRow("duty with quote") << 0 << 0 << QString() << QString() << S("O'Neil") << -1 << 2;
    QTest::newRow("employment form")
        << 2009 << 3 << QString() << S("合同工") << QString() << -1 << 3;
    // A duty containing quotes and an or-clause is compared as one whole value and matches no row.
    QTest::newRow("quote widening duty")
        << 0 << 0 << QString() << QString() << S("x' or '1'='1") << -1 << 0;
    // % is not a wildcard here; no department code equals it.
    QTest::newRow("wildcard department") << 0 << 0 << S("%") << QString() << QString() << -1 << 0;
}

void tst_SalarySheets::criteria()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(QString, dept);
    QFETCH(QString, employType);
    QFETCH(QString, duty);
    QFETCH(int, empId);
    QFETCH(int, rows);
    ScriptedPrompter prompter;
    TgzAccountableSet sheet(account(1));
    sheet.OpenSheet(MakeYearMonth(year, month), dept, employType, duty, empId, true);
    QVERIFY2(prompter.shown().isEmpty(), qPrintable(prompter.lastText()));
    QCOMPARE(sheet.Query()->RecordCount(), rows);
    // Sorted by year, month and the month's department.
    QStringList order;
    // Concatenates the displayed month and department per row; a sorted copy must equal it.
    for (int row = 0; row < sheet.Query()->RecordCount(); ++row)
        order << sheet.Query()->DisplayTextAt(row, sheet.Query()->FieldByName(S("MonthX"))->Index())
                + sheet.Query()->DisplayTextAt(
                    row, sheet.Query()->FieldByName(S("EmpDeptId"))->Index());
    QStringList sorted = order;
    sorted.sort();
    QCOMPARE(order, sorted);
}

void tst_SalarySheets::salaryRights_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QList<int>>("employees");

    // sa sees everyone. clerk, with no rows in the rights tables, sees no one.
    QTest::newRow("sa") << S("sa") << QString() << QList<int>{1, 2, 3};
    QTest::newRow("no rights") << S("clerk") << QString() << QList<int>{};
    // AllDepts -1 grants all departments; 0 grants none.
    QTest::newRow("all departments, -1")
        << S("clerk") << S("insert into gz_operatorights(LoginId, AllDepts) values ('clerk', -1)")
        << QList<int>{1, 2, 3};
    QTest::newRow("all departments off")
        << S("clerk") << S("insert into gz_operatorights(LoginId, AllDepts) values ('clerk', 0)")
        << QList<int>{};
    // The listed code only: 0101 below 01 is not included.
    QTest::newRow("listed department, exact")
        << S("clerk") << S("insert into gz_operatordepts(LoginId, DeptId) values ('clerk', '01')")
        << QList<int>{1};
    // A login containing quotes matches no rights row, even though clerk's row exists, so nothing
    // is shown.
    QTest::newRow("quote in the login")
        << S("x' or '1'='1")
        << S("insert into gz_operatordepts(LoginId, DeptId) values ('clerk', '01')")
        << QList<int>{};
}

void tst_SalarySheets::salaryRights()
{
    QFETCH(QString, login);
    QFETCH(QString, setup);
    QFETCH(QList<int>, employees);
    if (!setup.isEmpty())
        TheDatabase->Execute(setup);
    TheOperator->LoginId = login;
    ScriptedPrompter prompter;
    TgzAccountableSet sheet(account(1));
    sheet.OpenSheet(MakeYearMonth(2009, 3), QString(), QString(), QString(), -1, true);
    QVERIFY2(prompter.shown().isEmpty(), qPrintable(prompter.lastText()));
    // keys() is ascending, matching the order of the expected lists.
    QCOMPARE(column(sheet, "EmpId").keys(), employees);
}

void tst_SalarySheets::restrictedOperatorSeesOnlyVisibleDepartments()
{
    TheOperator->LoginId = S("clerk");
    TheDatabase->Execute(S("insert into gz_operatorights(LoginId, AllDepts) values ('clerk', 1)"));
    TheOperatorRight.LoginId = S("clerk");
    TheOperatorRight.EmpRight.AllDepts = false;
    TheOperatorRight.EmpRight.Depts = ParseDeptRights(S("EmpViewDept=02")).Depts;
    TgzAccountableSet sheet(account(1));
    sheet.OpenSheet(MakeYearMonth(2009, 3), QString(), QString(), QString(), -1, true);
    QCOMPARE(column(sheet, "EmpId").keys(), QList<int>{3});
}

void tst_SalarySheets::missingSheetTable()
{
    ScriptedPrompter prompter;
    // Account set 3 names the absent table gz_nope. OpenSheet leaves the query inactive and
    // prompts once, naming the table.
    TgzAccountableSet sheet(account(3));
    QVERIFY(!sheet.SheetTableValid());
    sheet.OpenSheet(TYearMonth(), QString(), QString(), QString(), -1, true);
    QVERIFY(!sheet.Query()->Active());
    QCOMPARE(prompter.shown().size(), 1);
    QVERIFY(prompter.lastText().contains(S("gz_nope")));
}

void tst_SalarySheets::monthsAndAssignment()
{
    TgzMonthSet months;
    months.OpenAll();
    // OpenAll starts on the newest month. A failed LocateYearMonth leaves the current row where it
    // was.
    QCOMPARE(months.ReadYearMonth(), MakeYearMonth(2009, 4));
    QVERIFY(months.LocateYearMonth(MakeYearMonth(2009, 3)));
    QCOMPARE(months.ReadYearMonth(), MakeYearMonth(2009, 3));
    QVERIFY(!months.LocateYearMonth(MakeYearMonth(2010, 1)));
    QCOMPARE(months.ReadYearMonth(), MakeYearMonth(2009, 3));

    int accountId = 0;
    // Employee 2 is assigned to account set 3. Employee 1 has no assignment, so the lookup returns
    // false.
    QVERIFY(TgzAccountempSet::FindAccountOf(2, accountId));
    QCOMPARE(accountId, 3);
    QVERIFY(!TgzAccountempSet::FindAccountOf(1, accountId));
}

void tst_SalarySheets::deleteMonth()
{
    ScriptedPrompter prompter;
    // DeleteMonth also clears the inactive account set's sheet table. These checks take MonthempId
    // below 40 as the deleted month's rows, leaving three rows per table and one month.
    QVERIFY(DeleteMonth(MakeYearMonth(2009, 3)));
    // Also the inactive account set's sheet; the missing table is named, not fatal.
    QCOMPARE(count(S("select count(*) from gz_t1 where MonthempId<40")), 0);
    QCOMPARE(count(S("select count(*) from gz_t2 where MonthempId<40")), 0);
    QCOMPARE(count(S("select count(*) from gz_t1")), 3);
    QCOMPARE(count(S("select count(*) from gz_t2")), 3);
    QCOMPARE(count(S("select count(*) from gz_monthemp")), 3);
    QCOMPARE(count(S("select count(*) from gz_month")), 1);
    // The missing gz_nope table is reported in one prompt, and DeleteMonth still returns true.
    QCOMPARE(prompter.shown().size(), 1);
    QVERIFY(prompter.lastText().contains(S("gz_nope")));

    prompter.clear();
    // DeleteAllMonths empties the sheets and the month list, prompting once more for gz_nope.
    DeleteAllMonths();
    QCOMPARE(count(S("select count(*) from gz_t1")), 0);
    QCOMPARE(count(S("select count(*) from gz_month")), 0);
    QCOMPARE(prompter.shown().size(), 1);
}

// The generator's stored values are what the formulas give, so a clerk
// checking a generated sheet sees no difference.
void tst_SalarySheets::generatedSheetsAgreeWithTheirFormulas()
{
    DataGenerator::Options options;
    // Sixty employees, with only the department and gz_monthemp tables generated.
    options.employees = 60;
    options.tables = QStringList{QStringLiteral("department"), QStringLiteral("gz_monthemp")};
    DataGenerator(*TheDatabase, options).run();
    ScriptedPrompter prompter;
    TgzAccountSet accounts;
    accounts.OpenAll();
    int sheets = 0;
    for (int row = 0; row < accounts.Query()->RecordCount(); ++row) {
        accounts.Query()->SetCurrentRow(row);
        RgzAccount a;
        accounts.ReadAccount(a);
        // Only generated account sets, whose tables start with gz_sheet, are checked; the
        // fixture's own sets are skipped.
        if (!a.Acountable.startsWith(QLatin1String("gz_sheet")))
            continue;
        ++sheets;
        TgzAccountableSet sheet(a);
        // Computed mode over every month and employee, so each stored value meets its formula
        // result.
        sheet.OpenSheet(TYearMonth(), QString(), QString(), QString(), -1, false);
        QVERIFY2(sheet.FormulaErrors().isEmpty(), qPrintable(sheet.FormulaErrors().join('\n')));
        TDataSet *q = sheet.Query();
        // More than ten rows makes sure the comparison is not run on an almost empty sheet.
        QVERIFY(q->RecordCount() > 10);
        for (const RgzItem &item : sheet.Items()) {
            if (!item.HasFormula())
                continue;
            const int stored = q->FieldByName(item.StoredName())->Index();
            const int calc = q->FieldByName(item.CalcName())->Index();
            for (int r = 0; r < q->RecordCount(); ++r)
                QVERIFY2(
                    qAbs(q->ValueAt(r, stored).toDouble() - q->ValueAt(r, calc).toDouble()) < 0.001,
                    qPrintable(QStringLiteral("%1 row %2: %3 / %4")
                                   .arg(item.FieldLabel)
                                   .arg(r)
                                   .arg(q->ValueAt(r, stored).toString(),
                                       q->ValueAt(r, calc).toString())));
        }
    }
    // Exactly two generated sheets are expected, with no prompt from any of them.
    QCOMPARE(sheets, 2);
    QVERIFY(prompter.shown().isEmpty());
}

QTEST_MAIN(tst_SalarySheets)
#include "tst_salarysheets.moc"
