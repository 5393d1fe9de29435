/*
 * Each test builds database rows with helpers such as addStaff, addContract and setBirthday,
 * builds the window through window(), and reads the outcome from the window's employee dataset
 * through listed, listedInOrder and moveTo, from tree nodes found by caption through node and
 * childCaptions, and from the ScriptedPrompter. Dialogs the window opens are answered by
 * SetModalRunner lambdas; program starts, URLs and help topics go to observers the test installs.
 * init makes a temporary configuration folder, the engine fixture, the project objects and
 * departments and logs in as "sa"; cleanup removes every hook and global in reverse order, so a
 * test may leave a runner set.
 */
#include "CertificateOptionU.h"
#include "CertificateSet.h"
#include "Configer.h"
#include "ContractOptionU.h"
#include "ContractSet.h"
#include "DepartmentSet.h"
#include "DisbackEdit.h"
#include "EmpFind.h"
#include "EmpLabelOptionU.h"
#include "EmpOptionLabel.h"
#include "EmployeeSet.h"
#include "EmployeeWhere.h"
#include "EmponEdit.h"
#include "Error.h"
#include "GridExport.h"
#include "HelpBrowser.h"
#include "Importers.h"
#include "Login.h"
#include "MainActions.h"
#include "Operator.h"
#include "OptionEditor.h"
#include "OrgChartFrm.h"
#include "PickList.h"
#include "PickListCombo.h"
#include "PostmoveList.h"
#include "Reporter.h"
#include "Retirement.h"
#include "RewardEdit.h"
#include "RewardList.h"
#include "SchemaUpgrade.h"
#include "Sort.h"
#include "Statistician.h"
#include "TestEdit.h"
#include "TestList.h"
#include "TestSupport.h"
#include "Tips.h"
#include "TrainList.h"
#include "UI.h"
#include "VacationList.h"
#include "a.h"
#include "main1.h"
#include "qmDBCtrls.h"
#include "qmProj.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrlQuery>
#include <QtTest>
#include <memory>
#include <xlsxwriter.h>

// The main window over a real database on each engine: its tree, list,
// searches, reminders, enabling rules, delete and re-login.
class tst_MainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { addEngineRows(); }
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void treeShowsTheGroupsSwitchedOn_data();
    void treeShowsTheGroupsSwitchedOn();
    void groupNodesAreTheDepartmentsAndTheNonBlankLines();
    void optionsDialogSwitchesGroupsAndStoresThem();
    void viewMenuSwitchesGroupsWithoutStoringThem();

    void contractReminder_data();
    void contractReminder();
    void remindersCountAgainWhenContractsOrCertificatesChange();
    void upgradeByHandReportsWhatItDid();
    void theOtherRemindersCountTheirEmployees();
    void retirementReminderCountsThoseOnDuty();

    void choosingANodeListsItsEmployees_data();
    void choosingANodeListsItsEmployees();
    void quickSearch_data();
    void quickSearch();
    void advancedSearchShowsItsResult();

    void actionsFollowTheCurrentRow();
    void dismissalFromTheListFollowsInTheRow();
    void profileWindowsOpenOnTheRowAndSaveIntoIt();
    void actionsWithoutTheirWindowStayDisabled();
    void printOpensTheRosterTemplates();
    void countRowListsItsPeople();
    void orgChartBoxListsTheCountedPeople();
    void deleteTakesEverythingAttached_data();
    void deleteTakesEverythingAttached();
    void refreshKeepsTheCurrentEmployee();
    void importFromTheMenuAddsToTheList();
    void listOpensOnTheCommonColumnsUntilALayoutIsSaved();
    void gridCommandsServeTheList();

    void listWaitsForTheLoginAndFollowsTheOperator();
    void postMoveAndVacationStartFromTheCurrentEmployee();
    void rewardAndAssessmentStoreForTheCurrentEmployeeAndClose();
    void trainingStartsFromTheCurrentEmployee();
    void quittingAsksAboutUnsavedEditsEverywhere();
    void labelAndListChangesReachTheOpenWindow();
    void optionEditorAndTipsOpenFromTheMenus();
    void dismissedRowsAreColoured_data();
    void dismissedRowsAreColoured();

    void toolsOfferOnlyInstalledPrograms();
    void vendorLinksAppearOnlyWhenConfigured();
    void controlsCarryTheirNames();
    void helpOpensTheWindowsPages();

private:
    // One employee as addPerson writes it: the employee record and its join record.
    struct Person
    {
        int id;
        QString name;
        QString code;
        QString dept;
        QString duty;
        QString diploma;
    };
    // Midnight of a date. The existing reminder comments rely on this: a contract ending today has
    // already ended by now.
    static QDateTime day(const QDate &date) { return QDateTime(date, QTime(0, 0)); }
    static QDate today() { return QDate::currentDate(); }
    void exec(const QString &sql, const TDBParameters &params = {});
    int count(const QString &sql);
    void addDepartment(const QString &code, const QString &name);
    void addPerson(const Person &p);
    // The dismissal row takes the employee's id as its own id, and the employee's JoutId points to
    // it, so each employee can have one dismissal made here.
    void dismiss(int id, const QDate &date);
    // A null tested date means the probation has not been assessed; the probation node lists only
    // those.
    void addTrial(int id, const QDate &from, const QDate &to, const QVariant &tested = QVariant());
    // Every contract starts on 2020-01-01 and ends at midnight of end.
    void addContract(int contractId, int empId, const QDate &end);
    void setBirthday(int id, const QDate &date);
    // Four departments and six people: four on duty, one dismissed yesterday,
    // one dismissed today (still on duty today), one leaving tomorrow.
    void addStaff();
    // Writes every key from 17 to 24, so keys absent from keysOn are turned off rather than left
    // as they were.
    void setSwitches(const QList<int> &keysOn);
    // With loggedIn false the window is built without OperatorChanged, as before any login.
    std::unique_ptr<Tmain1Frm> window(bool loggedIn = true);

    // Walks the tree one caption per level from the top. It returns null at the first level with
    // no match and takes the first match when captions repeat.
    static QTreeWidgetItem *node(Tmain1Frm &w, const QStringList &path);
    // A null node gives an empty list, so callers can pass node()'s result without checking it.
    static QStringList childCaptions(const QTreeWidgetItem *node);
    // Sorted, so the comparison does not depend on the list's row order.
    static QStringList listed(Tmain1Frm &w);
    // Grid order kept; returns an empty list while the dataset is closed.
    static QStringList listedInOrder(Tmain1Frm &w);
    // Moves the list's current row to the first row with that name; false if none.
    static bool moveTo(Tmain1Frm &w, const QString &name);
    // The runner answers only the login dialog, and is cleared again right after, so later dialogs
    // are not answered with these credentials.
    void loginAs(Tmain1Frm &w, const QString &loginId, const QString &password);

    std::unique_ptr<EngineFixture> m_fixture;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<QTemporaryDir> m_config;
};

void tst_MainWindow::initTestCase()
{
    // Fewer hashing rounds make the logins and AddOperator calls in this run quicker; 0 is set
    // back when the run ends.
    PasswordHash::SetIterations(1000);
}

void tst_MainWindow::cleanupTestCase()
{
    PasswordHash::SetIterations(0);
}

void tst_MainWindow::init()
{
    // The login writes the last login name beside the executable unless told otherwise.
    m_config = std::make_unique<QTemporaryDir>();
    TConfiger::SetDefaultFolder(m_config->path());
    QM_INIT_ENGINE(m_fixture);
    CreateProjectObjects();
    LoadStartupData();
    CreateDepartments();
    m_prompter = std::make_unique<ScriptedPrompter>();
    TheOperator->Load(QStringLiteral("sa"));
    TheOperatorRight = ROperatorRight{QStringLiteral("sa"), RDeptRit()};
}

void tst_MainWindow::cleanup()
{
    // Every hook a test may install is removed, together with the field labels one test changes,
    // before the globals are freed.
    SetModalRunner(nullptr);
    SetProgramStarter(nullptr);
    SetUrlOpener(nullptr);
    m_prompter.reset();
    FieldLabels = TFieldLabels();
    TheOperator->Clear();
    TheOperatorRight = ROperatorRight();
    FreeDepartments();
    FreeProjectObjects();
    installGlobals(nullptr);
    m_fixture.reset();
    TConfiger::SetDefaultFolder(QString());
    m_config.reset();
}

void tst_MainWindow::exec(const QString &sql, const TDBParameters &params)
{
    TheDatabase->Execute(sql, params);
}

int tst_MainWindow::count(const QString &sql)
{
    TDataSet set;
    TheDatabase->Fill(set, sql);
    // The first field of the first row, used for count(*) queries.
    return set.Fields(0)->AsInteger();
}

void tst_MainWindow::addDepartment(const QString &code, const QString &name)
{
    exec(QStringLiteral("insert into department(Code, Name) values (:Code, :Name)"),
        {MakeParameter(QStringLiteral("Code"), code), MakeParameter(QStringLiteral("Name"), name)});
}

void tst_MainWindow::addPerson(const Person &p)
{
    exec(QStringLiteral(
             "insert into employee(Id, Name, Sex, Diploma) values (:Id, :Name, '男', :Diploma)"),
        {MakeParameter(QStringLiteral("Id"), p.id), MakeParameter(QStringLiteral("Name"), p.name),
            MakeParameter(QStringLiteral("Diploma"), p.diploma)});
    exec(QStringLiteral("insert into empjoin(EmpId, Code, DutyDeptId, DutyName, JoinDate) "
                        "values (:EmpId, :Code, :Dept, :Duty, :JoinDate)"),
        {MakeParameter(QStringLiteral("EmpId"), p.id),
            MakeParameter(QStringLiteral("Code"), p.code),
            MakeParameter(QStringLiteral("Dept"), p.dept),
            MakeParameter(QStringLiteral("Duty"), p.duty),
            MakeParameter(QStringLiteral("JoinDate"), day(QDate(2015, 3, 1)))});
}

void tst_MainWindow::dismiss(int id, const QDate &date)
{
    exec(QStringLiteral("insert into empjout(Id, EmpId, Disdate, Distype) values (:Id, :EmpId, "
                        ":Disdate, '辞职')"),
        {MakeParameter(QStringLiteral("Id"), id), MakeParameter(QStringLiteral("EmpId"), id),
            MakeParameter(QStringLiteral("Disdate"), day(date))});
    exec(QStringLiteral("update employee set JoutId=:Id where Id=:Id"),
        {MakeParameter(QStringLiteral("Id"), id)});
}

void tst_MainWindow::addTrial(int id, const QDate &from, const QDate &to, const QVariant &tested)
{
    exec(QStringLiteral("insert into emptrials(EmpId, TryJob, TryDate1, TryDate2, TestDate) "
                        "values (:EmpId, '文员', :TryDate1, :TryDate2, :TestDate)"),
        {MakeParameter(QStringLiteral("EmpId"), id),
            MakeParameter(QStringLiteral("TryDate1"), day(from)),
            MakeParameter(QStringLiteral("TryDate2"), day(to)),
            MakeParameter(QStringLiteral("TestDate"), tested)});
}

void tst_MainWindow::addContract(int contractId, int empId, const QDate &end)
{
    exec(
        QStringLiteral("insert into contracts(ContractId, EmpId, ContractNo, Validate, Invalidate) "
                       "values (:Id, :EmpId, 'HT', :Validate, :Invalidate)"),
        {MakeParameter(QStringLiteral("Id"), contractId),
            MakeParameter(QStringLiteral("EmpId"), empId),
            MakeParameter(QStringLiteral("Validate"), day(QDate(2020, 1, 1))),
            MakeParameter(QStringLiteral("Invalidate"), day(end))});
}

void tst_MainWindow::setBirthday(int id, const QDate &date)
{
    exec(QStringLiteral("update employee set Birthday=:Birthday where Id=:Id"),
        {MakeParameter(QStringLiteral("Birthday"), day(date)),
            MakeParameter(QStringLiteral("Id"), id)});
}

// The department codes make a tree by prefix: "0101" and "0102" sit under "01", and "02" is a
// second top-level department.
void tst_MainWindow::addStaff()
{
    addDepartment(QStringLiteral("01"), QStringLiteral("总部"));
    addDepartment(QStringLiteral("0101"), QStringLiteral("销售部"));
    addDepartment(QStringLiteral("0102"), QStringLiteral("财务部"));
    addDepartment(QStringLiteral("02"), QStringLiteral("分厂"));
    addPerson({1, QStringLiteral("张三"), QStringLiteral("A001"), QStringLiteral("0101"),
        QStringLiteral("经理"), QStringLiteral("本科")});
    addPerson({2, QStringLiteral("李四"), QStringLiteral("A002"), QStringLiteral("0102"),
        QStringLiteral("文员"), QStringLiteral("大专")});
    addPerson({3, QStringLiteral("王五"), QStringLiteral("A003"), QStringLiteral("02"),
        QStringLiteral("经理"), QStringLiteral("本科")});
    addPerson({4, QStringLiteral("赵六"), QStringLiteral("A004"), QStringLiteral("0101"),
        QStringLiteral("经理"), QStringLiteral("本科")});
    addPerson({5, QStringLiteral("钱七"), QStringLiteral("A005"), QStringLiteral("02"),
        QStringLiteral("文员"), QStringLiteral("大专")});
    addPerson({6, QStringLiteral("孙八"), QStringLiteral("A006"), QStringLiteral("01"),
        QStringLiteral("文员"), QStringLiteral("大专")});
    // Employee 4 left yesterday, 5 leaves today and 6 tomorrow. The tests expect 5 and 6 still to
    // count as on duty and 4 to be dismissed.
    dismiss(4, today().addDays(-1));
    dismiss(5, today());
    dismiss(6, today().addDays(1));
    // Reloaded so the department tree and names include the four just inserted.
    TheDepartments->Load();
}

void tst_MainWindow::setSwitches(const QList<int> &keysOn)
{
    // Keys 17 to 24 are the group switches; GroupActions are compared against each group's
    // SettingsKey in the tree test.
    for (int key = 17; key <= 24; ++key)
        TheSettings->SetBool(key, keysOn.contains(key));
}

std::unique_ptr<Tmain1Frm> tst_MainWindow::window(bool loggedIn)
{
    auto w = std::make_unique<Tmain1Frm>();
    if (loggedIn)
        w->OperatorChanged();
    return w;
}

QTreeWidgetItem *tst_MainWindow::node(Tmain1Frm &w, const QStringList &path)
{
    QTreeWidgetItem *found = nullptr;
    for (const QString &caption : path) {
        // At the top level the candidates are the tree's top items, below that the children of the
        // node found so far.
        const int count = found ? found->childCount() : w.TreeView1->topLevelItemCount();
        QTreeWidgetItem *next = nullptr;
        for (int i = 0; i < count && !next; ++i) {
            QTreeWidgetItem *candidate = found ? found->child(i) : w.TreeView1->topLevelItem(i);
            if (candidate->text(0) == caption)
                next = candidate;
        }
        if (!next)
            return nullptr;
        found = next;
    }
    return found;
}

QStringList tst_MainWindow::childCaptions(const QTreeWidgetItem *node)
{
    QStringList captions;
    for (int i = 0; node && i < node->childCount(); ++i)
        captions << node->child(i)->text(0);
    return captions;
}

QStringList tst_MainWindow::listedInOrder(Tmain1Frm &w)
{
    const TDataSet *rows = w.EmployeeSet()->Query();
    QStringList names;
    if (!rows->Active())
        return names;
    const int name = rows->FieldByName(QStringLiteral("Name"))->Index();
    for (int row = 0; row < rows->RecordCount(); ++row)
        names << rows->ValueAt(row, name).toString();
    return names;
}

QStringList tst_MainWindow::listed(Tmain1Frm &w)
{
    QStringList names = listedInOrder(w);
    names.sort();
    return names;
}

bool tst_MainWindow::moveTo(Tmain1Frm &w, const QString &name)
{
    return w.EmployeeSet()->Query()->Locate(QStringLiteral("Name"), name);
}

void tst_MainWindow::loginAs(Tmain1Frm &w, const QString &loginId, const QString &password)
{
    SetModalRunner([loginId, password](QDialog &dialog) {
        auto *login = qobject_cast<TLoginFrm *>(&dialog);
        if (!login)
            return int(QDialog::Rejected);
        login->edtLoginId1->setCurrentText(loginId);
        login->edtPassword1->setText(password);
        login->OkBtn1->click();
        return dialog.result();
    });
    w.ReloginAction1->trigger();
    SetModalRunner(nullptr);
}

// ---------------------------------------------------------------- the tree

void tst_MainWindow::treeShowsTheGroupsSwitchedOn_data()
{
    // Each row lists the keys switched on and the group nodes expected under the on-duty node. The
    // third row shows that the order follows the groups, not keysOn: keys 20 and 18 still give
    // title before education.
    QTest::addColumn<QList<int>>("keysOn");
    QTest::addColumn<QStringList>("groups");
    QTest::newRow("none") << QList<int>{} << QStringList{};
    QTest::newRow("department, post, education")
        << QList<int>{17, 19, 20} << QStringList{"所在部门", "岗位", "学历"};
    QTest::newRow("title and education keep the group order")
        << QList<int>{20, 18} << QStringList{"职称", "学历"};
    QTest::newRow("all eight") << QList<int>{17, 18, 19, 20, 21, 22, 23, 24}
                               << QStringList{"所在部门", "岗位", "职称", "学历", "婚姻", "政貌",
                                      "聘用来源", "用工形式"};
}

void tst_MainWindow::treeShowsTheGroupsSwitchedOn()
{
    QFETCH(QList<int>, keysOn);
    QFETCH(QStringList, groups);
    addStaff();
    // Switches are written before the window is built, which reads them then.
    setSwitches(keysOn);
    auto w = window();

    QStringList top;
    for (int i = 0; i < w->TreeView1->topLevelItemCount(); ++i)
        top << w->TreeView1->topLevelItem(i)->text(0).section(QLatin1Char(' '), 0, 0);
    QCOMPARE(top,
        (QStringList{"在职人员", "离职人员", "试用人员", "本月离职", "本月试用到期", "本月生日",
            "30日内到期合同", "30日内到期证照", "6个月内退休"}));
    // Groups hang only under the on-duty node; the dismissed node has no children.
    QCOMPARE(childCaptions(w->StatusNode(0)), groups);
    QVERIFY(childCaptions(w->StatusNode(1)).isEmpty());
    // Each group action is checked exactly when its settings key was switched on.
    for (const TGroupInfo &info : Groups())
        QCOMPARE(w->GroupActions[static_cast<size_t>(info.Group)]->isChecked(),
            keysOn.contains(info.SettingsKey));

    // Whatever the groups, the list starts with the employees on duty.
    QCOMPARE(w->TreeView1->currentItem(), w->StatusNode(0));
    // Five people on duty: 5 and 6 count, 4, gone since yesterday, does not.
    QCOMPARE(listed(*w), (QStringList{"孙八", "张三", "李四", "王五", "钱七"}));
}

void tst_MainWindow::groupNodesAreTheDepartmentsAndTheNonBlankLines()
{
    addStaff();
    setSwitches({17, 19});
    // Pick list 2 feeds the post group. Of its four lines, one is empty and one holds only spaces;
    // the tree keeps just the two with text.
    ThePickLists->SetList(2, QStringLiteral("经理\r\n\r\n  \r\n文员\r\n"), true);
    auto w = window();
    QTreeWidgetItem *posts = node(*w, {"在职人员", "岗位"});
    QVERIFY(posts);
    QCOMPARE(childCaptions(posts), (QStringList{"经理", "文员"}));
    QTreeWidgetItem *depts = node(*w, {"在职人员", "所在部门"});
    // Only the two-character codes are top-level departments; "0101" and "0102" show as the
    // children of "01".
    QCOMPARE(childCaptions(depts), (QStringList{"总部", "分厂"}));
    QCOMPARE(childCaptions(node(*w, {"在职人员", "所在部门", "总部"})),
        (QStringList{"销售部", "财务部"}));
    // A department node carries its code as its value.
    QCOMPARE(
        TqmTreeView::NodeValue(node(*w, {"在职人员", "所在部门", "总部", "财务部"})).toString(),
        QStringLiteral("0102"));
}

void tst_MainWindow::optionsDialogSwitchesGroupsAndStoresThem()
{
    addStaff();
    setSwitches({17, 18, 19});
    auto w = window();
    QStringList captions;
    QVector<bool> ticks;
    // Records the options dialog's captions and ticks, then turns one group off and one on before
    // OK.
    SetModalRunner([&](QDialog &dialog) {
        auto *frm = qobject_cast<TEmpListOptionFrm *>(&dialog);
        if (!frm)
            return int(QDialog::Rejected);
        for (int i = 0; i < frm->CheckListBox1->count(); ++i)
            captions << frm->CheckListBox1->item(i)->text();
        ticks = frm->Shown();
        // Index 1 is the post group and index 4 the marital group, so keys 19 and 21 change; key
        // 18, the title group, stays on.
        frm->SetShown(1, false);
        frm->SetShown(4, true);
        frm->OkBtn1->click();
        return dialog.result();
    });
    w->OptionAction1->trigger();
    QCOMPARE(captions,
        (QStringList{"所在部门", "岗位", "职称", "学历", "婚姻", "政貌", "聘用来源", "用工形式"}));
    QCOMPARE(ticks, (QVector<bool>{true, true, true, false, false, false, false, false}));
    // Exactly the post group went; the title group stayed where it was.
    QCOMPARE(childCaptions(w->StatusNode(0)), (QStringList{"所在部门", "职称", "婚姻"}));
    // The tree is rebuilt, and no node is current afterwards.
    QVERIFY(!w->TreeView1->currentItem());

    // A fresh TKeyValue2 reads the stored settings, so the dialog's changes were saved.
    TKeyValue2 stored;
    QCOMPARE(stored.GetBool(17), true);
    QCOMPARE(stored.GetBool(18), true);
    QCOMPARE(stored.GetBool(19), false);
    QCOMPARE(stored.GetBool(21), true);

    // Cancelled, the dialog changes nothing.
    SetModalRunner([](QDialog &dialog) {
        if (auto *frm = qobject_cast<TEmpListOptionFrm *>(&dialog))
            frm->SetShown(0, false);
        // The dialog is changed and then rejected; neither the tree nor key 17 may change.
        return int(QDialog::Rejected);
    });
    w->OptionAction1->trigger();
    QCOMPARE(childCaptions(w->StatusNode(0)), (QStringList{"所在部门", "职称", "婚姻"}));
    QCOMPARE(TKeyValue2().GetBool(17), true);
}

void tst_MainWindow::viewMenuSwitchesGroupsWithoutStoringThem()
{
    addStaff();
    setSwitches({17, 18});
    auto w = window();
    // The view menu toggles the title group off and the education group on for this window only.
    w->GroupActions[static_cast<size_t>(TGroup::Jobtitle)]->trigger();
    w->GroupActions[static_cast<size_t>(TGroup::Diploma)]->trigger();
    QCOMPARE(childCaptions(w->StatusNode(0)), (QStringList{"所在部门", "学历"}));
    TKeyValue2 stored;
    // The stored switches are untouched: 18 still on, 20 still off.
    QCOMPARE(stored.GetBool(18), true);
    QCOMPARE(stored.GetBool(20), false);
    // No question or message is shown for a view change.
    QVERIFY(m_prompter->shown().isEmpty());
}

// ---------------------------------------------------------------- reminders

void tst_MainWindow::contractReminder_data()
{
    // Worked rows: with a 30-day window, contracts ending in 0, 1, 30 and 31 days give 2, the ones
    // ending in 1 and 30 days. With 0 days none count. With 10 days, only the one ending in 3 days
    // counts. Every contract belongs to employee 1, so the list shows one name or none.
    QTest::addColumn<int>("days");
    QTest::addColumn<QList<int>>("endsInDays");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("holders");
    // Contracts end at the start of their day, "now" has a time of day: one
    // ending today has already expired.
    QTest::newRow("30 days: today, +1, +30, +31")
        << 30 << QList<int>{0, 1, 30, 31} << QStringLiteral("30日内到期合同 2 份")
        << QStringList{"张三"};
    QTest::newRow("no window") << 0 << QList<int>{0, 1} << QStringLiteral("0日内到期合同 0 份")
                               << QStringList{};
    QTest::newRow("expired ones never count")
        << 10 << QList<int>{-40, -1, 3} << QStringLiteral("10日内到期合同 1 份")
        << QStringList{"张三"};
}

void tst_MainWindow::contractReminder()
{
    QFETCH(int, days);
    QFETCH(QList<int>, endsInDays);
    QFETCH(QString, caption);
    QFETCH(QStringList, holders);
    addStaff();
    // Key 122 holds the contract window in days; its value is what the reminder caption shows as
    // its day count.
    TheSettings->SetInt(122, days);
    int id = 0;
    for (int offset : endsInDays)
        addContract(++id, 1, today().addDays(offset));
    auto w = window();
    QTreeWidgetItem *reminder = w->ReminderNode(TReminder::Contract);
    QCOMPARE(reminder->text(0), caption);
    // Choosing the reminder node lists the holders and puts the caption in lblNode1.
    w->TreeView1->ChooseNode(reminder);
    QCOMPARE(listed(*w), holders);
    QCOMPARE(w->lblNode1->text(), caption);
}

void tst_MainWindow::remindersCountAgainWhenContractsOrCertificatesChange()
{
    addStaff();
    TheSettings->SetInt(122, 30);
    TheSettings->SetInt(123, 30);
    auto w = window();
    auto caption = [&w](TReminder reminder) {
        return w->ReminderNode(reminder)->text(0);
    };
    QCOMPARE(caption(TReminder::Contract), QStringLiteral("30日内到期合同 0 份"));

    // Counted once the saving action is over, not inside its transaction.
    RContract contract;
    // Stored through the contract module rather than by SQL, so the window can only learn of it
    // from the module.
    contract.EmpId = 1;
    contract.ContractType = QStringLiteral("固定期限");
    contract.Invalidate = today().addDays(5).startOfDay();
    QVERIFY(ContractModule().StoreRecord(contract));
    // The recount happens after the store returns, so the check retries until the caption changes.
    QTRY_COMPARE(caption(TReminder::Contract), QStringLiteral("30日内到期合同 1 份"));
    RCertificate certificate;
    certificate.EmpId = 2;
    certificate.CertName = QStringLiteral("电工证");
    certificate.ValidateTo = today().addDays(5).startOfDay();
    QVERIFY(CertificateModule().StoreRecord(certificate));
    // Certificates count people where contracts count contracts.
    QTRY_COMPARE(caption(TReminder::Certificate), QStringLiteral("30日内到期证照 1 人"));
    // Deleting the contract through the module brings the count back to 0.
    QVERIFY(ContractModule().DeleteRecordById(contract.ContractId));
    QTRY_COMPARE(caption(TReminder::Contract), QStringLiteral("30日内到期合同 0 份"));
}

void tst_MainWindow::upgradeByHandReportsWhatItDid()
{
    auto w = window();
    // The database is already at the latest version, so the upgrade reports that nothing was done.
    w->UpgradeAction1->trigger();
    QCOMPARE(m_prompter->lastText(),
        QStringLiteral("\r\n数据库的结构已是最新的(版本 %1), 不需要升级.\t")
            .arg(Schema::LatestVersion()));

    // Removing the stored version makes the database read as version 0.
    exec(QStringLiteral("delete from keyvalue where KeyId=%1").arg(Schema::VersionKey));
    w->UpgradeAction1->trigger();
    QVERIFY2(m_prompter->lastText().contains(
                 QStringLiteral("从版本 0 升级到了版本 %1").arg(Schema::LatestVersion())),
        qPrintable(m_prompter->lastText()));
    // The report names the steps it ran, the first step's description included.
    QVERIFY(m_prompter->lastText().contains(Schema::UpgradeSteps().first().Description));
    // The settings see the version the upgrade wrote.
    QCOMPARE(TheSettings->GetInt(Schema::VersionKey), Schema::LatestVersion());
}

void tst_MainWindow::theOtherRemindersCountTheirEmployees()
{
    addStaff();
    const QDate first(today().year(), today().month(), 1);
    // Two birthdays this month, one next month.
    setBirthday(1, QDate(1990, today().month(), 15));
    // Employees 1 and 2 have birthdays this month.
    setBirthday(2, QDate(1985, today().month(), 1));
    // Adding the month number modulo 12 to January gives next month: in May it gives June, and in
    // December 0 months keeps January.
    setBirthday(3, QDate(1980, 1, 1).addMonths(today().month() % 12));
    // Dismissed this month: 钱七 (today) and, unless today is the 1st, 赵六
    // (yesterday); 孙八 leaves tomorrow, which may be next month.
    int dismissedThisMonth = 0;
    // Counts how many of yesterday, today and tomorrow fall in the current month, which is how
    // many of employees 4, 5 and 6 left this month.
    for (const QDate &date : {today().addDays(-1), today(), today().addDays(1)})
        dismissedThisMonth += date.month() == today().month() ? 1 : 0;
    // Probation: 李四's ends this month, 王五's next month.
    addTrial(2, first.addMonths(-2), first.addDays(20 % first.daysInMonth()));
    // 20 % daysInMonth is 20 in every month, so employee 2's probation ends on the 21st of this
    // month; employee 3's ends on the first of next month.
    addTrial(3, first.addMonths(-1), first.addMonths(1));
    // Certificates within 15 days: two of 张三's count once, 李四's is too far.
    TheSettings->SetInt(123, 15);
    // Key 123 holds the certificate window in days. Certificates ending in 3 and 10 days are
    // employee 1's and count as one person; the one ending in 16 days is outside.
    auto cert = [this](int id, int empId, int inDays) {
        exec(QStringLiteral("insert into certificates(Id, EmpId, CertName, ValidateTo) values "
                            "(:Id, :EmpId, '电工证', :To)"),
            {MakeParameter(QStringLiteral("Id"), id), MakeParameter(QStringLiteral("EmpId"), empId),
                MakeParameter(QStringLiteral("To"), day(today().addDays(inDays)))});
    };
    cert(1, 1, 3);
    cert(2, 1, 10);
    cert(3, 2, 16);

    auto w = window();
    QCOMPARE(w->ReminderNode(TReminder::DismissedThisMonth)->text(0),
        QStringLiteral("本月离职 %1 人").arg(dismissedThisMonth));
    QCOMPARE(
        w->ReminderNode(TReminder::ProbationEnds)->text(0), QStringLiteral("本月试用到期 1 人"));
    QCOMPARE(w->ReminderNode(TReminder::Birthday)->text(0), QStringLiteral("本月生日 2 人"));
    QCOMPARE(
        w->ReminderNode(TReminder::Certificate)->text(0), QStringLiteral("15日内到期证照 1 人"));

    // Each reminder lists whom it counted.
    w->TreeView1->ChooseNode(w->ReminderNode(TReminder::Birthday));
    QCOMPARE(listed(*w), (QStringList{"张三", "李四"}));
    w->TreeView1->ChooseNode(w->ReminderNode(TReminder::ProbationEnds));
    QCOMPARE(listed(*w), QStringList{"李四"});
    w->TreeView1->ChooseNode(w->ReminderNode(TReminder::Certificate));
    QCOMPARE(listed(*w), QStringList{"张三"});
    w->TreeView1->ChooseNode(w->ReminderNode(TReminder::DismissedThisMonth));
    // The dismissed-this-month list has as many people as the caption counts.
    QCOMPARE(listed(*w).size(), dismissedThisMonth);
}

void tst_MainWindow::retirementReminderCountsThoseOnDuty()
{
    addStaff();
    // The operator "li" is limited to department "01" and the departments below it.
    TOperatorSet().AddOperator(
        QStringLiteral("li"), QStringLiteral("pw"), QStringLiteral(",10,"), {}, {}, {});
    exec(QStringLiteral("update operator set XRights=:X where LoginId='li'"),
        {MakeParameter(QStringLiteral("X"), QStringLiteral("EmpViewAllDept=0\r\nEmpViewDept=01"))});
    // The first and last birthdays of men retiring between today and six months from now.
    const TBirthdayRange soon
        = BirthdaysRetiringBetween(TRetireBase::Man60, today(), today().addMonths(6));
    // Retiring within six months: 张三 (01), 王五 (02), 孙八 (01, leaves
    // tomorrow) and 赵六, who has left. 李四 retires a day too late.
    for (int id : {1, 3, 4})
        setBirthday(id, soon.First);
    // Employee 6 sits on the last birthday, inside the range; employee 2 one day later, just
    // outside.
    setBirthday(6, soon.Last);
    setBirthday(2, soon.Last.addDays(1));

    auto w = window();
    // Three: 1, 3 and 6. Employee 4 has left and employee 2 is outside the range.
    QCOMPARE(w->ReminderNode(TReminder::Retirement)->text(0), QStringLiteral("6个月内退休 3 人"));
    w->TreeView1->ChooseNode(w->ReminderNode(TReminder::Retirement));
    QCOMPARE(listed(*w), (QStringList{"孙八", "张三", "王五"}));

    // A longer lead time takes in 李四 once the options are saved.
    SetModalRunner([](QDialog &dialog) {
        // Sets a seven-month lead time in the option editor and saves it.
        auto *editor = qobject_cast<TOptionEditorFrm *>(&dialog);
        if (!editor)
            return int(QDialog::Rejected);
        editor->findChild<QSpinBox *>(QStringLiteral("edtMonths1"))->setValue(7);
        editor->Button1->click();
        return dialog.result();
    });
    w->OptionEditAction1->trigger();
    SetModalRunner(nullptr);
    // Seven months take in employee 2, so four are counted.
    QCOMPARE(w->ReminderNode(TReminder::Retirement)->text(0), QStringLiteral("7个月内退休 4 人"));

    // Logged in as "li", employee 3 in department "02" is out of sight: 1, 2 and 6 remain.
    loginAs(*w, QStringLiteral("li"), QStringLiteral("pw"));
    QCOMPARE(w->ReminderNode(TReminder::Retirement)->text(0), QStringLiteral("7个月内退休 3 人"));
}

// ---------------------------------------------------------------- the list

void tst_MainWindow::choosingANodeListsItsEmployees_data()
{
    // Each row names a tree path and the people its node must list. A department includes the
    // departments below it, and the on-duty node keeps those leaving today or later.
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("on duty, also those leaving today or later")
        << QStringList{"在职人员"} << QStringList{"孙八", "张三", "李四", "王五", "钱七"};
    QTest::newRow("dismissed") << QStringList{"离职人员"} << QStringList{"赵六"};
    QTest::newRow("on probation, not yet assessed")
        << QStringList{"试用人员"} << QStringList{"李四"};
    QTest::newRow("a department with the ones below")
        << QStringList{"在职人员", "所在部门", "总部"} << QStringList{"孙八", "张三", "李四"};
    QTest::newRow("a department without the dismissed")
        << QStringList{"在职人员", "所在部门", "总部", "销售部"} << QStringList{"张三"};
    QTest::newRow("a post") << QStringList{"在职人员", "岗位", "经理"}
                            << QStringList{"张三", "王五"};
    QTest::newRow("an education level")
        << QStringList{"在职人员", "学历", "大专"} << QStringList{"孙八", "李四", "钱七"};
}

void tst_MainWindow::choosingANodeListsItsEmployees()
{
    QFETCH(QStringList, path);
    QFETCH(QStringList, names);
    addStaff();
    // Employee 2 is on probation now and not yet assessed. Employee 3's probation ended yesterday
    // and was assessed, so only employee 2 shows as on probation.
    addTrial(2, today().addDays(-30), today().addDays(30));
    addTrial(3, today().addDays(-90), today().addDays(-1), day(today().addDays(-1)));
    setSwitches({17, 19, 20});
    // The post group's nodes come from pick list 2.
    ThePickLists->SetList(2, QStringLiteral("经理\r\n文员"), true);
    auto w = window();
    QTreeWidgetItem *chosen = node(*w, path);
    QVERIFY(chosen);
    w->TreeView1->ChooseNode(chosen);
    QCOMPARE(listed(*w), names);
    // The tree's text is the chosen node's caption, and the record label reads "1 / n" with the
    // first row current.
    QCOMPARE(w->TreeView1->Text(), path.last());
    QCOMPARE(w->lblRec1->text(), QStringLiteral("1 / %1").arg(names.size()));
    QVERIFY(m_prompter->shown().isEmpty());
}

void tst_MainWindow::quickSearch_data()
{
    // "A00" matches every archive number, the dismissed employee included. The quote row checks
    // that an apostrophe is searched for like any other character and raises no message.
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("archive number, on duty or not")
        << QStringLiteral("A00") << QStringList{"孙八", "张三", "李四", "王五", "赵六", "钱七"};
    QTest::newRow("one archive number") << QStringLiteral("A004") << QStringList{"赵六"};
    QTest::newRow("a name") << QStringLiteral("李四") << QStringList{"李四"};
    QTest::newRow("no match") << QStringLiteral("B9") << QStringList{};
    QTest::newRow("a quote is only a character") << QStringLiteral("O'Neil") << QStringList{};
}

void tst_MainWindow::quickSearch()
{
    QFETCH(QString, keyword);
    QFETCH(QStringList, names);
    addStaff();
    auto w = window();
    w->Edit1->setText(keyword);
    w->Button1->click();
    QCOMPARE(listed(*w), names);
    // A quick search leaves no tree node current.
    QVERIFY(!w->TreeView1->currentItem());
    // An empty result shows "0 / 0"; otherwise the first row is current.
    QCOMPARE(w->lblRec1->text(),
        QStringLiteral("%1 / %2").arg(names.isEmpty() ? 0 : 1).arg(names.size()));
    QVERIFY(m_prompter->shown().isEmpty());

    // Enter in the keyword box searches as the button does.
    w->TreeView1->ChooseNode(w->StatusNode(1));
    // The dismissed node was chosen first, so the list must be replaced by the search result.
    QTest::keyClick(w->Edit1, Qt::Key_Return);
    QCOMPARE(listed(*w), names);
}

void tst_MainWindow::advancedSearchShowsItsResult()
{
    addStaff();
    auto w = window();
    int shown = 0;
    QString name = QStringLiteral("李四");
    // Counts the search dialogs, types the name and clicks Button5.
    SetModalRunner([&](QDialog &dialog) {
        auto *find = qobject_cast<TEmpFindFrm *>(&dialog);
        if (!find)
            return int(QDialog::Rejected);
        ++shown;
        find->edtName1->setText(name);
        find->Button5->click();
        // A search that found nothing keeps the form open: the user gives up.
        return find->result() == QDialog::Accepted ? find->result() : int(QDialog::Rejected);
    });
    w->Button2->click();
    QCOMPARE(shown, 1);
    QCOMPARE(listed(*w), QStringList{"李四"});
    QVERIFY(!w->TreeView1->currentItem());
    QVERIFY(m_prompter->shown().isEmpty());

    name = QStringLiteral("无此人");
    w->Button2->click();
    // A search that finds nothing ends with this message and an empty list.
    QCOMPARE(m_prompter->texts(), QStringList{"\r\n没有找到相关记录.\t\t"});
    QVERIFY(listed(*w).isEmpty());
}

void tst_MainWindow::actionsFollowTheCurrentRow()
{
    addStaff();
    auto w = window();
    // No-op handlers make these two actions depend only on the current row, since an action
    // without a handler stays disabled.
    w->SetActionHandler(w->JoutAction1, [] {});
    w->SetActionHandler(w->OpenAction1, [] {});
    const QList<QAction *> rowActions{w->OpenAction1, w->DeleteAction1};

    QVERIFY(moveTo(*w, QStringLiteral("张三")));
    for (QAction *action : rowActions)
        QVERIFY2(action->isEnabled(), qPrintable(action->objectName()));
    QVERIFY(w->JoutAction1->isEnabled());

    // Leaving tomorrow: a dismissal exists, so there is nothing to dismiss.
    QVERIFY(moveTo(*w, QStringLiteral("孙八")));
    // Employee 6 already has a dismissal, dated tomorrow.
    QVERIFY(!w->JoutAction1->isEnabled());
    QVERIFY(w->DeleteAction1->isEnabled());
    // RecNo is 1-based; the label shows it over the five rows.
    const int row = w->EmployeeSet()->Query()->RecNo();
    QCOMPARE(w->lblRec1->text(), QStringLiteral("%1 / 5").arg(row));

    // In the dismissed list there is nothing to dismiss, but a row can still be opened.
    w->TreeView1->ChooseNode(w->StatusNode(1));
    QVERIFY(!w->JoutAction1->isEnabled());
    QVERIFY(w->OpenAction1->isEnabled());

    // An empty list leaves nothing to act on.
    w->Edit1->setText(QStringLiteral("nobody"));
    w->Button1->click();
    // With no rows, opening, deleting and dismissing are all disabled.
    for (QAction *action : rowActions + QList<QAction *>{w->JoutAction1})
        QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));
    QCOMPARE(w->lblRec1->text(), QStringLiteral("0 / 0"));

    // Unbinding a handler disables its action again.
    w->TreeView1->ChooseNode(w->StatusNode(0));
    QVERIFY(w->OpenAction1->isEnabled());
    // Removing the handler disables the action although a row is current.
    w->SetActionHandler(w->OpenAction1, nullptr);
    QVERIFY(!w->OpenAction1->isEnabled());
}

void tst_MainWindow::dismissalFromTheListFollowsInTheRow()
{
    addStaff();
    auto w = window();
    QVERIFY(moveTo(*w, QStringLiteral("张三")));
    // Reads the second space-separated word of the caption, e.g. "本月离职 2 人" gives 2; a caption
    // without a count gives 0.
    const auto count = [&w] {
        return w->ReminderNode(TReminder::DismissedThisMonth)->text(0).split(u' ').value(1).toInt();
    };
    const int before = count();

    // Cancelled: nothing is stored.
    SetModalRunner([](QDialog &) { return int(QDialog::Rejected); });
    w->JoutAction1->trigger();
    // The no-op update reports how many dismissal rows exist for employee 1; 0 means the cancelled
    // dialog stored none.
    QCOMPARE(TheDatabase->ExecSQL(QStringLiteral("update empjout set Id=Id where EmpId=1")), 0);

    QString shownDept;
    SetModalRunner([&shownDept](QDialog &dialog) {
        // The cast is unchecked, so the only modal dialog this runner may receive is the dismissal
        // editor.
        auto &editor = static_cast<TDisbackEditFrm &>(dialog);
        shownDept = editor.edtDept1->text();
        editor.ComboBox1->setEditText(QStringLiteral("辞职"));
        editor.Button1->click();
        return dialog.result();
    });
    w->JoutAction1->trigger();
    // The editor showed employee 1's department name.
    QCOMPARE(shownDept, QStringLiteral("销售部"));
    QVERIFY(moveTo(*w, QStringLiteral("张三")));
    const TDataSet &row = *w->EmployeeSet()->Query();
    // The row shows today's dismissal date and type, dismissal is disabled for it, and the monthly
    // count grew by one.
    QCOMPARE(row.FieldByName(QStringLiteral("DisDate"))->AsDateTime().date(), today());
    QCOMPARE(row.FieldByName(QStringLiteral("DisType"))->AsString(), QStringLiteral("辞职"));
    QVERIFY(!w->JoutAction1->isEnabled());
    QCOMPARE(count(), before + 1);
}

void tst_MainWindow::profileWindowsOpenOnTheRowAndSaveIntoIt()
{
    addStaff();
    auto w = window();
    const auto profiles = [&w] {
        return w->findChildren<TEmponEditFrm *>();
    };
    QVERIFY(moveTo(*w, QStringLiteral("张三")));
    // Return in the grid opens the profile of the current row.
    QTest::keyClick(w->Grid()->View(), Qt::Key_Return);
    QCOMPARE(profiles().size(), 1);
    TEmponEditFrm *profile = profiles().first();
    QCOMPARE(profile->Current().Employee.Name, QStringLiteral("张三"));
    // A profile opens for viewing, not editing.
    QVERIFY(!profile->Editing());

    // Saved through the list's set: the row shows it at once.
    profile->EditAction1Execute();
    profile->edtTel1->setText(QStringLiteral("6688"));
    QVERIFY(profile->SaveAction1Execute());
    QVERIFY(moveTo(*w, QStringLiteral("张三")));
    // The saved phone number shows in the list's row at once.
    QCOMPARE(w->EmployeeSet()->Query()->FieldByName(QStringLiteral("Tel"))->AsString(),
        QStringLiteral("6688"));

    // Several at once: 打开 again and 新建.
    w->OpenAction1->trigger();
    w->NewAction1->trigger();
    // Opening again and creating a new employee each add a window; the new one starts editing an
    // employee with id 0.
    QCOMPARE(profiles().size(), 3);
    TEmponEditFrm *fresh = profiles().last();
    QVERIFY(fresh->Editing());
    QCOMPARE(fresh->Current().Employee.Id, 0);
    for (TEmponEditFrm *p : profiles())
        p->close();
}

void tst_MainWindow::actionsWithoutTheirWindowStayDisabled()
{
    addStaff();
    auto w = window();
    QVERIFY(moveTo(*w, QStringLiteral("张三")));
    QStringList waiting;
    for (const TMainActionSpec &spec : MainActionTable()) {
        // Each table entry names a member pointer to one of the window's actions, its object name
        // and its caption.
        QAction *action = w.get()->*spec.Member;
        QCOMPARE(action->objectName(), QLatin1String(spec.Name));
        QCOMPARE(action->text(), QString::fromUtf8(spec.Caption));
        // An entry without a handler must be disabled and say what it waits for. The final compare
        // expects no such entry.
        if (!spec.Handler) {
            QVERIFY2(!action->isEnabled(), spec.Name);
            QVERIFY2(spec.WaitsFor, spec.Name);
            waiting << QLatin1String(spec.Name);
        }
    }
    QCOMPARE(waiting, QStringList());

    // Import tests its right before its handler runs.
    TOperatorSet().AddOperator(
        QStringLiteral("li"), QStringLiteral("pw"), QStringLiteral(",10,"), {}, {}, {});
    // "li" was given the rights string ",10,"; the import refuses before its handler runs and
    // shows the message.
    TheOperator->Load(QStringLiteral("li"));
    int imported = 0;
    w->SetActionHandler(w->LoadAction1, [&imported] { ++imported; });
    w->LoadAction1->trigger();
    QCOMPARE(imported, 0);
    QCOMPARE(m_prompter->lastText(),
        QStringLiteral("\r\n对不起,您没有该功能的操作权限,请与管理员联系(9).\t"));
}

void tst_MainWindow::deleteTakesEverythingAttached_data()
{
    // The answer queued for the delete question, and whether employee 6 must then be gone.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("confirmed") << int(MessageButton::Ok) << true;
    QTest::newRow("cancelled") << int(MessageButton::Cancel) << false;
}

void tst_MainWindow::deleteTakesEverythingAttached()
{
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    addStaff();
    // 孙八 (id 6) leaves tomorrow, so a dismissal with its return hangs on him too.
    const QStringList attached{
        "insert into certificates(Id, EmpId, CertName) values (ID, EMP, '证')",
        "insert into empimages(Id, EmpId, Subject) values (ID, EMP, '照片')",
        "insert into contracts(ContractId, EmpId, ContractNo) values (ID, EMP, 'HT')",
        "insert into postmove(Id, EmpId, Duty1) values (ID, EMP, '文员')",
        "insert into Trains(TrnId, TrnEmpid, TrnGrade) values (ID, EMP, '优')",
        "insert into tests(Id, EmpId, TesType) values (ID, EMP, '年度')",
        "insert into vacation(Id, EmpId, Typ) values (ID, EMP, '年假')",
        "insert into rewards(Id, EmpId, Title) values (ID, EMP, '嘉奖')",
        "insert into Zpapply(EmpId, JobId) values (EMP, ID)",
        "insert into emptrials(EmpId, TryJob) values (EMP, '文员')",
        "insert into photo(EmpId, Ext) values (EMP, '.jpg')",
    };
    // For each table both employees get a row. In "ID" and "EMP" the case-sensitive replace swaps
    // in emp * 10 + i and the employee id, e.g. 60 and 20 for the first table and 70 and 30 for
    // the last, so ids never collide, and column names such as EmpId are left alone.
    for (int i = 0; i < attached.size(); ++i) {
        for (int emp : {6, 2}) {
            QString sql = attached[i];
            exec(sql.replace(QStringLiteral("ID"), QString::number(emp * 10 + i))
                     .replace(QStringLiteral("EMP"), QString::number(emp)));
        }
    }
    // A return record on employee 6's dismissal, whose id is 6.
    exec(QStringLiteral("insert into empback(JoutId, Backman) values (6, '王')"));
    const QStringList tables{"certificates", "empimages", "contracts", "postmove", "tests",
        "vacation", "rewards", "Zpapply", "emptrials", "photo", "empjoin", "empjout"};
    // Training rows are keyed by TrnEmpid and counted apart; the employee row itself is added
    // last.
    auto rowsOf = [this, &tables](int empId) {
        int total
            = count(QStringLiteral("select count(*) from Trains where TrnEmpid=%1").arg(empId));
        for (const QString &table : tables)
            total += count(
                QStringLiteral("select count(*) from %1 where EmpId=%2").arg(table).arg(empId));
        return total
            + count(QStringLiteral("select count(*) from employee where Id=%1").arg(empId));
    };
    // Employee 2's rows are the control: deleting employee 6 must leave them all.
    const int othersBefore = rowsOf(2);
    const int hisBefore = rowsOf(6);

    auto w = window();
    QVERIFY(moveTo(*w, QStringLiteral("孙八")));
    // The answer is queued before the trigger, which asks exactly one question.
    m_prompter->answer(static_cast<MessageButton>(answer));
    w->DeleteAction1->trigger();

    QCOMPARE(m_prompter->shown().size(), 1);
    const ScriptedPrompter::Shown &question = m_prompter->shown().first();
    QCOMPARE(question.kind, MessageKind::Warning);
    QCOMPARE(question.text, QStringLiteral("\r\n您确定要删除孙八的所有信息吗?"));
    QCOMPARE(question.buttons, MessageButton::Ok | MessageButton::Cancel);
    QCOMPARE(rowsOf(6), deleted ? 0 : hisBefore);
    QCOMPARE(count(QStringLiteral("select count(*) from empback where JoutId=6")), deleted ? 0 : 1);
    QCOMPARE(rowsOf(2), othersBefore);
    QCOMPARE(listed(*w).contains(QStringLiteral("孙八")), !deleted);
    // The total after the slash is the list's row count: 4 after a delete, 5 otherwise.
    QCOMPARE(w->lblRec1->text().section(QLatin1Char('/'), 1).trimmed(),
        QString::number(deleted ? 4 : 5));
}

void tst_MainWindow::refreshKeepsTheCurrentEmployee()
{
    addStaff();
    auto w = window();
    QVERIFY(moveTo(*w, QStringLiteral("王五")));
    // Added behind the window's back; only the refresh can show it.
    addPerson({7, QStringLiteral("周九"), QStringLiteral("A007"), QStringLiteral("02"),
        QStringLiteral("文员"), QStringLiteral("大专")});
    w->RefreshAction1->trigger();
    QCOMPARE(listed(*w).size(), 6);
    // The refresh keeps employee 3 current.
    QCOMPARE(w->EmployeeSet()->Query()->FieldByName(QStringLiteral("Name"))->AsString(),
        QStringLiteral("王五"));
}

void tst_MainWindow::importFromTheMenuAddsToTheList()
{
    addStaff();
    auto w = window();
    const QStringList before = listed(*w);

    // A workbook as a user fills it: the captions the wizard matches.
    QTemporaryDir dir;
    // The header row holds the captions the import matches, plus one raw column name, DutyDeptId.
    const QString file = dir.filePath(QStringLiteral("新员工.xlsx"));
    lxw_workbook *book = workbook_new(QFile::encodeName(file).constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, "职员");
    const char *rows[][4] = {{"姓名", "档案号", "DutyDeptId", "学历"},
        {"周九", "A007", "0102", "本科"}, {"吴十", "A008", "02", "大专"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            worksheet_write_string(
                sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), rows[r][c], nullptr);
    // Closing writes the workbook to disk.
    QCOMPARE(workbook_close(book), LXW_NO_ERROR);

    ScriptedFileChooser chooser;
    chooser.answer(file);
    QStringList pages;
    SetModalRunner([&pages](QDialog &dialog) {
        auto *wizard = qobject_cast<TEmployeeImporterFrm *>(&dialog);
        if (!wizard)
            return int(QDialog::Rejected);
        // Button1 after the chooser is answered, then Next four times; the last page's button
        // reads as finish.
        wizard->Button1->click();
        for (int page = 0; page < 4; ++page) {
            pages << wizard->NxtBtn1->text();
            wizard->NxtBtn1->click();
        }
        return dialog.result();
    });
    w->LoadAction1->trigger();
    SetModalRunner(nullptr);

    QCOMPARE(pages,
        (QStringList{QStringLiteral("下一步(&N)"), QStringLiteral("下一步(&N)"),
            QStringLiteral("下一步(&N)"), QStringLiteral("完成(&N)")}));
    QCOMPARE(m_prompter->lastText(), QStringLiteral("\r导入成功,建议打开该资料表查阅!\t\t"));
    // The list was read again and holds the new employees where they joined.
    QCOMPARE(listed(*w).size(), before.size() + 2);
    QVERIFY(moveTo(*w, QStringLiteral("吴十")));
    const TDataSet *row = w->EmployeeSet()->Query();
    QCOMPARE(row->FieldByName(QStringLiteral("Code"))->AsString(), QStringLiteral("A008"));
    // The department code from the sheet resolves to the department's name in the list.
    QCOMPARE(row->FieldByName(QStringLiteral("DutyDeptName"))->AsString(), QStringLiteral("分厂"));
    QCOMPARE(row->FieldByName(QStringLiteral("Diploma"))->AsString(), QStringLiteral("大专"));
}

void tst_MainWindow::listOpensOnTheCommonColumnsUntilALayoutIsSaved()
{
    addStaff();
    auto w = window();
    TqmGridcx *grid = w->Grid();
    QStringList shown;
    for (int i = 0; i < grid->ColumnCount(); ++i)
        if (grid->ColumnVisible(i))
            shown << grid->ColumnFieldName(i);
    // The columns visible before any layout is saved, in their order.
    QCOMPARE(shown,
        (QStringList{"Code", "Name", "Sex", "Birthday", "Age", "Folk", "Diploma", "Party",
            "DutyDeptName", "DutyName", "JobTitle", "Joindate", "AgeOfWork", "EmployType", "Tel",
            "IdCode", "DisDate"}));
    // The others are there for the column chooser.
    QVERIFY(grid->ColumnOf(QStringLiteral("Native")) >= 0);
    QVERIFY(!grid->ColumnVisible(grid->ColumnOf(QStringLiteral("Native"))));

    grid->SetColumnVisible(grid->ColumnOf(QStringLiteral("Native")), true);
    grid->SetColumnVisible(grid->ColumnOf(QStringLiteral("Tel")), false);
    w->Grid()->ActionTableStyleSave->trigger();
    // Native shown and Tel hidden, then the layout is saved.
    QCOMPARE(m_prompter->lastText(), QStringLiteral("\r\n列样式保存成功.\t"));
    // Destroying the window first means the next one has only the stored layout to go by.
    w.reset();

    auto again = window();
    TqmGridcx *reopened = again->Grid();
    QVERIFY(reopened->ColumnVisible(reopened->ColumnOf(QStringLiteral("Native"))));
    QVERIFY(!reopened->ColumnVisible(reopened->ColumnOf(QStringLiteral("Tel"))));
    // Exactly one layout row is stored, under 13 in F02.
    QCOMPARE(count(QStringLiteral("select count(*) from syscols where F02=13")), 1);
}

void tst_MainWindow::gridCommandsServeTheList()
{
    addStaff();
    auto w = window();
    SetModalRunner([](QDialog &dialog) {
        auto *sort = qobject_cast<TSortFrm *>(&dialog);
        if (!sort)
            return int(QDialog::Rejected);
        sort->SetSortString(QStringLiteral("Name DESC"));
        sort->OkBtn1->click();
        return dialog.result();
    });
    w->SortAction1->trigger();
    // The list follows the sort text in the order the test expects.
    QCOMPARE(listedInOrder(*w), (QStringList{"张三", "王五", "孙八", "钱七", "李四"}));

    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath(QStringLiteral("list.html"));
    ScriptedFileChooser chooser;
    chooser.answer(file);
    // The exported file is not opened and no progress is shown; a No is queued for the prompter.
    GridExport::SetFileOpener([](const QString &) { return true; });
    GridExport::SetProgressShown(false);
    m_prompter->answer(MessageButton::No);
    QVERIFY(w->PopupMenu1->actions().contains(w->Grid()->ActionExport2Html));
    w->Grid()->ActionExport2Html->trigger();
    // The file opener is cleared right after the export, before any check can fail.
    GridExport::SetFileOpener(nullptr);
    QFile page(file);
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    QVERIFY(html.contains(QStringLiteral("档案号")));
    QVERIFY(html.contains(QStringLiteral("孙八")));
    // The export holds the list's captions and on-duty rows, not the dismissed employee.
    QVERIFY(!html.contains(QStringLiteral("赵六")));
}

// ---------------------------------------------------------------- operator, labels, colours

void tst_MainWindow::listWaitsForTheLoginAndFollowsTheOperator()
{
    // Employees 1 (department "0101") and 3 (department "02") have birthdays this month and
    // contracts ending in five days.
    addStaff();
    setBirthday(1, QDate(1990, today().month(), 2));
    setBirthday(3, QDate(1991, today().month(), 3));
    addContract(1, 1, today().addDays(5));
    addContract(2, 3, today().addDays(5));
    TOperatorSet().AddOperator(
        QStringLiteral("li"), QStringLiteral("pw"), QStringLiteral(",10,"), {}, {}, {});
    exec(QStringLiteral("update operator set XRights=:X where LoginId='li'"),
        {MakeParameter(QStringLiteral("X"), QStringLiteral("EmpViewAllDept=0\r\nEmpViewDept=01"))});

    // Made before anyone logged in, the window has listed and counted nobody.
    TheOperator->Clear();
    // No operator at all before the window is built.
    TheOperatorRight = ROperatorRight();
    auto w = window(false);
    // Built before a login, the window has no open list and no counts.
    QVERIFY(!w->EmployeeSet()->Active());
    QCOMPARE(w->ReminderNode(TReminder::Birthday)->text(0), QStringLiteral("本月生日"));

    loginAs(*w, QStringLiteral("li"), QStringLiteral("pw"));
    QCOMPARE(TheOperator->LoginId, QStringLiteral("li"));
    // "li" sees only department "01" and below: 1, 2 and 6, with one birthday and one contract
    // among them.
    QCOMPARE(listed(*w), (QStringList{"孙八", "张三", "李四"}));
    QCOMPARE(w->ReminderNode(TReminder::Birthday)->text(0), QStringLiteral("本月生日 1 人"));
    QCOMPARE(w->ReminderNode(TReminder::Contract)->text(0), QStringLiteral("30日内到期合同 1 份"));
    QCOMPARE(w->TreeView1->currentItem(), w->StatusNode(0));

    // A wrong password changes nothing: the list stays li's.
    loginAs(*w, QStringLiteral("sa"), QStringLiteral("wrong"));
    // A wrong password leaves "li" logged in and the list unchanged.
    QCOMPARE(TheOperator->LoginId, QStringLiteral("li"));
    QCOMPARE(listed(*w).size(), 3);

    loginAs(*w, QStringLiteral("sa"), QString());
    QCOMPARE(TheOperator->LoginId, QStringLiteral("sa"));
    // "sa" sees all five on duty and both birthdays and contracts.
    QCOMPARE(listed(*w).size(), 5);
    QCOMPARE(w->ReminderNode(TReminder::Birthday)->text(0), QStringLiteral("本月生日 2 人"));
    QCOMPARE(w->ReminderNode(TReminder::Contract)->text(0), QStringLiteral("30日内到期合同 2 份"));
}

void tst_MainWindow::labelAndListChangesReachTheOpenWindow()
{
    addStaff();
    setSwitches({17, 19});
    ThePickLists->SetList(2, QStringLiteral("经理\r\n文员"), true);
    auto w = window();

    // DutyName and the first S column get new labels; the signal makes the open window take them
    // in.
    FieldLabels.DutyName = QStringLiteral("职务");
    FieldLabels.S[0] = QStringLiteral("工号");
    emit LabelNotifier::instance().labelsChanged();
    QVERIFY(node(*w, {"在职人员", "职务"}));
    TqmGridcx *grid = w->Grid();
    const int dutyColumn = grid->ColumnOf(QStringLiteral("DutyName"));
    QVERIFY(dutyColumn >= 0);
    QCOMPARE(grid->ColumnCaption(dutyColumn), QStringLiteral("职务"));
    // The label in S[0] titles the grid column S1.
    QCOMPARE(grid->ColumnCaption(grid->ColumnOf(QStringLiteral("S1"))), QStringLiteral("工号"));

    ThePickLists->SetList(2, QStringLiteral("经理\r\n主管\r\n文员"), true);
    // A new pick list reaches the tree after the signal.
    emit LabelNotifier::instance().pickListsChanged();
    QCOMPARE(childCaptions(node(*w, {"在职人员", "职务"})), (QStringList{"经理", "主管", "文员"}));

    addDepartment(QStringLiteral("03"), QStringLiteral("研发中心"));
    // Loading the departments is enough to update the tree; the test emits nothing for it.
    TheDepartments->Load();
    QCOMPARE(childCaptions(node(*w, {"在职人员", "所在部门"})),
        (QStringList{"总部", "分厂", "研发中心"}));
    QCOMPARE(childCaptions(w->StatusNode(0)), (QStringList{"所在部门", "职务"}));
}

void tst_MainWindow::optionEditorAndTipsOpenFromTheMenus()
{
    addStaff();
    setSwitches({17, 19});
    auto w = window();
    QStringList tabs;
    SetModalRunner([&tabs](QDialog &dialog) {
        auto *editor = qobject_cast<TOptionEditorFrm *>(&dialog);
        if (!editor)
            return int(QDialog::Rejected);
        for (int i = 0; i < editor->PageCount(); ++i)
            tabs << editor->PageCaption(i);
        // The third top-level item is the list the post group uses; the blank line typed in is not
        // kept.
        auto *lists = editor->findChild<TEmpOptionPickItemsFra *>();
        lists->TreeView1->setCurrentItem(lists->TreeView1->topLevelItem(2));
        lists->Memo1->setPlainText(QStringLiteral("经理\n\n文员"));
        editor->findChild<TEmpOptionLabelFra *>()->edtEmpDuty1->setText(QStringLiteral("职务"));
        editor->findChild<TContractOptionFra *>()->edtDays1->setValue(7);
        editor->Button1->click();
        return editor->result();
    });
    QVERIFY(w->OptionEditAction1->isEnabled());
    w->OptionEditAction1->trigger();
    QCOMPARE(tabs,
        (QStringList{"下拉选项", "标签定义", "合同选项", "证照选项", "考核选项", "退休选项"}));
    // The window took the saved list and label at once.
    QCOMPARE(childCaptions(node(*w, {"在职人员", "职务"})), (QStringList{"经理", "文员"}));
    TqmGridcx *grid = w->Grid();
    QCOMPARE(
        grid->ColumnCaption(grid->ColumnOf(QStringLiteral("DutyName"))), QStringLiteral("职务"));
    // The reminders are counted with the new days.
    QVERIFY(w->ReminderNode(TReminder::Contract)->text(0).startsWith(QStringLiteral("7日内")));

    int tips = 0;
    // Only the tips dialog is counted.
    SetModalRunner([&tips](QDialog &dialog) {
        if (qobject_cast<TTipsFrm *>(&dialog))
            ++tips;
        return int(QDialog::Rejected);
    });
    w->TipsAction1->trigger();
    QCOMPARE(tips, 1);
}

void tst_MainWindow::dismissedRowsAreColoured_data()
{
    // The text colour the row must get; an invalid colour means the palette must stay as it was.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("text");
    QTest::newRow("leaving tomorrow: red") << QStringLiteral("孙八") << QColor(Qt::red);
    QTest::newRow("left today: blue") << QStringLiteral("钱七") << QColor(Qt::blue);
    QTest::newRow("no dismissal: as the grid draws it") << QStringLiteral("张三") << QColor();
}

void tst_MainWindow::dismissedRowsAreColoured()
{
    QFETCH(QString, name);
    QFETCH(QColor, text);
    addStaff();
    auto w = window();
    QVERIFY(moveTo(*w, name));
    QStyleOptionViewItem option;
    // A plain white palette as the baseline, so any change the styling makes shows up in the
    // compare.
    option.palette = QPalette(Qt::white);
    const QPalette plain = option.palette;
    w->Grid()->StyleCell(w->EmployeeSet()->Query()->CurrentRow(), option);
    if (!text.isValid()) {
        QCOMPARE(option.palette, plain);
        return;
    }
    QCOMPARE(option.palette.color(QPalette::Text), text);
    QCOMPARE(option.palette.color(QPalette::HighlightedText), text);
    // Dismissed rows get a fixed highlight colour as well.
    QCOMPARE(option.palette.color(QPalette::Highlight), QColor(192, 220, 192));
}

// ---------------------------------------------------------------- tools, links, names

void tst_MainWindow::toolsOfferOnlyInstalledPrograms()
{
    QTemporaryDir bin;
    // A one-line shell script with owner execute permission.
    QFile editor(QDir(bin.path()).filePath(QStringLiteral("mousepad")));
    QVERIFY(editor.open(QIODevice::WriteOnly));
    editor.write("#!/bin/sh\n");
    editor.close();
    editor.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // PATH names only the temporary folder while the window is built, and is restored right after,
    // so the window finds that script and nothing else.
    qputenv("PATH", QFile::encodeName(bin.path()));
    auto w = window();
    qputenv("PATH", path);

    QVERIFY(w->NotepadAction1->isEnabled());
    QVERIFY(!w->CalcAction1->isEnabled());
    QStringList started;
    SetProgramStarter([&started](const QString &program, const QStringList &) {
        started << program;
        return true;
    });
    w->NotepadAction1->trigger();
    w->CalcAction1->trigger();
    // Only the tool found is started, by its full path; the missing one stays disabled and its
    // trigger starts nothing.
    QCOMPARE(started, QStringList{editor.fileName()});
}

void tst_MainWindow::vendorLinksAppearOnlyWhenConfigured()
{
    {
        auto w = window();
        // With no settings file the website and mail actions are hidden.
        QVERIFY(!w->WebSiteAction1->isVisible());
        QVERIFY(!w->MailAction1->isVisible());
    }
    QFile cfg(QDir(m_config->path()).filePath(QStringLiteral("cfg.ini")));
    QVERIFY(cfg.open(QIODevice::WriteOnly));
    // A Links section with a website and a sales mail address.
    cfg.write("[Links]\r\nWebSite=www.example.com\r\nSalesMail=sales@example.com\r\n");
    cfg.close();
    auto w = window();
    QVERIFY(w->WebSiteAction1->isVisible());
    QVERIFY(w->MailAction1->isVisible());
    QList<QUrl> opened;
    SetUrlOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    w->WebSiteAction1->trigger();
    w->MailAction1->trigger();
    w->ReadmeAction1->trigger();
    QCOMPARE(opened.size(), 3);
    // The website gets the http scheme added; the mail link becomes a mailto URL with a subject;
    // the readme is the file beside the executable.
    QCOMPARE(opened[0], QUrl(QStringLiteral("http://www.example.com")));
    QCOMPARE(opened[1].scheme(), QStringLiteral("mailto"));
    QCOMPARE(opened[1].path(), QStringLiteral("sales@example.com"));
    QCOMPARE(QUrlQuery(opened[1]).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
        QStringLiteral("澄岚人事档案管理系统 购买咨询"));
    QCOMPARE(opened[2],
        QUrl::fromLocalFile(QDir(QCoreApplication::applicationDirPath()).filePath("readme.txt")));
}

void tst_MainWindow::controlsCarryTheirNames()
{
    addStaff();
    auto w = window();
    QCOMPARE(w->windowTitle(), QStringLiteral("澄岚人事档案管理系统 - 单机版 2.6.120130"));
    // The window opens maximized.
    QVERIFY(w->windowState() & Qt::WindowMaximized);
    for (const char *name :
        {"TreeView1", "Edit1", "Button1", "Button2", "lblRec1", "SearchBar1", "ToolBar1"})
        QVERIFY2(w->findChild<QWidget *>(QLatin1String(name)), name);
    for (const char *name : {"PopupMenu1", "PopupMenu2", "PopupMenu3", "PopupMenu4"})
        QVERIFY2(w->findChild<QMenu *>(QLatin1String(name)), name);
    QCOMPARE(w->Button1->text(), QStringLiteral("查找"));
    QCOMPARE(w->Button2->text(), QStringLiteral("高级"));

    // The grid's menu: 打开 and 刷新 on top, the HR events, the grid's own
    // commands, and 删除 last.
    QStringList items;
    // Separators are recorded as "-" so the menu's shape can be compared.
    for (QAction *action : w->Grid()->PopupMenuQm()->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    // The grid menu starts with open, refresh, a separator, the HR events submenu and a separator,
    // and ends with a separator and delete.
    QCOMPARE(items.mid(0, 5), (QStringList{"打开", "刷新", "-", "人事", "-"}));
    QCOMPARE(items.mid(items.size() - 2), (QStringList{"-", "删除"}));
    QStringList switches;
    for (QAction *action : w->PopupMenu4->actions())
        switches << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(switches,
        (QStringList{"所在部门", "职务", "职称", "学历", "婚姻", "政貌", "聘用来源", "聘用方式",
            "-", "排序", "刷新"}));

    // The view menu hides and shows the bars.
    w->show();
    // Shown first, so isVisible reflects each toggle.
    w->SearchBarAction1->trigger();
    QVERIFY(!w->SearchBar1->isVisible());
    w->SearchBarAction1->trigger();
    QVERIFY(w->SearchBar1->isVisible());
    w->ToolBarAction1->trigger();
    QVERIFY(!w->ToolBar1->isVisible());
}

void tst_MainWindow::helpOpensTheWindowsPages()
{
    QStringList topics;
    SetHelpObserver([&topics](const QString &topic) { topics << topic; });
    auto w = window();
    // F1 on the window, F1 inside the options dialog and the help-file action give three topics.
    QTest::keyClick(w.get(), Qt::Key_F1);
    SetModalRunner([](QDialog &dialog) {
        if (qobject_cast<TEmpListOptionFrm *>(&dialog))
            QTest::keyClick(&dialog, Qt::Key_F1);
        return int(QDialog::Rejected);
    });
    w->OptionAction1->trigger();
    w->HelpFileAction1->trigger();
    SetHelpObserver(nullptr);
    THelpBrowser::Release();
    QCOMPARE(topics, (QStringList{"main1", "EmpListOption", "index"}));
    for (const QString &topic : topics) {
        // Each topic maps to an HTML page of that name, and the page must exist on disk.
        const QString page = THelpBrowser::PagePath(topic);
        QVERIFY2(
            page.endsWith(QLatin1Char('/') + topic + QStringLiteral(".html")), qPrintable(page));
        QVERIFY2(QFileInfo::exists(page), qPrintable(page));
    }
}

void tst_MainWindow::postMoveAndVacationStartFromTheCurrentEmployee()
{
    addStaff();
    auto w = window();
    QVERIFY(moveTo(*w, QStringLiteral("张三")));
    const int row = w->EmployeeSet()->Query()->CurrentRow();
    QVERIFY(w->PostmoveAction1->isEnabled());
    // The move editor opens for entry on employee 1, showing the code, department and post.
    w->PostmoveAction1->trigger();
    auto *move = w->findChild<TPostmoveEditFrm *>();
    QVERIFY(move);
    QVERIFY(!move->Viewing());
    QCOMPARE(move->Record().EmpCode, QStringLiteral("A001"));
    QCOMPARE(move->Record().DeptName1, QStringLiteral("销售部"));
    QCOMPARE(move->Record().Duty1, QStringLiteral("经理"));
    move->SetNewDepartment(QStringLiteral("02"), QStringLiteral("分厂"));
    move->cmbDuty21->setEditText(QStringLiteral("厂长"));
    move->cmbMoveReason1->setEditText(QStringLiteral("工作需要"));
    QPointer<QWidget> guard(move);
    // The guard turns null once the deferred delete below has destroyed the editor.
    move->OkBtn1->click();
    QCOMPARE(m_prompter->lastText(), QStringLiteral("\r\n数据已成功保存.\t\t"));
    // Runs the deleteLater calls now, so the editor is gone before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!guard);
    // The list's row shows the new post, and the cursor stayed where it was.
    TDataSet *rows = w->EmployeeSet()->Query();
    // The row shows the new department and post, and the current row stayed put.
    QCOMPARE(rows->CurrentRow(), row);
    QCOMPARE(rows->FieldByName(QStringLiteral("DutyDeptId"))->AsString(), QStringLiteral("02"));
    QCOMPARE(rows->FieldByName(QStringLiteral("DutyName"))->AsString(), QStringLiteral("厂长"));
    QCOMPARE(rows->FieldByName(QStringLiteral("DutyDeptName"))->AsString(), QStringLiteral("分厂"));
    QCOMPARE(
        count(QStringLiteral("select count(*) from empjoin where DutyDeptId='02' and EmpId=1")), 1);

    w->VocationAction1->trigger();
    auto *leave = w->findChild<TVacationEditFrm *>();
    QVERIFY(leave);
    // The vacation editor opens on employee 1.
    QCOMPARE(leave->Record().EmpId, 1);
    leave->cmbTyp1->setEditText(QStringLiteral("年假"));
    m_prompter->clear();
    leave->OkBtn1->click();
    QCOMPARE(m_prompter->lastText(), QStringLiteral("\r\n数据已成功保存.\t\t"));
    QCOMPARE(count(QStringLiteral("select count(*) from vacation where EmpId=1")), 1);

    // The lists open for the current employee's code.
    exec(QStringLiteral("insert into postmove(Id, EmpId, MoveDate) values (2, 2, :D)"),
        {MakeParameter(QStringLiteral("D"), day(today()))});
    // Employee 2 gets a move of his own; the list, open for employee 1, shows only employee 1's
    // one move.
    QVERIFY(w->PostmoveListAction1->isEnabled());
    w->PostmoveListAction1->trigger();
    auto *moves = w->findChild<TPostmoveListFrm *>();
    QVERIFY(moves);
    QCOMPARE(moves->Grid1->RowCount(), 1);
    w->VocationListAction1->trigger();
    auto *leaves = w->findChild<TVacationListFrm *>();
    QVERIFY(leaves);
    QCOMPARE(leaves->Grid1->RowCount(), 1);
}

void tst_MainWindow::rewardAndAssessmentStoreForTheCurrentEmployeeAndClose()
{
    addStaff();
    auto w = window();
    QVERIFY(moveTo(*w, QStringLiteral("张三")));
    QVERIFY(w->RewardAction1->isEnabled() && w->TestAction1->isEnabled());

    w->RewardAction1->trigger();
    // QPointer, because saving closes and deletes the editor.
    QPointer<TRewardEditFrm> reward = w->findChild<TRewardEditFrm *>();
    QVERIFY(reward);
    QVERIFY(!reward->Viewing());
    QCOMPARE(reward->Record().EmpCode, QStringLiteral("A001"));
    reward->cmbTitle1->setEditText(QStringLiteral("嘉奖"));
    reward->edtReasons1->setText(QStringLiteral("业绩突出"));
    m_prompter->clear();
    reward->OkBtn1->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!reward);
    // A saved reward or assessment shows no message.
    QVERIFY(m_prompter->shown().isEmpty());
    QCOMPARE(count(QStringLiteral("select count(*) from rewards where EmpId=1")), 1);

    w->TestAction1->trigger();
    QPointer<TTestEditFrm> test = w->findChild<TTestEditFrm *>();
    QVERIFY(test);
    QCOMPARE(test->Record().EmpId, 1);
    test->cmbTesType1->setEditText(QStringLiteral("年度考核"));
    test->OkBtn1->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!test);
    QVERIFY(m_prompter->shown().isEmpty());
    QCOMPARE(count(QStringLiteral("select count(*) from tests where EmpId=1")), 1);

    // 查询 lists them for the current employee.
    w->RewardListAction1->trigger();
    auto *rewards = w->findChild<TRewardListFrm *>();
    QVERIFY(rewards);
    // Each list shows the one row just stored for employee 1.
    QCOMPARE(rewards->Grid1->RowCount(), 1);
    w->TestListAction1->trigger();
    auto *tests = w->findChild<TTestListFrm *>();
    QVERIFY(tests);
    QCOMPARE(tests->Grid1->RowCount(), 1);
}

void tst_MainWindow::trainingStartsFromTheCurrentEmployee()
{
    addStaff();
    // Employee 2 already took course 1, so the training list must filter by employee.
    exec(QStringLiteral("insert into TrainCourses(CourseId, CourseName) values (1, 'Excel')"));
    exec(QStringLiteral("insert into Trains(TrnId, TrnEmpid, TrnCourseId) values (1, 2, 1)"));
    auto w = window();
    QVERIFY(moveTo(*w, QStringLiteral("张三")));
    QVERIFY(w->TrainAction1->isEnabled());
    w->TrainAction1->trigger();
    auto *editor = w->findChild<TTrainEditFrm *>();
    QVERIFY(editor);
    QVERIFY(!editor->Viewing());
    // The training editor opens for employee 1 with his department name.
    QCOMPARE(editor->Record().TrnEmpid, 1);
    QCOMPARE(editor->Record().TrnEmpdept, QStringLiteral("销售部"));
    RTrainCourse course;
    course.CourseId = 1;
    course.CourseName = QStringLiteral("Excel");
    editor->TakeCourse(course);
    editor->OkBtn1->click();
    QCOMPARE(m_prompter->lastText(), QStringLiteral("\r\n数据已成功保存.\t\t"));
    QCOMPARE(
        count(QStringLiteral("select count(*) from Trains where TrnEmpid=1 and TrnCourseId=1")), 1);

    // The list opens for the current employee's code.
    w->TrainListAction1->trigger();
    auto *list = w->findChild<TTrainListFrm *>();
    QVERIFY(list);
    // Only employee 1's training of the two shows.
    QCOMPARE(list->Grid1->RowCount(), 1);
}

void tst_MainWindow::quittingAsksAboutUnsavedEditsEverywhere()
{
    addStaff();
    auto w = window();
    w->show();
    QVERIFY(moveTo(*w, QStringLiteral("张三")));
    // Counts the window's closed signal; it must fire once, on the last close.
    QSignalSpy closed(w.get(), &Tmain1Frm::closed);
    // A move typed in from the main window, and a vacation typed in from a
    // list opened there.
    w->PostmoveAction1->trigger();
    // The move editor has an unsaved reason; the vacation editor, opened from the vacation list,
    // has an unsaved type.
    QPointer<TPostmoveEditFrm> move = w->findChild<TPostmoveEditFrm *>();
    QVERIFY(move);
    move->cmbMoveReason1->setEditText(QStringLiteral("工作需要"));
    w->VocationListAction1->trigger();
    QPointer<TVacationListFrm> list = w->findChild<TVacationListFrm *>();
    QVERIFY(list);
    QPointer<TVacationEditFrm> leave = list->CreateEditor();
    leave->NewFor(w->EmployeeSet()->ReadEmployee());
    leave->cmbTyp1->setEditText(QStringLiteral("年假"));
    leave->show();

    // 取消 on the first question: the program goes on as it was.
    m_prompter->answer(MessageButton::Cancel);
    // Cancel on the first question stops the quit: nothing closes and only the move is asked
    // about.
    w->CloseAction1->trigger();
    QCOMPARE(m_prompter->texts(), QStringList{QStringLiteral("\r调职信息已修改, 是否保存?\t\t")});
    QCOMPARE(closed.count(), 0);
    QVERIFY(w->isVisible());
    QVERIFY(move && move->isVisible() && list && list->isVisible() && leave && leave->isVisible());

    // 否 for the move, 取消 for the vacation: the list and the main window stay.
    m_prompter->clear();
    // No discards the move; Cancel on the vacation keeps the list, the editor and the main window.
    m_prompter->answer(MessageButton::No);
    m_prompter->answer(MessageButton::Cancel);
    QVERIFY(!w->close());
    QCOMPARE(m_prompter->lastText(), QStringLiteral("\r休假信息已修改, 是否保存?\t\t"));
    QCOMPARE(closed.count(), 0);
    QVERIFY(w->isVisible() && list && list->isVisible() && leave && leave->isVisible());
    // The discarded move editor is closed.
    QVERIFY(!move || !move->isVisible());

    // 是 stores the vacation, and the program ends.
    m_prompter->answer(MessageButton::Yes);
    // Only the vacation is asked about now; Yes stores it and the window closes.
    QVERIFY(w->close());
    QCOMPARE(closed.count(), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from vacation where EmpId=1")), 1);
    // The move was discarded, so no move row exists.
    QCOMPARE(count(QStringLiteral("select count(*) from postmove")), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // All three windows are deleted with the main window.
    QVERIFY(!list && !leave && !move);
}

QTEST_MAIN(tst_MainWindow)
void tst_MainWindow::printOpensTheRosterTemplates()
{
    addStaff();
    auto w = window();
    QStringList titles;
    SetModalRunner([&titles](QDialog &dialog) {
        // Records the report titles offered, then rejects the dialog.
        if (auto *frm = qobject_cast<TReporterFrm *>(&dialog)) {
            for (int i = 0; i < frm->ListBox1->count(); ++i)
                titles << frm->ListBox1->item(i)->text();
        }
        return int(QDialog::Rejected);
    });
    QVERIFY(w->PrintAction1->isEnabled());
    w->PrintAction1->trigger();
    SetModalRunner(nullptr);
    QVERIFY2(
        titles.contains(QStringLiteral("职员花名册")), qPrintable(titles.join(QLatin1Char(','))));
}

void tst_MainWindow::countRowListsItsPeople()
{
    addStaff();
    auto w = window();
    // The node label starts as the on-duty node's caption.
    QCOMPARE(w->lblNode1->text(), QStringLiteral("在职人员"));
    QVERIFY(w->CountAction1->isEnabled());
    w->CountAction1->trigger();
    auto *frm = w->findChild<TStatisticianFrm *>();
    QVERIFY(frm);
    // The counting window is titled with the node and its five people.
    QCOMPARE(frm->windowTitle(), QStringLiteral("统计 — 在职人员 5 人"));
    frm->ListBox1->setCurrentItem(
        frm->ListBox1->findItems(QStringLiteral("学历"), Qt::MatchExactly).first());
    TDataSet &counts = *frm->Counts().DataSet();
    // Moving to the education value and double-clicking lists the people counted under it.
    QVERIFY(counts.Locate(QStringLiteral("Itm"), QStringLiteral("大专")));
    emit frm->Grid1->OnDblClick();

    // Exactly the people counted, with what they are in place of the tree's choice.
    QCOMPARE(listed(*w),
        (QStringList{QStringLiteral("孙八"), QStringLiteral("李四"), QStringLiteral("钱七")}));
    // The label names the counted value in place of a tree node.
    QCOMPARE(w->lblNode1->text(), QStringLiteral("学历: 大专"));
    // The window still counts the list it was opened on.
    QCOMPARE(frm->Grid1->FooterText(QStringLiteral("Cnt")), QStringLiteral("5"));
    // Refreshing lists the same people again.
    w->RefreshAction1->trigger();
    // A refresh lists the same three people again.
    QCOMPARE(listed(*w).size(), 3);
}

void tst_MainWindow::orgChartBoxListsTheCountedPeople()
{
    addStaff();
    auto w = window();
    w->OrgChartAction1->trigger();
    auto *frm = w->findChild<TOrgChartFrm *>();
    QVERIFY(frm);
    const TOrgChart &chart = frm->Chart();
    // Every box lists as many people as it counts: 赵六 has left, 钱七
    // leaves today and 孙八 tomorrow, so both still count.
    for (int box = 0; box < chart.BoxCount(); ++box) {
        // Choosing each box must list as many people as the box counts.
        frm->ChooseBox(box);
        QCOMPARE(listed(*w).size(), chart.Boxes()[box].Total);
    }
    frm->ChooseBox(chart.IndexOf(QStringLiteral("01")));
    QCOMPARE(listed(*w), (QStringList{"孙八", "张三", "李四"}));
    QCOMPARE(w->lblNode1->text(), QStringLiteral("组织结构图: 总部"));
    // The chart's choice leaves no tree node current.
    QCOMPARE(w->TreeView1->currentItem(), nullptr);
    frm->ChooseBox(0);
    // Box 0 lists all five on duty.
    QCOMPARE(listed(*w).size(), 5);

    // The main window's end leaves the chart nobody to list to.
    w.reset();
    // Once the window is destroyed, the chart has no department lister left.
    QVERIFY(!DepartmentLister());
}

#include "tst_mainwindow.moc"
