/*
 * Widget tests for TgzAccountableEmpFrm, the salary sheet window, and for the TgzMonthOpenFrm
 * month chooser. They run once per engine row on the same rebuilt fixture. SetModalRunner replaces
 * modal execution with a lambda that clicks the chooser's buttons and returns dialog.result(), so
 * DepartmentChosen and ChooseMonth need no user; cleanup resets it to nullptr. m_prompter counts
 * messages across one test. The last test renders a generated sheet through the shipped report
 * template and checks the rendered texts.
 */
#include "DataGenerator.h"
#include "Error.h"
#include "Operator.h"
#include "ReportRenderer.h"
#include "ReportTemplate.h"
#include "SalaryFixture.h"
#include "TestSupport.h"
#include "gzAccountableEmp.h"
#include "gzMonthOpen.h"
#include "qmRep.h"

#include <QFile>

#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using namespace SalaryFixture;

namespace {

// Fills only the id and name; every other field stays default.
REmployee employee(int id, const QString &name)
{
    REmployee e;
    e.Id = id;
    e.Name = name;
    return e;
}

RDepartment department(const QString &code, const QString &name)
{
    RDepartment d;
    d.Code = code;
    d.Name = name;
    return d;
}

// Returns the employee id of each row in the grid's sheet, or an empty list while the query is
// inactive.
QList<int> employeesShown(TgzGrid *grid)
{
    QList<int> ids;
    TDataSet *q = grid->Sheet().Query();
    if (!q->Active())
        return ids;
    const int f = q->FieldByName(QStringLiteral("EmpId"))->Index();
    for (int row = 0; row < q->RecordCount(); ++row)
        ids << q->ValueAt(row, f).toInt();
    return ids;
}

} // namespace

class tst_SalaryWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    void init()
    {
        QM_INIT_ENGINE(m_fixture);
        build();
        TheOperator->Clear();
        TheOperator->LoginId = QStringLiteral("sa");
        TheOperatorRight = ROperatorRight();
        m_prompter = std::make_unique<ScriptedPrompter>();
    }
    void cleanup()
    {
        SetModalRunner(nullptr);
        TheOperator->Clear();
        m_prompter.reset();
        m_fixture.reset();
    }

    void tabsAndEmployee();
    void departmentMonthThenEmployee();
    void monthChooserCancelled();
    void footersAndRecalculation();
    void openingNeedsTheRight();
    void shippedSheetTemplatePrintsAGeneratedSheet();

private:
    std::unique_ptr<EngineFixture> m_fixture;
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

void tst_SalaryWindow::tabsAndEmployee()
{
    QWidget owner;
    // Parented to owner yet still its own top-level window; it is deleted explicitly before owner
    // goes out of scope.
    auto *frm = new TgzAccountableEmpFrm(&owner);
    QCOMPARE(frm->parentWidget(), &owner);
    QVERIFY(frm->isWindow());
    // The inactive account set has no tab; the missing sheet table is named once.
    QCOMPARE(frm->TabControl1->count(), 2);
    QCOMPARE(frm->TabControl1->tabText(0), S("标准"));
    QCOMPARE(m_prompter->shown().size(), 1);
    QVERIFY(m_prompter->lastText().contains(S("gz_nope")));
    QCOMPARE(frm->PopupMenu1->actions().size(), 2);

    // 李四 is assigned to the third account set: its tab comes to the front.
    frm->ShowForEmployee(employee(2, S("李四")));
    QCOMPARE(frm->TabControl1->currentIndex(), 1);
    QCOMPARE(frm->windowTitle(), S("李四的工资表"));
    QCOMPARE(frm->lblSubject1->text(), S("李四的工资表"));
    // Employee 2 has one row in each of the two months; switching tabs shows no new prompt.
    QCOMPARE(employeesShown(frm->Grids()[0]), QList<int>({2, 2}));
    QCOMPARE(m_prompter->shown().size(), 1);

    // Employee 1 has no assignment, so the current tab stays where it was.
    frm->ShowForEmployee(employee(1, S("张三")));
    QCOMPARE(frm->TabControl1->currentIndex(), 1);
    QCOMPARE(employeesShown(frm->Grids()[0]), QList<int>({1, 1}));
    delete frm;
}

void tst_SalaryWindow::departmentMonthThenEmployee()
{
    TgzAccountableEmpFrm frm;
    // Non-chooser dialogs return 0. A chooser not opened on the newest month returns -1, so the
    // test cannot pass by accident. Otherwise it picks a month and clicks Button1, which accepts.
    SetModalRunner([](QDialog &dialog) {
        auto *chooser = qobject_cast<TgzMonthOpenFrm *>(&dialog);
        if (!chooser)
            return 0;
        // Not the current month: the newest one is offered.
        if (!(chooser->Months().ReadYearMonth() == MakeYearMonth(2009, 4)))
            return -1;
        chooser->Months().LocateYearMonth(MakeYearMonth(2009, 3));
        chooser->Button1->click();
        return dialog.result();
    });
    QCOMPARE(frm.DepartmentChosen(department(S("01"), S("总部"))), int(QDialog::Accepted));
    QCOMPARE(frm.windowTitle(), S("2009年3月总部工资表"));
    // Department 01 and below in that month holds employees 1 and 2.
    QCOMPARE(employeesShown(frm.Grids()[0]), QList<int>({1, 2}));

    // The employee's sheets are not narrowed by the department looked at before.
    frm.ShowEmployeeSheets(employee(3, S("王五")));
    QCOMPARE(employeesShown(frm.Grids()[0]), QList<int>({3, 3}));
    // The department chosen earlier is kept while the employee's sheets are shown.
    QCOMPARE(frm.Department().Code, S("01"));
}

void tst_SalaryWindow::monthChooserCancelled()
{
    TgzAccountableEmpFrm frm;
    frm.ShowEmployeeSheets(employee(1, S("张三")));
    // Button2 rejects the chooser, so DepartmentChosen is not Accepted and the window keeps the
    // employee view.
    SetModalRunner([](QDialog &dialog) {
        if (auto *chooser = qobject_cast<TgzMonthOpenFrm *>(&dialog))
            chooser->Button2->click();
        return dialog.result();
    });
    QVERIFY(frm.DepartmentChosen(department(S("02"), S("车间"))) != int(QDialog::Accepted));
    QCOMPARE(frm.windowTitle(), S("张三的工资表"));
    QCOMPARE(employeesShown(frm.Grids()[0]), QList<int>({1, 1}));

    // An empty month list: "打开" does nothing.
    TheDatabase->Execute(QStringLiteral("delete from gz_month"));
    TgzMonthOpenFrm chooser;
    bool called = false;
    TYearMonth ym = MakeYearMonth(2009, 3);
    SetModalRunner([&](QDialog &dialog) {
        static_cast<TgzMonthOpenFrm &>(dialog).Button1->click();
        return dialog.result();
    });
    // With no months, clicking Button1 does not accept: ChooseMonth returns false and never calls
    // the callback.
    QVERIFY(!TgzMonthOpenFrm::ChooseMonth(ym, [&](const TYearMonth &) { return called = true; }));
    QVERIFY(!called);
}

void tst_SalaryWindow::footersAndRecalculation()
{
    TgzAccountableEmpFrm frm;
    frm.ShowEmployeeSheets(employee(2, S("李四")));
    TgzGrid *grid = frm.Grids()[0];
    // Amounts are totalled; the month and the record number are not.
    QCOMPARE(grid->FooterText(QStringLiteral("MonthX")), QString());
    QCOMPARE(grid->FooterText(QStringLiteral("Id")), QString());
    QCOMPARE(grid->FooterText(QStringLiteral("f1")), S("6002"));
    QCOMPARE(grid->ColumnOf(QStringLiteral("f3")), -1);

    // The first trigger switches to computed values. It shows stored f3 beside f3c, whose footer
    // is 3531 * 2 = 7062.
    frm.RecalcAction1->trigger();
    QVERIFY(grid->ColumnOf(QStringLiteral("f3")) >= 0);
    QVERIFY(grid->ColumnVisible(grid->ColumnOf(QStringLiteral("f3"))));
    QCOMPARE(grid->FooterText(QStringLiteral("f3c")), S("7062"));
    QVERIFY(!grid->Sheet().UseStoredValues());

    // A second trigger switches back to stored values and removes or hides f3 again.
    frm.RecalcAction1->trigger();
    QVERIFY(grid->Sheet().UseStoredValues());
    QVERIFY(grid->ColumnOf(QStringLiteral("f3")) < 0
        || !grid->ColumnVisible(grid->ColumnOf(QStringLiteral("f3"))));
}

void tst_SalaryWindow::openingNeedsTheRight()
{
    QWidget owner;
    TheOperator->LoginId = QStringLiteral("clerk");
    // clerk lacks the right: one prompt, a SilentAbort, and no window created under owner.
    QVERIFY_THROWS_EXCEPTION(SilentAbort, OpenEmployeeSalary(&owner, employee(1, S("张三"))));
    QVERIFY(owner.findChildren<TgzAccountableEmpFrm *>().isEmpty());
    QCOMPARE(m_prompter->shown().size(), 1);

    TheOperator->LoginId = QStringLiteral("sa");
    // As sa the window opens visible and parented to owner; it is closed at the end.
    TgzAccountableEmpFrm *frm = OpenEmployeeSalary(&owner, employee(1, S("张三")));
    QVERIFY(frm->isVisible());
    QCOMPARE(frm->parentWidget(), &owner);
    frm->close();
}

void tst_SalaryWindow::shippedSheetTemplatePrintsAGeneratedSheet()
{
    // A fresh salary system: the template is made for the first account set's items.
    for (const char *table :
        {"gz_account", "gz_accountfields", "gz_month", "gz_monthemp", "gz_accountemp"})
        TheDatabase->Execute(QStringLiteral("delete from %1").arg(QLatin1String(table)));
    DataGenerator::Options options;
    options.employees = 30;
    options.tables = QStringList{QStringLiteral("department"), QStringLiteral("gz_monthemp")};
    DataGenerator(*TheDatabase, options).run();
    TgzAccountSet accounts;
    accounts.OpenAll();
    RgzAccount monthly;
    for (int row = 0; row < accounts.Query()->RecordCount(); ++row) {
        accounts.Query()->SetCurrentRow(row);
        accounts.ReadAccount(monthly);
        if (monthly.Acountable == QLatin1String("gz_sheet1"))
            break;
    }
    QCOMPARE(monthly.Acountable, S("gz_sheet1"));
    TgzAccountableSet sheet(monthly);
    // Stored mode on a generated month; a row count above zero shows the generator filled it.
    sheet.OpenSheet(MakeYearMonth(2026, 6), QString(), QString(), QString(), -1, true);
    QVERIFY(sheet.Query()->RecordCount() > 0);

    QFile file(EngineFixture::scriptsDir() + QStringLiteral("/reports/50001-salary-sheet.qmr"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    ReportTemplate t;
    QString error;
    QVERIFY2(t.fromJson(file.readAll(), &error), qPrintable(error));
    TRep host;
    // The sheet query is the report's only data set.
    host.AddDataSets({sheet.Query()});
    ReportRenderer r(t, host.Data());
    QStringList texts;
    // Collects the text of every text object in every band instance on every page, in rendering
    // order.
    for (int page = 0; page < r.pageCount(); ++page)
        for (const ReportBandInstance &instance : r.page(page)) {
            const ReportBand &band = r.report().bands[instance.band];
            for (int i = 0; i < band.objects.size(); ++i)
                if (band.objects[i].type == ObjectType::Text)
                    texts << r.objectText(instance, i, page);
        }
    // Captions come from the items, amounts with two decimals, the total at the end.
    QVERIFY(texts.contains(S("基本工资")) && texts.contains(S("实发合计")));
    sheet.Query()->First();
    // The first row's f1 must appear with two decimals, or as an empty text when the cell is
    // empty.
    QVERIFY(texts.contains(sheet.Query()->FieldByName(S("f1"))->AsString().isEmpty()
            ? QString()
            : QString::number(sheet.Query()->FieldByName(S("f1"))->AsFloat(), 'f', 2)));
    // The 共计 total text comes last or appears exactly once.
    QVERIFY2(texts.last().contains(S("共计")) || texts.filter(S("共计")).size() == 1,
        qPrintable(texts.join(S(" | "))));
    QVERIFY2(texts.filter(S("d0.")).isEmpty(), qPrintable(texts.filter(S("d0.")).join(S(" | "))));
}

QTEST_MAIN(tst_SalaryWindow)
#include "tst_salarywindow.moc"
