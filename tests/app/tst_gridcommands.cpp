/*
 * Exercises the grids' export, filter and batch-update commands as they appear in the main window
 * and in the vacation list, once for each engine row added by addEngineRows. init builds a
 * temporary configuration folder, the engine fixture, the project's global objects and
 * departments, logs in as "sa" and inserts three employees; cleanup releases the same things in
 * reverse order. No dialog runs modally: SetModalRunner passes each one to a lambda, either
 * BatchScript or a test's own, which fills the controls, clicks OK and returns the dialog's
 * result. Outcomes are checked in the database through column() and in the grid's dataset.
 */
#include "BatchUpdate.h"
#include "Configer.h"
#include "DepartmentSet.h"
#include "EmployeeSet.h"
#include "FltrDlg.h"
#include "Operator.h"
#include "TestSupport.h"
#include "VacationList.h"
#include "a.h"
#include "main1.h"
#include "qmCtrls.h"
#include "qmDBGrids.h"
#include "qmProj.h"

#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Midnight of the given day, so date parameters carry no time of day.
QDateTime day(const QDate &date)
{
    return QDateTime(date, QTime(0, 0));
}

// Runs against TheDatabase, which only exists between init and cleanup.
void exec(const QString &sql, const TDBParameters &params = {})
{
    TheDatabase->Execute(sql, params);
}

// The first column's display text for every row. Dates come back as display text, e.g.
// "2020-07-01", and an unset value shows as an empty string, as the wage-grade row of the data
// table expects.
QStringList column(const QString &sql)
{
    TDataSet set;
    TheDatabase->Fill(set, sql);
    QStringList texts;
    for (int row = 0; row < set.RecordCount(); ++row)
        texts << set.DisplayTextAt(row, 0);
    return texts;
}

// Selects the rows of a grid whose field holds one of values, as Ctrl+clicks would.
void selectRows(TqmGridBase &grid, const QString &field, const QStringList &values)
{
    // The field is found by name so the helper does not depend on the order of the grid's columns.
    const TDataSet *set = grid.DataSet();
    const int f = set->FieldByName(field)->Index();
    QItemSelectionModel *selection = grid.TableView()->selectionModel();
    // Earlier selections are cleared so only rows whose field matches end up selected.
    selection->clearSelection();
    for (int row = 0; row < set->RecordCount(); ++row)
        if (values.contains(set->DisplayTextAt(row, f)))
            selection->select(grid.TableView()->model()->index(row, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Answers the batch dialog with the item captioned caption and value;
// records the items it offered.
struct BatchScript
{
    // Caption of the item to pick in the batch dialog; it must match an offered item text exactly.
    QString caption;
    QString value;
    // Item texts of the last batch dialog seen, refilled on every run.
    QStringList offered;
    // Every modal dialog the runner receives, batch or not, so a test can prove no dialog was
    // opened.
    int runs = 0;

    void install()
    {
        // The lambda keeps this BatchScript's address, so the script must stay where it is while
        // the runner is set: it is a member, and cleanup clears the runner first.
        SetModalRunner([this](QDialog &dialog) {
            ++runs;
            auto *frm = qobject_cast<TBatchUpdateFrm *>(&dialog);
            // Any other dialog is rejected without being touched.
            if (!frm)
                return int(QDialog::Rejected);
            offered.clear();
            for (int i = 0; i < frm->ComboBox1->count(); ++i)
                offered << frm->ComboBox1->itemText(i);
            frm->SetItemIndex(frm->ComboBox1->findText(caption));
            frm->SetValue(value);
            frm->Button1->click();
            // The dialog's own result is returned, so Accepted reaches the caller only if the
            // dialog accepted its OK.
            return frm->result();
        });
    }
};

QStringList visibleTexts(const QMenu *menu)
{
    QStringList texts;
    // Hidden actions and separators are skipped, so only commands the user can see are counted.
    for (const QAction *a : menu->actions())
        if (a->isVisible() && !a->isSeparator())
            texts << a->text();
    return texts;
}

} // namespace

// The grids' export, filter and batch commands where the user meets them:
// the main window's employee list and an event module's list, on each engine.
class tst_GridCommands : public QObject
{
    Q_OBJECT
private slots:
    // Each test function runs once per engine row.
    void initTestCase_data() { addEngineRows(); }
    void init();
    void cleanup();

    void commandsAreInTheMenus();
    void employeeBatchStoresEachPart_data();
    void employeeBatchStoresEachPart();
    void employeeBatchFailureUndoesAllAndNamesTheRow();
    void employeeBatchNeedsTheSaveRight();
    void vacationBatchUsesTheModuleChecks();

private:
    void addPerson(int id, const QString &name, const QString &code);
    void addVacation(int id, int empId, const QString &type);

    std::unique_ptr<EngineFixture> m_fixture;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<QTemporaryDir> m_config;
    BatchScript m_script;
};

void tst_GridCommands::init()
{
    m_config = std::make_unique<QTemporaryDir>();
    // Set before anything else, so the settings the code writes land in the temporary folder.
    TConfiger::SetDefaultFolder(m_config->path());
    // The engine, project objects, startup data and departments are set up in this order; cleanup
    // undoes them in the reverse order.
    QM_INIT_ENGINE(m_fixture);
    CreateProjectObjects();
    LoadStartupData();
    CreateDepartments();
    m_prompter = std::make_unique<ScriptedPrompter>();
    TheOperator->Load(QStringLiteral("sa"));
    // The "sa" operator with an empty department-rights record.
    TheOperatorRight = ROperatorRight{QStringLiteral("sa"), RDeptRit()};
    // Department '01' is the one every person's join row points to.
    exec(QStringLiteral("insert into department(Code, Name) values ('01', '总部')"));
    addPerson(1, QStringLiteral("张三"), QStringLiteral("A001"));
    addPerson(2, QStringLiteral("李四"), QStringLiteral("A002"));
    addPerson(3, QStringLiteral("王五"), QStringLiteral("A003"));
    // Reloaded after the insert so the department list holds '01'.
    TheDepartments->Load();
    // A new script forgets the caption, value, offered items and run count of the previous test,
    // and install registers it again.
    m_script = BatchScript();
    m_script.install();
}

void tst_GridCommands::cleanup()
{
    // The runner is cleared first, so nothing can call the script during the teardown that
    // follows.
    SetModalRunner(nullptr);
    m_prompter.reset();
    TheOperator->Clear();
    TheOperatorRight = ROperatorRight();
    FreeDepartments();
    FreeProjectObjects();
    installGlobals(nullptr);
    m_fixture.reset();
    // The default folder is reset before the temporary folder is deleted.
    TConfiger::SetDefaultFolder(QString());
    m_config.reset();
}

void tst_GridCommands::addPerson(int id, const QString &name, const QString &code)
{
    // Each person is two rows: the employee record, with education fixed at the same value for
    // everyone, and a join record in department '01' dated 2015-03-01. The batch tests rely on
    // those fixed values for rows they did not select.
    exec(QStringLiteral("insert into employee(Id, Name, Sex, Diploma, Birthday) "
                        "values (:Id, :Name, '男', '大专', :Birthday)"),
        {MakeParameter(QStringLiteral("Id"), id), MakeParameter(QStringLiteral("Name"), name),
            MakeParameter(QStringLiteral("Birthday"), day(QDate(1990, 5, 1)))});
    exec(QStringLiteral("insert into empjoin(EmpId, Code, DutyDeptId, DutyName, JoinDate) "
                        "values (:EmpId, :Code, '01', '文员', :JoinDate)"),
        {MakeParameter(QStringLiteral("EmpId"), id), MakeParameter(QStringLiteral("Code"), code),
            MakeParameter(QStringLiteral("JoinDate"), day(QDate(2015, 3, 1)))});
}

void tst_GridCommands::addVacation(int id, int empId, const QString &type)
{
    // The id is also the day of March 2024 used for the applied, begin and end dates, so ids must
    // stay within 1 to 31.
    exec(QStringLiteral("insert into vacation(Id, EmpId, Appdate, Typ, Bgndate, Endate) "
                        "values (:Id, :EmpId, :Day, :Typ, :Day, :Day)"),
        {MakeParameter(QStringLiteral("Id"), id), MakeParameter(QStringLiteral("EmpId"), empId),
            MakeParameter(QStringLiteral("Day"), day(QDate(2024, 3, id))),
            MakeParameter(QStringLiteral("Typ"), type)});
}

void tst_GridCommands::commandsAreInTheMenus()
{
    Tmain1Frm w;
    // The window is told the operator changed, so it loads its list and menus for "sa".
    w.OperatorChanged();
    const QStringList output = visibleTexts(w.PopupMenu1);
    // Export, filter and batch update must all be visible, both in the output menu PopupMenu1 and
    // in the grid's own popup.
    for (const char *item : {"导出...", "过滤", "批量修改"})
        QVERIFY2(output.contains(QString::fromUtf8(item)), item);
    const QStringList popup = visibleTexts(w.Grid()->PopupMenuQm());
    for (const char *item : {"导出...", "过滤", "批量修改"})
        QVERIFY2(popup.contains(QString::fromUtf8(item)), item);

    TVacationListFrm list;
    // In the vacation list the batch command sits in the grid's popup and export in the menu named
    // ExportMenu1.
    QVERIFY(visibleTexts(list.Grid1->PopupMenuQm()).contains(QStringLiteral("批量修改")));
    QVERIFY(visibleTexts(list.findChild<QMenu *>(QStringLiteral("ExportMenu1")))
                .contains(QStringLiteral("导出...")));

    // "过滤" of the output menu filters the list.
    SetModalRunner([](QDialog &dialog) {
        // Chooses the field captioned as the name, clicks Button1, enters a one-character pattern
        // and clicks Button3; the value returned is whatever result the dialog set itself.
        auto *frm = qobject_cast<TFltrDlgFrm *>(&dialog);
        if (!frm)
            return int(QDialog::Rejected);
        frm->ListBox1->setCurrentItem(
            frm->ListBox1->findItems(QStringLiteral("姓名"), Qt::MatchExactly).first());
        frm->Button1->click();
        frm->Edit1->setText(QStringLiteral("李"));
        frm->Button3->click();
        return frm->result();
    });
    // Of the three people only one name holds the pattern, so the list keeps one row and the
    // record label reads "1 / 1".
    w.Grid()->ActionFilter->trigger();
    QCOMPARE(w.EmployeeSet()->Query()->RecordCount(), 1);
    QCOMPARE(w.lblRec1->text(), QStringLiteral("1 / 1"));
}

void tst_GridCommands::employeeBatchStoresEachPart_data()
{
    // Each row changes a column kept in a different place: the employee record, the join record,
    // and a wage-grade column. Only employees 1 and 3 are selected, so the middle entry of each
    // expected list is employee 2's unchanged value.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("personal data")
        << "学历"
        << "硕士"
        << "select Diploma from employee order by Id" << QStringList{"硕士", "大专", "硕士"};
    // The date typed as "2020-7-1" is stored and read back as "2020-07-01".
    QTest::newRow("joining data") << "入职日期"
                                  << "2020-7-1"
                                  << "select JoinDate from empjoin order by EmpId"
                                  << QStringList{"2020-07-01", "2015-03-01", "2020-07-01"};
    // Employee 2 never had a wage grade, so its entry reads back empty.
    QTest::newRow("wage grades") << "技能标准"
                                 << "12.5"
                                 << "select JinengBZ from empjoin order by EmpId"
                                 << QStringList{"12.5", "", "12.5"};
}

void tst_GridCommands::employeeBatchStoresEachPart()
{
    QFETCH(QString, caption);
    QFETCH(QString, value);
    QFETCH(QString, check);
    QFETCH(QStringList, expected);
    Tmain1Frm w;
    w.OperatorChanged();
    w.Grid()->SetLayout(QString());
    // Employees 1 and 3 are selected by name.
    selectRows(*w.Grid(), QStringLiteral("Name"), {QStringLiteral("张三"), QStringLiteral("王五")});
    m_script.caption = caption;
    m_script.value = value;
    // The trigger runs the batch dialog through BatchScript and returns once the update is done.
    w.Grid()->ActionBatchUpdate->trigger();

    // The count in the message is the number of selected rows, 2.
    QCOMPARE(m_prompter->texts(), QStringList{QStringLiteral("\r\n已修改 2 条记录.\t")});
    QCOMPARE(column(check), expected);
    // Columns other windows own are not offered.
    for (const char *owned : {"部门", "年龄", "离职日期", "Id"})
        QVERIFY2(!m_script.offered.contains(QString::fromUtf8(owned)), owned);
    // The list shows what was stored, its worked-out columns too.
    TDataSet *rows = w.EmployeeSet()->Query();
    // Employee 3's row is located to check what the grid now holds.
    QVERIFY(rows->Locate(QStringLiteral("Name"), QStringLiteral("王五")));
    // For the join date the derived column is recomputed as current year minus 2020 plus 1; in
    // 2025 that is 6.
    if (caption == QLatin1String("入职日期"))
        QCOMPARE(rows->FieldByName(QStringLiteral("AgeOfWork"))->AsInteger(),
            QDate::currentDate().year() - 2020 + 1);
}

void tst_GridCommands::employeeBatchFailureUndoesAllAndNamesTheRow()
{
    // An archive number is required when an employee is saved.
    exec(QStringLiteral("update empjoin set Code='' where EmpId=2"));
    Tmain1Frm w;
    w.OperatorChanged();
    w.Grid()->SetLayout(QString());
    // Employees 1 and 2 are selected, so one row saves fine and one cannot.
    selectRows(*w.Grid(), QStringLiteral("Name"), {QStringLiteral("张三"), QStringLiteral("李四")});
    m_script.caption = QStringLiteral("学历");
    m_script.value = QStringLiteral("博士");
    w.Grid()->ActionBatchUpdate->trigger();

    // The message gives the 1-based position of employee 2 in the grid's dataset; -1 stands for a
    // row that could not be found, and would make the compare fail.
    const int row = w.EmployeeSet()->Query()->Locate(QStringLiteral("Id"), 2)
        ? w.EmployeeSet()->Query()->CurrentRow() + 1
        : -1;
    QCOMPARE(m_prompter->texts(),
        QStringList{QStringLiteral("\r\n第 %1 行(李四)没有保存成功, 所有修改均已撤消.\r\n对不起, "
                                   "档案号必须填写.\t")
                        .arg(row)});
    // All three keep their original value: the change to employee 1 is undone along with the
    // failed one.
    QCOMPARE(column(QStringLiteral("select Diploma from employee order by Id")),
        (QStringList{"大专", "大专", "大专"}));
    QVERIFY(
        !column(QStringLiteral("select Diploma from employee")).contains(QStringLiteral("博士")));
    // The grid's dataset shows the original values too, not what was attempted.
    const TDataSet *rows = w.EmployeeSet()->Query();
    for (int r = 0; r < rows->RecordCount(); ++r)
        QCOMPARE(rows->DisplayTextAt(r, rows->FieldByName(QStringLiteral("Diploma"))->Index()),
            QStringLiteral("大专"));
}

void tst_GridCommands::employeeBatchNeedsTheSaveRight()
{
    Tmain1Frm w;
    w.OperatorChanged();
    // The window was built as "sa"; only the action's check sees the new operator and rights
    // string.
    TheOperator->Clear();
    TheOperator->LoginId = QStringLiteral("clerk");
    TheOperator->Rights = QStringLiteral(",10,,10004,");
    w.Grid()->ActionBatchUpdate->trigger();
    QCOMPARE(m_prompter->texts(),
        QStringList{QStringLiteral("\r\n对不起,您没有该功能的操作权限,请与管理员联系(9).\t")});
    // No dialog reached the runner, so the right is checked before the batch dialog opens.
    QCOMPARE(m_script.runs, 0);
}

void tst_GridCommands::vacationBatchUsesTheModuleChecks()
{
    // Two vacations share one type and the third has another, so selecting by type picks ids 1 and
    // 2.
    addVacation(1, 1, QStringLiteral("事假"));
    addVacation(2, 2, QStringLiteral("事假"));
    addVacation(3, 3, QStringLiteral("病假"));
    TVacationListFrm list;
    TqmGridcx &grid = *list.Grid1;
    selectRows(grid, QStringLiteral("Typ"), {QStringLiteral("事假")});
    QCOMPARE(grid.SelectedRows().size(), 2);

    // The edit window's check refuses an empty type: nothing is stored.
    m_script.caption = QStringLiteral("休假类型");
    // An empty value for the vacation type.
    m_script.value = QString();
    grid.ActionBatchUpdate->trigger();
    // The first message is the edit window's own check; the last is the summary saying everything
    // was undone.
    QCOMPARE(m_prompter->texts().first(), QStringLiteral("\r休假类别必须填写\t"));
    QVERIFY(m_prompter->lastText().contains(QStringLiteral("没有保存成功, 所有修改均已撤消.")));
    QCOMPARE(column(QStringLiteral("select Typ from vacation order by Id")),
        (QStringList{"事假", "事假", "病假"}));

    // With a value it goes through the module's save, approver and dates alike.
    m_prompter->clear();
    m_script.caption = QStringLiteral("批准人");
    m_script.value = QStringLiteral("周经理");
    grid.ActionBatchUpdate->trigger();
    // Only the two selected rows get the approver; id 3's approver stays unset and reads back
    // empty.
    QCOMPARE(column(QStringLiteral("select Sanctionman from vacation order by Id")),
        (QStringList{"周经理", "周经理", ""}));
    // Name and day-count columns are not offered for batch change.
    QVERIFY(!m_script.offered.contains(QStringLiteral("姓名")));
    QVERIFY(!m_script.offered.contains(QStringLiteral("休假天数")));

    // Without the module's save right nothing is asked.
    TheOperator->Clear();
    TheOperator->LoginId = QStringLiteral("clerk");
    m_prompter->clear();
    // The run count before the trigger; it must not grow, so the dialog never opened.
    const int runs = m_script.runs;
    grid.ActionBatchUpdate->trigger();
    QCOMPARE(m_prompter->texts(),
        QStringList{QStringLiteral("\r\n对不起,您没有该功能的操作权限,请与管理员联系(25).\t")});
    QCOMPARE(m_script.runs, runs);
}

QTEST_MAIN(tst_GridCommands)
#include "tst_gridcommands.moc"
