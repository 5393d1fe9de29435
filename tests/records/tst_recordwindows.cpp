/*
 * Drives the record windows of each employee module through their list windows, edit windows,
 * employee frames, printing, rights checks and close prompts, and also a catalogue module declared
 * here that has no employee. Every test runs once per engine row from initTestCase_data. Most
 * tests also run per module through forModule, whose lambda receives a value whose type M supplies
 * List, Edit, Frame, spec, fill, sample and the right codes. Message boxes are answered from the
 * ScriptedPrompter's queue, and modal dialogs go to the runner given to SetModalRunner. init
 * builds a fresh engine, departments, the sa login and staff for each test, and cleanup flushes
 * deferred deletes before it frees those globals and the fixture.
 */
#include "DepartmentSet.h"
#include "EmployeeSet.h"
#include "FieldLabels.h"
#include "Operator.h"
#include "PickListSet.h"
#include "PostmoveList.h"
#include "RecordFixture.h"
#include "Reporter.h"
#include "TestSupport.h"
#include "VacationList.h"
#include "a.h"
#include "qmDBCtrls.h"
#include "qmDBGrids.h"
#include "qmProj.h"
#include "qmRep.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

using namespace RecordFixture;

namespace {

// Id and EmpId both take id. The duty department is always "01", so a record made from this
// employee belongs to department 01 unless a test changes empjoin.
REmployee employee(int id, const QString &name, const QString &code)
{
    REmployee e;
    e.Id = id;
    e.EmpId = id;
    e.Name = name;
    e.Code = code;
    e.DutyDeptId = QStringLiteral("01");
    e.DutyName = S("职员");
    return e;
}

// Returns the last match in findChildren order, or null when there is none. Tests use it to reach
// the edit window that a frame button has just opened.
template <typename W> W *child(QObject *parent)
{
    const QList<W *> found = parent->findChildren<W *>();
    return found.isEmpty() ? nullptr : found.last();
}

// Delivers pending deleteLater events at once. Without this, a QPointer to a window that has
// scheduled its own deletion would still be non-null when the test checks it.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int rows(TRecordListFrm &list)
{
    return list.Grid1->RowCount();
}

// The approver's box, which every module's edit panel offers.
QComboBox *approverBox(TRecordEditFrm &editor)
{
    return editor.findChild<QComboBox *>(QStringLiteral("cmbSanctionman1"));
}

// Every module's edit panel has this box, so changing it is the one edit the generic tests can
// make. A later stored() call then shows whether that edit reached the table.
void changeApprover(TRecordEditFrm &editor, const QString &name)
{
    approverBox(editor)->setEditText(name);
}

// The table name is formatted into the SQL text, and the approver is bound as parameter S.
int stored(const QString &table, const QString &approver)
{
    return count(QStringLiteral("select count(*) from %1 where Sanctionman=:S").arg(table),
        {MakeParameter(QStringLiteral("S"), approver)});
}

// A catalogue as the training courses will be: a key column of its own, no
// employee, nullable numbers, a list query without a WHERE part and a
// modal dialog for its records.
struct RCourse
{
    // 0 marks a course that has not been stored yet. In catalogueNeedsNoEmployee the four courses
    // stored in turn are expected to come back with ids 1 to 4.
    int CourseId = 0;
    QString CourseName;
    // The fund and hours are QVariants so that a missing value can stay null. The catalogue test
    // checks that a null hours value reads back null and that a filled one reads back as a number.
    QVariant CourseHours;
    QVariant CourseFund;
};

// The spec is a function-local static, so it is built once on the first call and the returned
// reference stays valid for the rest of the run.
const TModuleSpec<RCourse> &CourseModule()
{
    static const TModuleSpec<RCourse> spec = [] {
        TModuleSpec<RCourse> m;
        m.Name = QStringLiteral("TrainCourse");
        m.ListCaption = S("培训课程");
        m.EditCaption = S("培训课程");
        m.SaveFailed = S("保存失败");
        // Names TrainCourses with CourseId as its key column and the three columns that are
        // written.
        m.Writes = {QStringLiteral("TrainCourses"), QStringLiteral("CourseId"),
            {QStringLiteral("CourseName"), QStringLiteral("CourseHours"),
                QStringLiteral("CourseFund")},
            S("保存失败")};
        m.KeyMember = &RCourse::CourseId;
        // Binds each column name to its RCourse member. The number entries serve the QVariant
        // members so that nulls can pass through.
        m.Layout.integer(QStringLiteral("CourseId"), &RCourse::CourseId)
            .text(QStringLiteral("CourseName"), &RCourse::CourseName)
            .number(QStringLiteral("CourseHours"), &RCourse::CourseHours)
            .number(QStringLiteral("CourseFund"), &RCourse::CourseFund);
        // The %s slot takes the condition. The statement has no WHERE of its own, so
        // ConditionStartsWhere is set, and the catalogue test expects no "where" when the
        // condition is empty.
        m.ListSql = QStringLiteral("select * from TrainCourses tc %s order by tc.CourseId");
        m.ConditionStartsWhere = true;
        // The query's field set: CourseName is a wide string of width 50, CourseHours is an
        // integer and CourseFund is a float.
        m.DeclareFields = [](TQuerySet &set) {
            set.AddField(FieldKind::Integer, QStringLiteral("CourseId"));
            set.AddField(FieldKind::WideString, QStringLiteral("CourseName"), 50);
            set.AddField(FieldKind::Integer, QStringLiteral("CourseHours"));
            set.AddField(FieldKind::Float, QStringLiteral("CourseFund"));
        };
        // Each call makes a fresh filter. CourseFund1 and CourseFund2 are the lower and upper
        // bounds on tc.CourseFund, and CourseName is matched by containment.
        m.MakeWhere = [] {
            return std::make_unique<TModuleWhere>(
                TWhereColumns{QStringLiteral("tc.CourseId"), QString(), true},
                QVector<TCriterion>{
                    {QStringLiteral("CourseName"), TClause::Contains,
                        QStringLiteral("tc.CourseName")},
                    {QStringLiteral("CourseFund1"), TClause::NumberFrom,
                        QStringLiteral("tc.CourseFund")},
                    {QStringLiteral("CourseFund2"), TClause::NumberTo,
                        QStringLiteral("tc.CourseFund")},
                });
        };
        return m;
    }();
    return spec;
}

// This is the course editor shown as a modal dialog. It registers three editors against RCourse
// members and keeps the hours and fund editors so that a modal runner can type into them. The
// class has no Q_OBJECT, so code that finds it from a QDialog has to use dynamic_cast.
class TCourseDialog : public TModuleDialogFrm<RCourse>
{
public:
    explicit TCourseDialog(QWidget *parent = nullptr)
        : TModuleDialogFrm<RCourse>(CourseModule(), parent)
    {
        Editors().EditText(QStringLiteral("edtCourseName1"), S("课程名称"), &RCourse::CourseName);
        hours = Editors().EditNumber(QStringLiteral("edtCourseHours1"), S("课时"),
            &RCourse::CourseHours, TEditType::etInteger);
        fund = Editors().EditNumber(
            QStringLiteral("edtCourseFund1"), S("费用"), &RCourse::CourseFund);
    }
    // The employee is ignored and a blank course is shown, which is why adding a course needs no
    // employee.
    void NewFor(const REmployee &) override { ShowRecord(RCourse()); }

    TqmEdit *hours;
    TqmEdit *fund;
};

} // namespace

class tst_RecordWindows : public QObject
{
    Q_OBJECT

private slots:
    // Qt runs every test function once for each global row added here.
    void initTestCase_data() { addEngineRows(); }
    void init();
    void cleanup();

    void listFindsResetsAndFiltersByCode_data() { addModuleRows(); }
    void listFindsResetsAndFiltersByCode();
    void listDeleteAsksAndSaysWhenItFailed_data() { addModuleRows(); }
    void listDeleteAsksAndSaysWhenItFailed();
    void editWindowFromTheListSavesIntoItAndSteps_data() { addModuleRows(); }
    void editWindowFromTheListSavesIntoItAndSteps();
    void editWindowWithoutLiveHooksUsesTheClassOperations_data() { addModuleRows(); }
    void editWindowWithoutLiveHooksUsesTheClassOperations();
    void rightsGuardSavesAndDeletes_data() { addModuleRows(); }
    void rightsGuardSavesAndDeletes();
    void frameShowsOneEmployeeAndNeverStoresForNone_data() { addModuleRows(); }
    void frameShowsOneEmployeeAndNeverStoresForNone();
    void printingUsesTheModulesReportGroups_data() { addModuleRows(); }
    void printingUsesTheModulesReportGroups();
    void postMoveValidatesInOrderAndDeleteShowsTheNext();
    void vacationDeleteClosesAndClosingAsksAboutEdits();
    void closingAListAsksAboutEachChangedEditWindow_data();
    void closingAListAsksAboutEachChangedEditWindow();
    void closingAProfileWindowAsksAboutItsPagesEditWindows();
    void escapeAsksBeforeDroppingEdits_data() { addModuleRows(); }
    void escapeAsksBeforeDroppingEdits();
    void frameStartsEachMoveFromThePresentPost();
    void restrictedOperatorSeesOnlyVisibleDepartments_data() { addModuleRows(); }
    void restrictedOperatorSeesOnlyVisibleDepartments();
    void catalogueNeedsNoEmployee();

private:
    // An empty rights string denies everything. A string such as ",X," grants only right X, as
    // rightsGuardSavesAndDeletes uses it.
    void loginWithRights(const QString &rights)
    {
        TheOperator->Clear();
        TheOperator->LoginId = QStringLiteral("clerk");
        TheOperator->Rights = rights;
    }

    std::unique_ptr<EngineFixture> m_fixture;
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

// The prompter exists before any window is built, so every message box in a test is answered from
// its queue. Operator sa is loaded before addStaff, and the tests that follow expect
// storeOnePerEmployee to give four rows.
void tst_RecordWindows::init()
{
    QM_INIT_ENGINE(m_fixture);
    CreateProjectObjects();
    LoadStartupData();
    CreateDepartments();
    m_prompter = std::make_unique<ScriptedPrompter>();
    TheOperator->Load(QStringLiteral("sa"));
    addStaff();
}

// Deferred deletes run first, so that windows closed during the test are destroyed while the
// operator, departments and project objects they may use still exist.
void tst_RecordWindows::cleanup()
{
    flushDeletes();
    SetModalRunner(nullptr);
    m_prompter.reset();
    TheOperator->Clear();
    TheOperatorRight = ROperatorRight();
    FreeDepartments();
    FreeProjectObjects();
    installGlobals(nullptr);
    m_fixture.reset();
}

// Clearing the criteria does not requery. After a search on the name text leaves 2 of 4 rows,
// clear still shows 2, and only the next search brings back all 4. FilterByCode("01") is expected
// to keep the codes 01 and 0101. They are sorted before the comparison so that grid order does not
// matter.
void tst_RecordWindows::listFindsResetsAndFiltersByCode()
{
    forModule([this](auto m) {
        using M = decltype(m);
        storeOnePerEmployee<M>();
        typename M::List list;
        QCOMPARE(list.objectName(), M::spec().Name + QStringLiteral("ListFrm"));
        QCOMPARE(list.windowTitle(), M::spec().ListCaption);
        QCOMPARE(rows(list), 4);

        auto *name = qobject_cast<TqmDBEdit *>(list.FindControl(QStringLiteral("EmpName")));
        QVERIFY(name);
        QCOMPARE(name->objectName(), QStringLiteral("edtEmpName1"));
        name->setText(S("张"));
        list.Button1->click();
        QCOMPARE(rows(list), 2);
        list.btnClear1->click();
        QVERIFY(name->text().isEmpty());
        QCOMPARE(rows(list), 2);
        list.Button1->click();
        QCOMPARE(rows(list), 4);

        list.FilterByCode(QStringLiteral("01"));
        QCOMPARE(rows(list), 2);
        QStringList codes;
        for (int row = 0; row < 2; ++row)
            codes << list.Grid1->DataSet()->DisplayTextAt(
                row, list.Grid1->DataSet()->FieldByName(QStringLiteral("EmpCode"))->Index());
        codes.sort();
        QCOMPARE(codes, (QStringList{QStringLiteral("01"), QStringLiteral("0101")}));

        // The grid's menu begins with the list's own commands.
        const QList<QAction *> items = list.Grid1->PopupMenuQm()->actions();
        QCOMPARE(items.at(0)->text(), S("添加"));
        QCOMPARE(items.at(1)->text(), S("修改"));
        QCOMPARE(items.at(2)->text(), S("删除..."));
        // Only the first three actions and the separator after them are checked; whatever follows
        // is free.
        QVERIFY(items.at(3)->isSeparator());
    });
}

// On an empty list, delete asks nothing. With rows present and Ok queued, one row is removed from
// both the grid and the table, so 4 becomes 3.
void tst_RecordWindows::listDeleteAsksAndSaysWhenItFailed()
{
    forModule([this](auto m) {
        using M = decltype(m);
        typename M::List list;
        list.DeleteAction1->trigger();
        QVERIFY(m_prompter->shown().isEmpty());

        storeOnePerEmployee<M>();
        list.RefreshAction1->trigger();
        QCOMPARE(rows(list), 4);
        m_prompter->answer(MessageButton::Ok);
        list.DeleteAction1->trigger();
        // Nothing is shown between the two spaces, where the record's name would appear.
        QCOMPARE(m_prompter->lastText(), S("\r您确定要删除  吗?\t"));
        QCOMPARE(rows(list), 3);
        QCOMPARE(count(QStringLiteral("select count(*) from ") + M::spec().Writes.table), 3);

        // Gone from the table behind the list's back: the row stays and the user is told.
        TheDatabase->Execute(QStringLiteral("delete from ") + M::spec().Writes.table);
        m_prompter->clear();
        m_prompter->answer(MessageButton::Ok);
        list.DeleteAction1->trigger();
        QCOMPARE(rows(list), 3);
        QCOMPARE(m_prompter->lastText(),
            QStringLiteral("\r\n") + M::spec().DeleteFailed + QStringLiteral("\t"));
    });
}

// The editor comes from the list, so each save is expected to add a row to the list's grid without
// a new query: first 1 row, then 2.
void tst_RecordWindows::editWindowFromTheListSavesIntoItAndSteps()
{
    forModule([this](auto m) {
        using M = decltype(m);
        typename M::List list;
        QCOMPARE(rows(list), 0);
        auto *editor = list.CreateEditor();
        editor->NewFor(employee(1, S("张三"), QStringLiteral("01")));
        // NewFor opens the window in editing mode. A successful OK switches it to viewing.
        QVERIFY(!editor->Viewing());
        M::fill(*editor);
        editor->OkBtn1->click();
        // The first record gets id 1 and is listed without a new query.
        QCOMPARE(editor->Record().Id, 1);
        QCOMPARE(rows(list), 1);
        QVERIFY(editor->Viewing());
        QCOMPARE(count(QStringLiteral("select count(*) from ") + M::spec().Writes.table), 1);

        editor->NewFor(employee(2, S("李四"), QStringLiteral("0101")));
        M::fill(*editor);
        editor->OkBtn1->click();
        QCOMPARE(editor->Record().Id, 2);
        QCOMPARE(rows(list), 2);

        // Previous and next stay put at the ends.
        editor->PriorAction1->trigger();
        QCOMPARE(editor->Record().Id, 1);
        editor->PriorAction1->trigger();
        QCOMPARE(editor->Record().Id, 1);
        editor->NextAction1->trigger();
        editor->NextAction1->trigger();
        QCOMPARE(editor->Record().Id, 2);

        // 取消 on a new record closes, even with ViewVisible.
        QPointer<QWidget> guard(editor);
        editor->NewFor(employee(3, S("王五"), QStringLiteral("02")));
        editor->CancelBtn1->click();
        flushDeletes();
        QVERIFY(!guard);
        QCOMPARE(rows(list), 2);
    });
}

// Without a list, stepping goes through the spec's fetch operations. That is why record 2, stored
// straight through StoreRecord, is reached by Next and shows the second employee's code 0101.
void tst_RecordWindows::editWindowWithoutLiveHooksUsesTheClassOperations()
{
    forModule([this](auto m) {
        using M = decltype(m);
        auto editor = std::make_unique<typename M::Edit>();
        editor->ViewVisible = true;
        editor->NewFor(employee(1, S("张三"), QStringLiteral("01")));
        M::fill(*editor);
        editor->OkBtn1->click();
        QCOMPARE(editor->Record().Id, 1);
        QCOMPARE(count(QStringLiteral("select count(*) from ") + M::spec().Writes.table), 1);

        typename M::R second = M::sample(2);
        QVERIFY(M::spec().StoreRecord(second));
        editor->NextAction1->trigger();
        QCOMPARE(editor->Record().Id, 2);
        QCOMPARE(editor->Record().EmpCode, QStringLiteral("0101"));
        editor->PriorAction1->trigger();
        QCOMPARE(editor->Record().Id, 1);

        // Hooks whose owner has gone are never called.
        bool called = false;
        TRecordHooks<typename M::R> hooks;
        hooks.OnPost = [&called](typename M::R &) {
            return called = true;
        };
        hooks.OnNext = [&called](typename M::R &) {
            return called = true;
        };
        auto owner = std::make_unique<QObject>();
        // The owner is destroyed right after SetHooks. The later Next and OK must behave like the
        // hook-less case: stepping to 2, saving, and returning to viewing with called still false.
        editor->SetHooks(hooks, owner.get());
        owner.reset();
        editor->NextAction1->trigger();
        QCOMPARE(editor->Record().Id, 2);
        editor->EditAction1->trigger();
        editor->OkBtn1->click();
        QVERIFY(!called);
        QVERIFY(editor->Viewing());
    });
}

// Right after the empty-rights login, delete names M::DeleteRight in its refusal and the grid
// keeps its 4 rows. A refused save leaves the editor in editing mode with the typed record still
// in it, so granting only SaveRight and pressing OK again stores it, taking the count from 4 to 5.
void tst_RecordWindows::rightsGuardSavesAndDeletes()
{
    forModule([this](auto m) {
        using M = decltype(m);
        storeOnePerEmployee<M>();
        loginWithRights(QString());
        typename M::List list;
        list.DeleteAction1->trigger();
        QCOMPARE(m_prompter->lastText(),
            QStringLiteral("\r\n对不起,您没有该功能的操作权限,请与管理员联系(%1).\t")
                .arg(M::DeleteRight));
        QCOMPARE(rows(list), 4);

        auto *editor = list.CreateEditor();
        editor->NewFor(employee(1, S("张三"), QStringLiteral("01")));
        M::fill(*editor);
        editor->OkBtn1->click();
        QVERIFY(m_prompter->lastText().contains(QStringLiteral("(%1)").arg(M::SaveRight)));
        QCOMPARE(count(QStringLiteral("select count(*) from ") + M::spec().Writes.table), 4);
        QVERIFY(!editor->Viewing());

        loginWithRights(QStringLiteral(",%1,").arg(M::SaveRight));
        editor->OkBtn1->click();
        QCOMPARE(count(QStringLiteral("select count(*) from ") + M::spec().Writes.table), 5);
    });
}

// An empty REmployees leaves the frame with nothing listed. Its add and edit buttons then open no
// edit window.
void tst_RecordWindows::frameShowsOneEmployeeAndNeverStoresForNone()
{
    forModule([this](auto m) {
        using M = decltype(m);
        storeOnePerEmployee<M>();
        typename M::Frame frame;
        QCOMPARE(
            frame.objectName(), QStringLiteral("Emp") + M::spec().Name + QStringLiteral("Fra"));

        // No employee: nothing listed, nothing to add to or edit.
        frame.ShowEmployee(REmployees());
        frame.Button1->click();
        frame.Button2->click();
        QVERIFY(!child<typename M::Edit>(&frame));

        REmployees zhang;
        zhang.Employee = employee(1, S("张三"), QStringLiteral("01"));
        frame.ShowEmployee(zhang);
        QCOMPARE(frame.Grid1->RowCount(), 1);
        // The same employee again is not queried again.
        typename M::R more = M::sample(1);
        QVERIFY(M::spec().StoreRecord(more));
        // Showing the same employee again is not queried again, so the record stored just before
        // stays unseen and the grid still has 1 row.
        frame.ShowEmployee(zhang);
        QCOMPARE(frame.Grid1->RowCount(), 1);

        // The frame's editor has ViewVisible false, so saving closes it. The grid then shows 2
        // rows, not 3: the saved record is added to the rows already shown, and the one stored
        // directly is still not listed.
        frame.Button1->click();
        auto *editor = child<typename M::Edit>(&frame);
        QVERIFY(editor);
        QVERIFY(!editor->ViewVisible);
        M::fill(*editor);
        QPointer<QWidget> guard(editor);
        editor->OkBtn1->click();
        flushDeletes();
        QVERIFY(!guard);
        QCOMPARE(frame.Grid1->RowCount(), 2);

        m_prompter->answer(MessageButton::Ok);
        frame.Button3->click();
        QCOMPARE(m_prompter->lastText(), S("\r您确定要删除 当前记录 吗?\t\t"));
        QCOMPARE(frame.Grid1->RowCount(), 1);
    });
}

// The runner takes what the report dialog would print: its group id, its report titles, the row
// count of d0 and, when present, the first EmpCode of criteria set d1. It then rejects the dialog
// so that nothing is printed.
void tst_RecordWindows::printingUsesTheModulesReportGroups()
{
    forModule([](auto m) {
        using M = decltype(m);
        storeOnePerEmployee<M>();
        struct Printed
        {
            int group = 0;
            QStringList titles;
            int rows = -1;
            // The criteria as the report sees them: rows and the typed code.
            int criteriaRows = -1;
            QString code;
        } printed;
        SetModalRunner([&printed](QDialog &dialog) {
            if (auto *frm = qobject_cast<TReporterFrm *>(&dialog)) {
                printed.group = frm->GroupId();
                for (int i = 0; i < frm->ListBox1->count(); ++i)
                    printed.titles << frm->ListBox1->item(i)->text();
                const ReportData &data = frm->Reper()->Data();
                printed.rows = data.dataSet(QStringLiteral("d0"))->RecordCount();
                if (TDataSet *criteria = data.dataSet(QStringLiteral("d1"))) {
                    printed.criteriaRows = criteria->RecordCount();
                    criteria->First();
                    printed.code = criteria->FieldByName(QStringLiteral("EmpCode"))->AsString();
                }
            }
            return int(QDialog::Rejected);
        });

        // The list prints its rows with the criteria row.
        typename M::List list;
        list.FilterByCode(QStringLiteral("01"));
        list.PrintAction1->trigger();
        QCOMPARE(printed.group, M::spec().ListReportGroup);
        QVERIFY(!printed.titles.isEmpty());
        QCOMPARE(printed.rows, 2);
        QCOMPARE(printed.criteriaRows, 1);
        QCOMPARE(printed.code, QStringLiteral("01"));
        // The criteria set is expected to remain in edit state after printing.
        QVERIFY(list.Criteria().DataSet()->IsEditing());

        // The edit window prints its one record.
        printed = Printed();
        auto *editor = list.CreateEditor();
        typename M::R third;
        // The second argument 0 fetches id 3 itself. The restricted-operator test uses -1 and 1 to
        // step to the previous or next visible record instead.
        QVERIFY(M::spec().FetchRecord(3, 0, third));
        editor->ShowView(third);
        editor->PrintAction1->trigger();
        // printed belongs to this lambda call, so the runner that refers to it is removed before
        // the call ends and the next module begins.
        SetModalRunner(nullptr);
        QCOMPARE(printed.group, M::spec().RecordReportGroup);
        QVERIFY(!printed.titles.isEmpty());
        QCOMPARE(printed.rows, 1);
        // A single-record print carries no d1, so criteriaRows keeps its starting value of -1.
        QCOMPARE(printed.criteriaRows, -1);
    });
}

// Validation checks the move reason, then the new department, then the new duty, and it reports
// only the first one missing. Each OK is therefore expected to show the next message in the list,
// and no postmove row is written until all three are given.
void tst_RecordWindows::postMoveValidatesInOrderAndDeleteShowsTheNext()
{
    TPostmoveListFrm list;
    auto *editor = list.CreateEditor();
    editor->NewFor(employee(1, S("张三"), QStringLiteral("01")));
    // The third message is built from the configured duty label, not from fixed text.
    const QString duty = FieldLabels.DutyName;
    const QStringList expected{
        S("\r调动原因必须填写\t"), S("\r调后部门必须填写\t"), S("\r调后") + duty + S("必须填写\t")};
    editor->OkBtn1->click();
    QCOMPARE(m_prompter->lastText(), expected.at(0));
    editor->cmbMoveReason1->setEditText(S("工作需要"));
    editor->OkBtn1->click();
    QCOMPARE(m_prompter->lastText(), expected.at(1));
    editor->SetNewDepartment(QStringLiteral("02"), S("分厂"));
    editor->OkBtn1->click();
    QCOMPARE(m_prompter->lastText(), expected.at(2));
    QCOMPARE(count(QStringLiteral("select count(*) from postmove")), 0);
    // A duty typed freely, not from the list, is taken.
    editor->cmbDuty21->setEditText(S("临时岗"));
    editor->OkBtn1->click();
    QCOMPARE(count(QStringLiteral("select count(*) from postmove")), 1);
    // presentPost(1) is expected to hold the new duty at index 1.
    QCOMPARE(presentPost(1).value(1), QVariant(S("临时岗")));

    // After these two records are stored, the list's set holds three moves, so deleting the first
    // should leave ids 2 and 3.
    for (int emp : {2, 3}) {
        RPostmove m = Postmove::sample(emp);
        QVERIFY(list.ModuleSet().PostRecord(m));
    }
    list.ModuleSet().Query()->First();
    RPostmove first;
    list.ModuleSet().ReadRecord(first);
    editor->ShowView(first);
    m_prompter->clear();
    m_prompter->answer(MessageButton::Ok);
    // Deleting from the edit window keeps it open in viewing mode on the next record, id 2, and
    // the grid drops to 2 rows.
    editor->DeleteAction1->trigger();
    QCOMPARE(m_prompter->shown().first().text, S("\r确定要删除记录吗?\t"));
    QCOMPARE(editor->Record().Id, 2);
    QVERIFY(editor->Viewing());
    QCOMPARE(rows(list), 2);
}

void tst_RecordWindows::vacationDeleteClosesAndClosingAsksAboutEdits()
{
    TVacationListFrm list;
    auto *editor = list.CreateEditor();
    editor->NewFor(employee(1, S("张三"), QStringLiteral("01")));
    editor->OkBtn1->click();
    QCOMPARE(m_prompter->lastText(), S("\r休假类别必须填写\t"));
    // Saved pick lists reach the open windows; what was typed stays.
    editor->cmbTyp1->setEditText(S("年假"));
    // SetList followed by the pickListsChanged signal refreshes the open combo boxes: the editor's
    // box and the list's Typ filter both get the three entries, while the text already typed in
    // the editor stays.
    ThePickLists->SetList(15, S("年假\n病假\n探亲假"), true);
    emit LabelNotifier::instance().pickListsChanged();
    QCOMPARE(editor->cmbTyp1->count(), 3);
    QCOMPARE(editor->cmbTyp1->currentText(), S("年假"));
    QCOMPARE(qobject_cast<QComboBox *>(list.FindControl(QStringLiteral("Typ")))->count(), 3);
    // Termdate is left unchecked, so the stored row is expected to have a null Termdate.
    QVERIFY(!editor->edtTermdate1->Checked());
    editor->OkBtn1->click();
    QCOMPARE(count(QStringLiteral("select count(*) from vacation where Termdate is null")), 1);

    // Closing with edits asks; Cancel keeps the window, No drops the edits.
    editor->EditAction1->trigger();
    editor->cmbTyp1->setEditText(S("病假"));
    m_prompter->clear();
    // Cancel makes close() return false and keeps the window. The next attempt answers No, which
    // closes and deletes the window without saving the second type value, so the row that matches
    // the first type is still counted once.
    m_prompter->answer(MessageButton::Cancel);
    QVERIFY(!editor->close());
    QCOMPARE(m_prompter->lastText(), S("\r休假信息已修改, 是否保存?\t\t"));
    m_prompter->answer(MessageButton::No);
    QPointer<QWidget> guard(editor);
    QVERIFY(editor->close());
    flushDeletes();
    QVERIFY(!guard);
    QCOMPARE(count(QStringLiteral("select count(*) from vacation where Typ=:T"),
                 {MakeParameter(QStringLiteral("T"), S("年假"))}),
        1);

    // Deleting asks its own question and closes.
    list.ModuleSet().Query()->First();
    list.EditAction1->trigger();
    editor = child<TVacationEditFrm>(&list);
    QVERIFY(editor && editor->Viewing());
    guard = editor;
    m_prompter->clear();
    m_prompter->answer(MessageButton::Ok);
    // Unlike postmove, a vacation delete asks its own question and then closes the edit window,
    // leaving the list empty.
    editor->DeleteAction1->trigger();
    QCOMPARE(m_prompter->lastText(), S("确定要撤消该休假记录吗?"));
    flushDeletes();
    QVERIFY(!guard);
    QCOMPARE(rows(list), 0);
}

void tst_RecordWindows::closingAListAsksAboutEachChangedEditWindow_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<int>("answerRow");
    // Two modules times three answers gives six rows.
    for (const char *module : {"postmove", "vacation"}) {
        const QString name = QLatin1String(module);
        QTest::newRow(qPrintable(name + QStringLiteral(" yes saves")))
            << name << int(MessageButton::Yes);
        QTest::newRow(qPrintable(name + QStringLiteral(" no drops")))
            << name << int(MessageButton::No);
        QTest::newRow(qPrintable(name + QStringLiteral(" cancel keeps both")))
            << name << int(MessageButton::Cancel);
    }
}

// Only the window holding a new, changed record should ask. The viewing window asks nothing, so
// exactly one CloseQuestion appears. Yes stores the approver once, No stores nothing, and Cancel
// keeps the list and the changed window open with its edit intact.
void tst_RecordWindows::closingAListAsksAboutEachChangedEditWindow()
{
    QFETCH(int, answerRow);
    const auto answer = MessageButton(answerRow);
    forModule([this, answer](auto m) {
        using M = decltype(m);
        const QString table = M::spec().Writes.table;
        // The list is on the heap and guarded, since a successful close is expected to delete it
        // along with both of its edit windows.
        QPointer<typename M::List> list = new typename M::List;
        list->show();
        // One edit window with a new record typed in, one only viewing.
        QPointer<typename M::Edit> changed = list->CreateEditor();
        changed->NewFor(employee(1, S("张三"), QStringLiteral("01")));
        M::fill(*changed);
        changeApprover(*changed, S("王总"));
        changed->show();
        typename M::R other = M::sample(2);
        QVERIFY(M::spec().StoreRecord(other));
        QPointer<typename M::Edit> viewing = list->CreateEditor();
        viewing->ShowView(other);
        viewing->show();

        m_prompter->answer(answer);
        const bool closed = list->close();
        flushDeletes();
        QCOMPARE(m_prompter->texts(), QStringList{M::spec().CloseQuestion});
        QCOMPARE(stored(table, S("王总")), answer == MessageButton::Yes ? 1 : 0);
        if (answer == MessageButton::Cancel) {
            QVERIFY(!closed);
            QVERIFY(list && list->isVisible());
            QVERIFY(changed && changed->isVisible() && !changed->Viewing());
            QCOMPARE(changed->Collect().Sanctionman, S("王总"));
            // On Cancel nothing was closed, so the list has to be deleted by hand.
            delete list;
        } else {
            QVERIFY(closed);
            QVERIFY(!list);
            QVERIFY(!changed);
            QVERIFY(!viewing);
        }
    });
}

// Closing the profile runs through its page's edit windows. Cancel keeps the profile and the
// editor visible; No lets the profile close while the typed vacation is dropped, so none is
// stored.
void tst_RecordWindows::closingAProfileWindowAsksAboutItsPagesEditWindows()
{
    // The profile window owns its pages, and through them their edit windows.
    auto *profile = new TaFrm;
    QPointer<TaFrm> guard(profile);
    auto *frame = new TEmpVacationFra(profile);
    REmployees zhang;
    zhang.Employee = employee(1, S("张三"), QStringLiteral("01"));
    frame->ShowEmployee(zhang);
    profile->show();
    frame->Button1->click();
    QPointer<TVacationEditFrm> editor = profile->findChild<TVacationEditFrm *>();
    QVERIFY(editor);
    editor->cmbTyp1->setEditText(S("病假"));

    m_prompter->answer(MessageButton::Cancel);
    QVERIFY(!profile->close());
    QVERIFY(profile->isVisible() && editor && editor->isVisible());
    QCOMPARE(m_prompter->lastText(), S("\r休假信息已修改, 是否保存?\t\t"));

    m_prompter->answer(MessageButton::No);
    QVERIFY(profile->close());
    QVERIFY(!editor || !editor->isVisible());
    // delete on the guard's value does nothing if the profile has already been destroyed.
    delete guard.data();
    QCOMPARE(count(QStringLiteral("select count(*) from vacation")), 0);
}

// The editor is shown and made active before keys are sent, since a QTest key click is delivered
// to a focused widget in the active window.
void tst_RecordWindows::escapeAsksBeforeDroppingEdits()
{
    forModule([this](auto m) {
        using M = decltype(m);
        const QString table = M::spec().Writes.table;
        typename M::R record = M::sample(1);
        QVERIFY(M::spec().StoreRecord(record));
        typename M::List list;
        auto *editor = list.CreateEditor();
        editor->ShowView(record);
        editor->show();
        editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor));
        // Esc typed where the user types.
        auto escape = [editor] {
            QComboBox *box = approverBox(*editor);
            box->setFocus();
            // The key goes to the combo box's line edit, where typing happens, not to the window.
            QTest::keyClick(box->lineEdit(), Qt::Key_Escape);
        };

        // Nothing changed: Esc goes back to the record without a question.
        editor->EditAction1->trigger();
        escape();
        QVERIFY(editor->Viewing());
        QVERIFY(m_prompter->shown().isEmpty());

        struct Step
        {
            MessageButton answer;
            bool viewing;
            int saved;
        };
        // 取消 keeps the edits, 否 drops them, 是 stores them.
        const Step steps[] = {{MessageButton::Cancel, false, 0}, {MessageButton::No, true, 0},
            {MessageButton::Yes, true, 1}};
        for (const Step &step : steps) {
            if (editor->Viewing())
                editor->EditAction1->trigger();
            changeApprover(*editor, S("王总"));
            m_prompter->clear();
            m_prompter->answer(step.answer);
            escape();
            QCOMPARE(m_prompter->lastText(), M::spec().CloseQuestion);
            QCOMPARE(editor->Viewing(), step.viewing);
            QCOMPARE(stored(table, S("王总")), step.saved);
        }
        // After the Yes step the shown record carries the approver that was stored.
        QCOMPARE(editor->Record().Sanctionman, S("王总"));
    });
}

// Each new move is expected to start from the post left by the one before it. The second move's
// from-columns therefore hold the first move's target, 02 with its name and duty, while the
// employee's present post ends at 03 with the second duty.
void tst_RecordWindows::frameStartsEachMoveFromThePresentPost()
{
    for (const auto &[code, name] : std::initializer_list<std::pair<const char *, const char *>>{
             {"01", "总部"}, {"02", "分厂"}, {"03", "仓库"}})
        insertRow(QStringLiteral("department"),
            {{QStringLiteral("Code"), QString::fromLatin1(code)},
                {QStringLiteral("Name"), S(name)}});
    // The frame is on the stack, and each editor it opens closes itself after a successful OK,
    // which is why flushDeletes runs after every move before the next click.
    TEmpPostmoveFra frame;
    REmployees zhang;
    zhang.Employee = employee(1, S("张三"), QStringLiteral("01"));
    frame.ShowEmployee(zhang);

    struct Move
    {
        const char *dept;
        const char *deptName;
        const char *duty;
    };
    for (const Move &to : {Move{"02", "分厂", "主管"}, Move{"03", "仓库", "经理"}}) {
        frame.Button1->click();
        auto *editor = child<TPostmoveEditFrm>(&frame);
        QVERIFY(editor);
        editor->SetNewDepartment(QString::fromLatin1(to.dept), S(to.deptName));
        editor->cmbDuty21->setEditText(S(to.duty));
        editor->cmbMoveReason1->setEditText(S("工作需要"));
        editor->OkBtn1->click();
        flushDeletes();
    }
    TDataSet second;
    TheDatabase->Fill(
        second, QStringLiteral("select DeptId1, DeptName1, Duty1 from postmove where Id=2"));
    QCOMPARE(second.RecordCount(), 1);
    QCOMPARE(second.Fields(0)->AsString(), QStringLiteral("02"));
    QCOMPARE(second.Fields(1)->AsString(), S("分厂"));
    QCOMPARE(second.Fields(2)->AsString(), S("主管"));
    QCOMPARE(presentPost(1).mid(0, 2), (QVariantList{QStringLiteral("03"), S("经理")}));
    QCOMPARE(frame.Grid1->RowCount(), 2);
}

// Employees 1 and 2 are moved under 0101 and employees 3 and 4 under 02. The operator is then
// limited to department 01, and 0101 is expected to count as inside it, so the list shows 2 of 4
// rows. The name search leaves 1, because the other matching employee is in 02, and
// FilterByCode("0") still gives 2.
void tst_RecordWindows::restrictedOperatorSeesOnlyVisibleDepartments()
{
    forModule([this](auto m) {
        using M = decltype(m);
        storeOnePerEmployee<M>();
        // 张三 and 李四 work under 01, 王五 and 张'%_ in 02.
        TheDatabase->Execute(QStringLiteral("update empjoin set DutyDeptId='0101' where EmpId<3"));
        TheDatabase->Execute(QStringLiteral("update empjoin set DutyDeptId='02' where EmpId>=3"));
        TheOperatorRight.EmpRight.AllDepts = false;
        TheOperatorRight.EmpRight.Depts = {RShortDept{QStringLiteral("01")}};

        typename M::List list;
        QCOMPARE(rows(list), 2);
        auto *name = qobject_cast<TqmDBEdit *>(list.FindControl(QStringLiteral("EmpName")));
        name->setText(S("张"));
        list.Button1->click();
        QCOMPARE(rows(list), 1);
        list.FilterByCode(QStringLiteral("0"));
        QCOMPARE(rows(list), 2);

        QList<int> printed;
        SetModalRunner([&printed](QDialog &dialog) {
            if (auto *frm = qobject_cast<TReporterFrm *>(&dialog))
                printed << frm->Reper()->Data().dataSet(QStringLiteral("d0"))->RecordCount();
            return int(QDialog::Rejected);
        });
        list.PrintAction1->trigger();
        // A single record of another department prints nothing of it.
        M::spec().PrintRecord(3);
        M::spec().PrintRecord(1);
        QCOMPARE(printed.first(), 2);
        // Whatever PrintRecord(3) produced lies between the first and last entries. None of those
        // entries may show a row count of 1, whether record 3 opened no report at all or one with
        // an empty d0.
        QVERIFY(!printed.mid(1, printed.size() - 2).contains(1));
        QCOMPARE(printed.last(), 1);

        // Nor do the class operations reach it, by id or by stepping.
        typename M::R r;
        // Record 3 is hidden, so fetching it directly fails. Stepping back from 4 skips the hidden
        // 3 and lands on 2, and stepping forward from 2 finds nothing visible.
        QVERIFY(!M::spec().FetchRecord(3, 0, r));
        QVERIFY(M::spec().FetchRecord(4, -1, r));
        QCOMPARE(r.Id, 2);
        QVERIFY(!M::spec().FetchRecord(2, 1, r));
    });
}

// The four courses are expected to get ids 1 to 4 in the order listed. Restricting the operator to
// department 09 must not hide any of them.
void tst_RecordWindows::catalogueNeedsNoEmployee()
{
    const TModuleSpec<RCourse> &spec = CourseModule();
    QVERIFY(!spec.ListStatement(QString()).contains(QStringLiteral("where")));
    struct Course
    {
        const char *name;
        QVariant hours;
        QVariant fund;
    };
    for (const Course &c : {Course{"安全", 0, 0.0}, Course{"消防", QVariant(), 59.6},
             Course{"急救", 12, 60.0}, Course{"礼仪", 8, QVariant()}}) {
        RCourse course{0, S(c.name), c.hours, c.fund};
        QVERIFY(spec.StoreRecord(course));
    }
    // Catalogues belong to no department: a restricted operator sees them all.
    TheOperatorRight.EmpRight.AllDepts = false;
    TheOperatorRight.EmpRight.Depts = {RShortDept{QStringLiteral("09")}};

    TModuleSet<RCourse> set(spec);
    std::unique_ptr<TModuleWhere> where = spec.MakeWhere();
    struct Case
    {
        QVariant from;
        QVariant to;
        QList<int> ids;
    };
    // 0 is a bound like any other, and a bound is compared as typed.
    for (const Case &c : {Case{0.0, 0.0, {1}}, Case{59.6, QVariant(), {2, 3}},
             Case{QVariant(), 59.6, {1, 2}}, Case{QVariant(), QVariant(), {1, 2, 3, 4}}}) {
        where->Reset();
        where->Criterion(QStringLiteral("CourseFund1"))->SetValue(c.from);
        where->Criterion(QStringLiteral("CourseFund2"))->SetValue(c.to);
        set.Load(*where);
        QList<int> ids;
        for (set.Query()->First(); !set.Query()->Eof(); set.Query()->Next())
            ids << set.Query()->FieldByName(QStringLiteral("CourseId"))->AsInteger();
        QCOMPARE(ids, c.ids);
    }
    where->Reset();
    where->IdFld->SetValue(0);
    set.Load(*where);
    QVERIFY(set.Query()->IsEmpty());

    // Empty numbers stay empty, and numbers stay numbers.
    where->Reset();
    set.Load(*where);
    QVERIFY(set.Query()->Locate(QStringLiteral("CourseId"), 2));
    RCourse second;
    set.ReadRecord(second);
    QVERIFY(second.CourseHours.isNull());
    QCOMPARE(second.CourseFund.toDouble(), 59.6);
    QVERIFY(set.Query()->Locate(QStringLiteral("CourseId"), 3));
    RCourse third;
    set.ReadRecord(third);
    QCOMPARE(third.CourseHours, QVariant(12));

    // 新建 asks for no employee: the dialog opens at once and stores
    // through the list.
    TModuleListFrm<RCourse, TCourseDialog> list(spec, nullptr);
    QCOMPARE(rows(list), 4);
    SetModalRunner([](QDialog &dialog) {
        // TCourseDialog has no Q_OBJECT, so qobject_cast cannot be used here.
        auto *course = dynamic_cast<TCourseDialog *>(&dialog);
        course->findChild<QLineEdit *>(QStringLiteral("edtCourseName1"))->setText(S("叉车"));
        course->fund->setText(QStringLiteral("12.5"));
        course->OkBtn1->click();
        return course->result();
    });
    list.NewAction1->trigger();
    QCOMPARE(rows(list), 5);
    QCOMPARE(count(QStringLiteral("select count(*) from TrainCourses where CourseId=5 and "
                                  "CourseHours is null and CourseFund=12.5")),
        1);
}

// QTEST_MAIN creates the application object and runs every slot. The test class is declared in
// this .cpp file, so its moc output is included after it.
QTEST_MAIN(tst_RecordWindows)
#include "tst_recordwindows.moc"
