/*
 * Drives the employee profile window TEmponEditFrm through the work a user does in it: starting,
 * checking, saving, cancelling and deleting employees, stepping through a bound list, switching
 * pages, answering prompts, identity number checks, photos, printing, the salary button, the
 * picker and relabelling. Every test runs once per engine row. init gives a fresh engine, a
 * scripted prompter, operator sa with default rights and departments 01 and 02. Results are read
 * straight from the database with scalar and rows, and settle lets windows that closed themselves
 * be deleted, so a QPointer to them becomes null.
 */
#include "DeptEdit.h"
#include "EmpEditOther.h"
#include "EmpImages.h"
#include "EmpPick.h"
#include "EmpimgSet.h"
#include "EmployeeSet.h"
#include "EmployeeWhere.h"
#include "EmponEdit.h"
#include "Error.h"
#include "FieldLabels.h"
#include "ImageDlg.h"
#include "Operator.h"
#include "PickListCombo.h"
#include "PostmoveList.h"
#include "PostmoveSet.h"
#include "RecordEdit.h"
#include "RecordFixture.h"
#include "ReportRenderer.h"
#include "Reporter.h"
#include "SalaryOpener.h"
#include "TestSupport.h"
#include "qmCtrls.h"
#include "qmDateTimePicker.h"
#include "qmRep.h"

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QtTest>

using namespace RecordFixture;

namespace {

// Fills a dataset with the query and returns the first field of the first row, or a null QVariant
// when no row comes back.
QVariant scalar(const QString &sql)
{
    TDataSet set;
    TheDatabase->Fill(set, sql);
    return set.IsEmpty() ? QVariant() : set.Fields(0)->Value();
}

// A null result converts to 0, so a count query on an empty table reads 0 either way.
int rows(const QString &sql)
{
    return scalar(sql).toInt();
}

// Lets windows that closed themselves go.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Handles whatever the deletions left posted.
    QCoreApplication::processEvents();
}

// qFatal ends the whole run when the employee is missing, because callers pass the result straight
// on and cannot check it.
REmployees loaded(int id)
{
    REmployees e;
    if (!FindEmployee(id, 0, e))
        qFatal("employee %d not found", id);
    return e;
}

// Sets the department box's value directly with the given code and name.
void setDepartment(TEmponEditFrm &w, const QString &code, const QString &name)
{
    RDepartment d;
    d.Code = code;
    d.Name = name;
    w.edtDeptName1->SetDepartment(d);
}

// The least a new employee needs to be stored.
void fillNew(TEmponEditFrm &w, const QString &name, const QString &code)
{
    w.edtName1->setText(name);
    w.edtCode1->setText(code);
    setDepartment(w, QStringLiteral("01"), S("总部"));
}

// An 8 by 8 single-colour PNG; the width 8 is what photoIsFittedToItsBox expects for the full PNG
// picture.
QByteArray pngBytes(const QColor &color)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Each private slot is a test run for every engine row from addEngineRows.
class tst_Profile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { addEngineRows(); }
    void init();
    void cleanup();

    void newEmployeeIsCheckedThenStoredOnce();
    void newStartsFromNothingOfTheEmployeeShown();
    void newNeedsRight9BeforeTyping();
    void deletingTheOnlyEmployeeClosesTheWindow();
    void deletingAnEmployeeTheListNoLongerHolds();
    void steppingStopsAtBothEnds();
    void placesOutOfSightShowTheEmployeeSteppedTo();
    void emptyPagesNameTheEmployee_data();
    void emptyPagesNameTheEmployee();
    void cancelClosesANewEmployeeAndKeepsAStoredOne();
    void closePromptAnswers_data();
    void closePromptAnswers();
    void changesAskBeforeSteppingAway();
    void aPostMoveMadeMeanwhileIsKept();
    void unknownDatesStayNull();
    void aWomansRetirementBaseIsChosenAndKept();
    void oneFailedSaveOneMessage();
    void identityNumbersInTheWindow_data();
    void identityNumbersInTheWindow();
    void aValidNumberFillsBirthdayAndSex();
    void duplicateArchiveNumberAsksNamingTheOther();
    void eventPagesLiveOnAndRefreshReloadsThem();
    void pageEditsKeepTheAttachmentsAsThePageHasThem();
    void printingRendersTheCardWithThePhoto();
    void photoIsFittedToItsBox_data();
    void photoIsFittedToItsBox();
    void salaryButtonWaitsForItsWindow();
    void pickerStartsANewEmployeeThatOutlivesIt();
    void labelsFollowWhenSaved();

private:
    std::unique_ptr<EngineFixture> m_fixture;
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

// The operator is cleared and given only a login id, and default rights leave every department
// visible. Departments 01 and 02 are what fillNew and setDepartment choose.
void tst_Profile::init()
{
    QM_INIT_ENGINE(m_fixture);
    m_prompter = std::make_unique<ScriptedPrompter>();
    TheOperator->Clear();
    TheOperator->LoginId = QStringLiteral("sa");
    TheOperatorRight = ROperatorRight();
    insertRow(QStringLiteral("department"),
        {{QStringLiteral("Code"), QStringLiteral("01")}, {QStringLiteral("Name"), S("总部")}});
    insertRow(QStringLiteral("department"),
        {{QStringLiteral("Code"), QStringLiteral("02")}, {QStringLiteral("Name"), S("工厂")}});
}

// The modal runner is unset before the prompter and engine go, so no later dialog reaches a runner
// built for a finished test.
void tst_Profile::cleanup()
{
    SetModalRunner(nullptr);
    m_prompter.reset();
    m_fixture.reset();
}

void tst_Profile::newEmployeeIsCheckedThenStoredOnce()
{
    TEmponEditFrm w;
    // Empty Hooks: the window is not bound to any employee list.
    w.Hooks = {};
    w.StartNew();
    QVERIFY(w.Editing());
    // The title is compared only up to " — ", so what follows it does not matter.
    QCOMPARE(w.windowTitle().section(QStringLiteral(" — "), 0, 0), S("新职员"));

    // Each missing entry is named in turn, and nothing is written.
    QVERIFY(!w.SaveAction1Execute());
    w.edtName1->setText(S("张三"));
    QVERIFY(!w.SaveAction1Execute());
    w.edtCode1->setText(QStringLiteral("A001"));
    QVERIFY(!w.SaveAction1Execute());
    // One message per refused save, in the order the checks run: name, then the code under its
    // current label, then department.
    QCOMPARE(m_prompter->texts(),
        (QStringList{S("\r\n\r对不起,姓名必须填写.\t\t"),
            S("\r\n\r对不起, %1必须填写.\t\t").arg(FieldLabels.Code),
            S("\r\n\r对不起, 所在部门必须填写.\t\t")}));
    QCOMPARE(rows(QStringLiteral("select count(*) from employee")), 0);

    // Department 02 differs from fillNew's 01, so the joining row below proves the panel's choice
    // was written.
    setDepartment(w, QStringLiteral("02"), S("工厂"));
    w.edtDuty1->setEditText(S("焊工"));
    w.edtYangBaoId1->setText(QStringLiteral("YB-1"));
    w.edtYiBaoId1->setText(QStringLiteral("YI-1"));
    QVERIFY(w.SaveAction1Execute());
    QVERIFY(!w.Editing());
    QCOMPARE(w.windowTitle().section(QStringLiteral(" — "), 0, 0), S("张三"));
    const int id = w.Current().Employee.Id;
    QVERIFY(id > 0);
    QCOMPARE(w.ViewBox(QStringLiteral("Code"))->text(), QStringLiteral("A001"));

    // The joining row holds what the panel showed: the person is in the
    // department at once, and the accounts are stored.
    TDataSet join;
    TheDatabase->Fill(join,
        QStringLiteral("select JoinDeptId, JoinDuty, DutyDeptId, DutyName, YangBaoId, YiBaoId "
                       "from empjoin where EmpId=%1")
            .arg(id));
    QCOMPARE(join.RecordCount(), 1);
    QCOMPARE(join.FieldByName(QStringLiteral("JoinDeptId"))->AsString(), QStringLiteral("02"));
    QCOMPARE(join.FieldByName(QStringLiteral("DutyDeptId"))->AsString(), QStringLiteral("02"));
    QCOMPARE(join.FieldByName(QStringLiteral("DutyName"))->AsString(), S("焊工"));
    QCOMPARE(join.FieldByName(QStringLiteral("YangBaoId"))->AsString(), QStringLiteral("YB-1"));
    QCOMPARE(join.FieldByName(QStringLiteral("YiBaoId"))->AsString(), QStringLiteral("YI-1"));

    // A second save updates the one employee, also when the reload does not
    // find them (an operator who may not see the department).
    TheOperatorRight.EmpRight.AllDepts = false;
    TheOperatorRight.EmpRight.Depts = {RShortDept{QStringLiteral("01")}};
    w.EditAction1Execute();
    w.edtTel1->setText(QStringLiteral("123"));
    QVERIFY(w.SaveAction1Execute());
    w.EditAction1Execute();
    w.edtTel1->setText(QStringLiteral("456"));
    QVERIFY(w.SaveAction1Execute());
    QCOMPARE(rows(QStringLiteral("select count(*) from employee")), 1);
    QCOMPARE(rows(QStringLiteral("select count(*) from empjoin")), 1);
    // The later of the two saves is what is stored.
    QCOMPARE(scalar(QStringLiteral("select Tel from employee")).toString(), QStringLiteral("456"));
}

void tst_Profile::newStartsFromNothingOfTheEmployeeShown()
{
    addEmployee(1, S("王五"), QStringLiteral("W1"));
    // Employee 1's joining row is filled with values that a new employee must not inherit.
    TheDatabase->Execute(
        QStringLiteral("update empjoin set EmployType='合同工', ComeFrom='猎头', JoinDeptId='02', "
                       "BankId='B-9', Joinmarks='老员工' where EmpId=1"));
    TEmponEditFrm w;
    w.ShowEmployee(loaded(1));
    w.NewAction1Execute();
    QCOMPARE(w.edtName1->text(), QString());
    fillNew(w, S("赵六"), QStringLiteral("Z1"));
    QVERIFY(w.SaveAction1Execute());
    const int id = w.Current().Employee.Id;
    QVERIFY(id != 1);
    TDataSet join;
    TheDatabase->Fill(join,
        QStringLiteral("select JoinDate, EmployType, ComeFrom, JoinDeptId, BankId, Joinmarks from "
                       "empjoin where EmpId=%1")
            .arg(id));
    QVERIFY(join.FieldByName(QStringLiteral("JoinDate"))->IsNull());
    QCOMPARE(join.FieldByName(QStringLiteral("EmployType"))->AsString(), QString());
    QCOMPARE(join.FieldByName(QStringLiteral("ComeFrom"))->AsString(), QString());
    // 01 comes from fillNew's department, not from employee 1's 02.
    QCOMPARE(join.FieldByName(QStringLiteral("JoinDeptId"))->AsString(), QStringLiteral("01"));
    QCOMPARE(join.FieldByName(QStringLiteral("BankId"))->AsString(), QString());
    QCOMPARE(join.FieldByName(QStringLiteral("Joinmarks"))->AsString(), QString());
}

void tst_Profile::newNeedsRight9BeforeTyping()
{
    TheOperator->LoginId = QStringLiteral("li");
    // Right 9 is not in the list, so opening a new profile is refused with a message naming 9 and
    // SilentAbort is thrown.
    TheOperator->Rights = QStringLiteral(",10,");
    QVERIFY_THROWS_EXCEPTION(SilentAbort, TEmponEditFrm::OpenNew({}, nullptr));
    QCOMPARE(m_prompter->lastText(), S("\r\n对不起,您没有该功能的操作权限,请与管理员联系(9).\t"));
    for (QWidget *top : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<TEmponEditFrm *>(top));

    // Nor does the photo open without it.
    addEmployee(1, S("王五"), QStringLiteral("W1"));
    TEmponEditFrm w;
    w.ShowEmployee(loaded(1));
    bool opened = false;
    // Records whether any dialog was opened; the photo action must throw before it gets that far.
    SetModalRunner([&opened](QDialog &) {
        opened = true;
        return int(QDialog::Rejected);
    });
    QVERIFY_THROWS_EXCEPTION(SilentAbort, w.PhotoAction1Execute());
    QVERIFY(!opened);
}

void tst_Profile::deletingTheOnlyEmployeeClosesTheWindow()
{
    addEmployee(1, S("王五"), QStringLiteral("W1"));
    TEmployeeSet set;
    TEmployeeWhere where;
    QCOMPARE(BuildEmployeeQuery(set, where), 1);
    QObject owner;
    QPointer<TEmponEditFrm> w = new TEmponEditFrm;
    // The window is bound to the employee set built above, so a delete also reaches that set.
    w->Hooks = GuardedAllEmployeeHooks(&set, &owner);
    w->ShowEmployee(set.ReadEmployees());
    w->show();
    m_prompter->answer(MessageButton::Ok);
    w->DeleteAction1Execute();
    QCOMPARE(m_prompter->shown().first().text, S("\r\n您确定要删除王五的所有信息吗?\t"));
    settle();
    // With no employee left the window closed itself and was deleted once settle ran.
    QVERIFY(w.isNull());
    QCOMPARE(rows(QStringLiteral("select count(*) from employee")), 0);
    QVERIFY(set.Query()->IsEmpty());
}

void tst_Profile::deletingAnEmployeeTheListNoLongerHolds()
{
    addEmployee(1, S("王五"), QStringLiteral("W1"));
    addEmployee(2, S("赵六"), QStringLiteral("Z1"));
    TEmployeeSet set;
    TEmployeeWhere where;
    where.EmpIdFld->SetValue(2);
    QCOMPARE(BuildEmployeeQuery(set, where), 1);
    QObject owner;
    TEmponEditFrm w;
    w.Hooks = GuardedAllEmployeeHooks(&set, &owner);
    w.ShowEmployee(loaded(1));
    m_prompter->answer(MessageButton::Ok);
    w.DeleteAction1Execute();
    QCOMPARE(rows(QStringLiteral("select count(*) from employee where Id=1")), 0);
    QCOMPARE(set.Query()->RecordCount(), 1);
    // After the delete the window moves to the list's remaining employee.
    QCOMPARE(w.Current().Employee.Id, 2);
}

void tst_Profile::steppingStopsAtBothEnds()
{
    addStaff();
    TEmployeeSet set;
    TEmployeeWhere where;
    QCOMPARE(BuildEmployeeQuery(set, where), 4);
    QObject owner;
    // Stepping must stop at both ends whether or not the window is bound to a list.
    for (const bool bound : {true, false}) {
        TEmponEditFrm w;
        if (bound)
            w.Hooks = GuardedAllEmployeeHooks(&set, &owner);
        w.ShowEmployee(loaded(1));
        w.PrevAction1Execute();
        QCOMPARE(w.Current().Employee.Id, 1);
        w.NextAction1Execute();
        QCOMPARE(w.Current().Employee.Id, 2);
        w.ShowEmployee(loaded(4));
        w.NextAction1Execute();
        QCOMPARE(w.Current().Employee.Id, 4);
        // Employee 4's name holds a quote and SQL wildcard characters, and reaches the view box
        // unchanged.
        QCOMPARE(w.ViewBox(QStringLiteral("Name"))->text(), S("张'%_"));
        w.PrevAction1Execute();
        QCOMPARE(w.Current().Employee.Id, 3);
    }
}

void tst_Profile::placesOutOfSightShowTheEmployeeSteppedTo()
{
    addStaff();
    // Each employee gets values ending in their own id, such as tel3 or bio3, so a stale page
    // shows the wrong number.
    TheDatabase->Execute(QStringLiteral("update employee set Tel='tel' || Id, "
                                        "Biography='bio' || Id, S1='s' || Id"));
    TheDatabase->Execute(QStringLiteral("update empjoin set ComeFrom='from' || EmpId"));
    TEmponEditFrm w;
    w.ShowEmployee(loaded(1));
    w.show();
    // Each place names the page node, the tab on that page to bring forward (or none) and how to
    // read its text.
    const struct
    {
        const char *node;
        QWidget *tab; // on the node's page, or none
        std::function<QString()> text;
        const char *prefix;
    } places[] = {
        {"基本信息", w.Panel2, [&w] { return w.ViewBox(QStringLiteral("Tel"))->text(); }, "tel"},
        {"基本信息", w.pnlMemo1,
            [&w] {
                return w.pnlMemo1->findChild<QPlainTextEdit *>(QStringLiteral("vBiography1"))
                    ->toPlainText();
            },
            "bio"},
        {"基本信息", w.Panel4, [&w] { return w.ViewBox(QStringLiteral("S1"))->text(); }, "s"},
        {"入职信息", nullptr, [&w] { return w.ViewBox(QStringLiteral("ComeFrom"))->text(); },
            "from"},
    };
    const auto bringForward = [&w](const auto &place) {
        w.ShowPage(S(place.node));
        if (place.tab)
            w.TabControl2->setCurrentWidget(place.tab);
    };
    // Each place is left behind while the window steps, then shown again.
    int step = 1;
    // Each place is shown and checked, left for the next place, then two steps are taken, bouncing
    // between 1 and 4. Ids go 1 to 3, then 3 to 4 and back to 3, then 3 to 1, then 1 to 3. Then
    // the place is shown again and must match the new employee.
    for (const auto &place : places) {
        bringForward(place);
        QCOMPARE(place.text(), QLatin1String(place.prefix) + QString::number(w.Current().Id));
        // The index of the next place, wrapping from the last back to the first.
        bringForward(places[(&place - places + 1) % std::size(places)]);
        for (int i = 0; i < 2; ++i) {
            if (w.Current().Id == 4)
                step = -1;
            else if (w.Current().Id == 1)
                step = 1;
            step > 0 ? w.NextAction1Execute() : w.PrevAction1Execute();
        }
        bringForward(place);
        QCOMPARE(place.text(), QLatin1String(place.prefix) + QString::number(w.Current().Id));
    }
}

// Each row is a page node, the name of its empty panel, the text naming 张三 and the caption of the
// panel's button.
void tst_Profile::emptyPagesNameTheEmployee_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("button");
    QTest::newRow("dismissal") << S("离职记录") << S("PanelOffNull1")
                               << S("没有 张三 的相关离职信息.") << S("离职");
    QTest::newRow("probation") << S("试用记录") << S("pnlTrialNull1")
                               << S("没有 张三 的相关试用信息.") << S("建立");
    QTest::newRow("joining") << S("入职信息") << S("pnlJoinNull1") << S("没有 张三 的相关入职信息.")
                             << S("建立");
    QTest::newRow("interview") << S("面试信息") << S("pnlApplyNull1")
                               << S("没有 张三 的相关面试信息.") << S("建立");
}

void tst_Profile::emptyPagesNameTheEmployee()
{
    QFETCH(QString, node);
    QFETCH(QString, panel);
    QFETCH(QString, text);
    QFETCH(QString, button);
    addEmployee(1, S("张三"), QStringLiteral("01"));
    // With JoinDate cleared, the joining page shows its empty panel even though the empjoin row
    // exists.
    TheDatabase->Execute(QStringLiteral("update empjoin set JoinDate=null"));
    TEmponEditFrm w;
    w.ShowEmployee(loaded(1));
    w.show();
    w.ShowPage(node);
    auto *shown = w.findChild<QWidget *>(panel);
    QVERIFY(shown);
    QVERIFY(shown->isVisible());
    // The panel's label is named after the panel with Text appended.
    QCOMPARE(shown->findChild<QLabel *>(panel + S("Text"))->text(), text);
    // The button compared is the first push button found in the panel.
    QCOMPARE(shown->findChild<QPushButton *>()->text(), button);
}

void tst_Profile::cancelClosesANewEmployeeAndKeepsAStoredOne()
{
    QPointer<TEmponEditFrm> w = new TEmponEditFrm;
    w->show();
    w->StartNew();
    w->edtName1->setText(S("未存"));
    // A new employee never stored is closed without asking, even with a name typed.
    w->CancelAction1Execute();
    settle();
    QVERIFY(w.isNull());
    QVERIFY(m_prompter->shown().isEmpty());

    addEmployee(1, S("王五"), QStringLiteral("W1"));
    TEmponEditFrm stored;
    stored.ShowEmployee(loaded(1));
    stored.EditAction1Execute();
    stored.edtName1->setText(S("王五五"));
    // Cancelling an edit of a stored employee restores the shown values and writes nothing.
    stored.CancelAction1Execute();
    QVERIFY(!stored.Editing());
    QCOMPARE(stored.ViewBox(QStringLiteral("Name"))->text(), S("王五"));
    QCOMPARE(scalar(QStringLiteral("select Name from employee")).toString(), S("王五"));
}

void tst_Profile::closePromptAnswers_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QString>("stored");
    // 取消 keeps the window and the edit, 否 closes without saving and 是 saves before closing.
    QTest::newRow("取消 stays") << int(MessageButton::Cancel) << false << S("王五");
    QTest::newRow("否 drops") << int(MessageButton::No) << true << S("王五");
    QTest::newRow("是 saves") << int(MessageButton::Yes) << true << S("王老五");
}

void tst_Profile::closePromptAnswers()
{
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(QString, stored);
    addEmployee(1, S("王五"), QStringLiteral("W1"));
    QPointer<TEmponEditFrm> w = new TEmponEditFrm;
    w->ShowEmployee(loaded(1));
    w->show();

    // Nothing edited, nothing asked.
    w->EditAction1Execute();
    // Entering edit mode without changing anything closes without a prompt.
    w->close();
    settle();
    QVERIFY(w.isNull());
    QVERIFY(m_prompter->shown().isEmpty());

    w = new TEmponEditFrm;
    w->ShowEmployee(loaded(1));
    w->show();
    w->EditAction1Execute();
    w->edtName1->setText(S("王老五"));
    m_prompter->answer(static_cast<MessageButton>(answer));
    w->close();
    settle();
    QCOMPARE(m_prompter->shown().size(), 1);
    QCOMPARE(m_prompter->lastText(), S("\r职员王老五信息已修改, 是否保存?\t\t"));
    QCOMPARE(w.isNull(), closes);
    // The window stayed open and editing, so it is deleted here by hand.
    if (!closes) {
        QVERIFY(w->Editing());
        QCOMPARE(w->edtName1->text(), S("王老五"));
        delete w;
    }
    QCOMPARE(scalar(QStringLiteral("select Name from employee")).toString(), stored);
}

void tst_Profile::changesAskBeforeSteppingAway()
{
    addStaff();
    TEmponEditFrm w;
    w.ShowEmployee(loaded(1));
    w.EditAction1Execute();
    w.edtTel1->setText(QStringLiteral("555"));
    // Each of the three actions below must ask first, and 取消 leaves the edit as it was.
    m_prompter->answer(MessageButton::Cancel);
    w.NextAction1Execute();
    QCOMPARE(w.Current().Employee.Id, 1);
    QVERIFY(w.Editing());
    m_prompter->answer(MessageButton::Cancel);
    w.RefreshAction1Execute();
    m_prompter->answer(MessageButton::Cancel);
    w.NewAction1Execute();
    QCOMPARE(w.edtTel1->text(), QStringLiteral("555"));
    QCOMPARE(m_prompter->shown().size(), 3);

    // 否 drops the change and lets the step go ahead.
    m_prompter->answer(MessageButton::No);
    w.NextAction1Execute();
    QCOMPARE(w.Current().Employee.Id, 2);
    QVERIFY(!w.Editing());
    QCOMPARE(scalar(QStringLiteral("select Tel from employee where Id=1")).toString(), QString());
}

void tst_Profile::aPostMoveMadeMeanwhileIsKept()
{
    // Employee 1 starts in department 01 as 职员, so the move below is a visible change.
    addEmployee(1, S("王五"), QStringLiteral("W1"), true, QStringLiteral("01"), S("职员"));
    TEmployeeSet set;
    TEmployeeWhere where;
    QCOMPARE(BuildEmployeeQuery(set, where), 1);
    QObject owner;
    TEmponEditFrm w;
    w.Hooks = GuardedAllEmployeeHooks(&set, &owner);
    w.ShowEmployee(set.ReadEmployees());
    w.EditAction1Execute();
    w.edtTel1->setText(QStringLiteral("123"));

    // Moved to 工厂 while the panel is open: saving the telephone keeps it there.
    RPostmove m = move(1, day(2024, 5, 1), QStringLiteral("02"), S("组长"));
    QVERIFY(PostmoveModule().StoreRecord(m));
    QVERIFY(w.SaveAction1Execute());
    QCOMPARE(
        scalar(QStringLiteral("select DutyDeptId from empjoin")).toString(), QStringLiteral("02"));
    QCOMPARE(scalar(QStringLiteral("select DutyName from empjoin")).toString(), S("组长"));
    QCOMPARE(w.ViewBox(QStringLiteral("DutyName"))->text(), S("组长"));
    // The bound set's row follows the stored post as well.
    QCOMPARE(set.FieldByName(QStringLiteral("DutyDeptId"))->AsString(), QStringLiteral("02"));

    // 修改 starts from the stored post, and a department chosen there is written.
    w.EditAction1Execute();
    // The edit starts from the post the move stored, not from what the panel first showed.
    QCOMPARE(w.edtDeptName1->Code(), QStringLiteral("02"));
    QCOMPARE(w.edtDuty1->currentText(), S("组长"));
    setDepartment(w, QStringLiteral("01"), S("总部"));
    QVERIFY(w.SaveAction1Execute());
    QCOMPARE(
        scalar(QStringLiteral("select DutyDeptId from empjoin")).toString(), QStringLiteral("01"));
}

void tst_Profile::unknownDatesStayNull()
{
    TEmponEditFrm w;
    w.StartNew();
    fillNew(w, S("张三"), QStringLiteral("A1"));
    // Unchecked date pickers stand for unknown dates and are stored as NULL.
    QVERIFY(!w.edtBirthday1->Checked());
    QVERIFY(!w.edtGraduateDate1->Checked());
    QVERIFY(w.SaveAction1Execute());
    QVERIFY(scalar(QStringLiteral("select Birthday from employee")).isNull());
    QVERIFY(scalar(QStringLiteral("select GraduateDate from employee")).isNull());
    QCOMPARE(w.ViewBox(QStringLiteral("Birthday"))->text(), QString());

    w.EditAction1Execute();
    w.edtBirthday1->SetAsDate(day(1990, 6, 1));
    QVERIFY(w.SaveAction1Execute());
    // Once set, the birthday is shown as yyyy-MM-dd.
    QCOMPARE(w.ViewBox(QStringLiteral("Birthday"))->text(), QStringLiteral("1990-06-01"));
}

void tst_Profile::aWomansRetirementBaseIsChosenAndKept()
{
    TEmponEditFrm w;
    w.StartNew();
    fillNew(w, S("李四"), QStringLiteral("A1"));
    w.edtSex1->setCurrentText(S("女"));
    w.edtBirthday1->SetAsDate(day(1975, 3, 10));
    // The date follows what is typed, before anything is stored: 55 plus
    // 16 months of the gradual raise.
    QComboBox *base = w.RetirementFra2->cbRetireBase1;
    base->setCurrentIndex(base->findData(55));
    // Born 1975-03-10, plus 55 years is 2030-03-10, plus 16 months is 2031-07-10.
    QCOMPARE(w.RetirementFra2->RetirementDate(), QDate(2031, 7, 10));
    QVERIFY(w.SaveAction1Execute());
    QCOMPARE(scalar(QStringLiteral("select RetireBase from employee")).toInt(), 55);
    // RetirementFra1 shows the stored result after the save, and its base box cannot be changed
    // there.
    QCOMPARE(w.RetirementFra1->RetirementDate(), QDate(2031, 7, 10));
    QVERIFY(!w.RetirementFra1->cbRetireBase1->isEnabled());

    // Going back to the company's base is a change like any other.
    w.EditAction1Execute();
    QVERIFY(!w.EditsPending());
    // Index 0 is the company's base, stored as NULL.
    base->setCurrentIndex(0);
    QVERIFY(w.EditsPending());
    QVERIFY(w.SaveAction1Execute());
    QVERIFY(scalar(QStringLiteral("select RetireBase from employee")).isNull());
}

void tst_Profile::oneFailedSaveOneMessage()
{
    // The first branch uses PostgreSQL's trigger-function syntax, the second SQLite's
    // RAISE(ABORT). Either way the insert into empjoin fails after the employee row's insert.
    if (TheDatabase->IsSqlServer()) {
        TheDatabase->Execute(
            QStringLiteral("create function qm_refuse() returns trigger language plpgsql as "
                           "'begin raise exception ''insert refused''; end'"));
        TheDatabase->Execute(QStringLiteral("create trigger qm_refuse before insert on empjoin "
                                            "for each row execute function qm_refuse()"));
    } else {
        TheDatabase->Execute(QStringLiteral("create trigger qm_refuse before insert on empjoin "
                                            "begin select raise(abort, 'insert refused'); end"));
    }
    TEmponEditFrm w;
    w.StartNew();
    fillNew(w, S("张三"), QStringLiteral("A1"));
    QVERIFY(!w.SaveAction1Execute());
    // The failure is reported once, and the employee row is gone too: the save leaves no partial
    // employee and keeps the window editing with id 0.
    QCOMPARE(m_prompter->shown().size(), 1);
    QVERIFY(m_prompter->lastText().contains(QStringLiteral("insert refused")));
    QVERIFY(w.Editing());
    QCOMPARE(w.Current().Employee.Id, 0);
    QCOMPARE(rows(QStringLiteral("select count(*) from employee")), 0);
}

void tst_Profile::identityNumbersInTheWindow_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<QString>("stored");
    // Valid and 15-digit numbers save without asking; a lower-case x is stored upper-case. The
    // last two rows ask first and are stored as typed when confirmed.
    QTest::newRow("valid") << S("320102198511200215") << false << S("320102198511200215");
    QTest::newRow("lower-case x") << S("11010519491231002x") << false << S("11010519491231002X");
    QTest::newRow("15 digits") << S("110105491231002") << false << S("110105491231002");
    QTest::newRow("wrong check digit")
        << S("320102198511200216") << true << S("320102198511200216");
    QTest::newRow("wrong date") << S("110105199002300011") << true << S("110105199002300011");
}

void tst_Profile::identityNumbersInTheWindow()
{
    QFETCH(QString, number);
    QFETCH(bool, asks);
    QFETCH(QString, stored);
    TEmponEditFrm w;
    w.StartNew();
    fillNew(w, S("张三"), QStringLiteral("A1"));
    w.edtIdCode1->setText(number);
    if (asks) {
        // 否 returns to the box; 是 saves all the same.
        m_prompter->answer(MessageButton::No);
        QVERIFY(!w.SaveAction1Execute());
        QVERIFY(m_prompter->lastText().contains(S("身份证号")));
        QCOMPARE(rows(QStringLiteral("select count(*) from employee")), 0);
        m_prompter->answer(MessageButton::Yes);
    }
    QVERIFY(w.SaveAction1Execute());
    QCOMPARE(m_prompter->shown().size(), asks ? 2 : 0);
    QCOMPARE(scalar(QStringLiteral("select IdCode from employee")).toString(), stored);
}

void tst_Profile::aValidNumberFillsBirthdayAndSex()
{
    TEmponEditFrm w;
    w.StartNew();
    fillNew(w, S("张三"), QStringLiteral("A1"));
    w.edtIdCode1->setText(S("320102198511200215"));
    // setText does not emit editingFinished, so it is emitted here to run the number check.
    emit w.edtIdCode1->editingFinished();
    QVERIFY(w.edtBirthday1->Checked());
    QCOMPARE(w.edtBirthday1->AsDate().toDateTime().date(), QDate(1985, 11, 20));
    QCOMPARE(w.edtSex1->currentText(), S("男"));

    // What was typed is kept, and a mismatch is pointed out.
    w.edtSex1->setCurrentText(S("女"));
    // Both the text and the index are set to 女.
    w.edtSex1->setCurrentIndex(w.edtSex1->findText(S("女")));
    emit w.edtIdCode1->editingFinished();
    // A second check of the number keeps the sex typed by hand.
    QCOMPARE(w.edtSex1->currentText(), S("女"));
    m_prompter->answer(MessageButton::No);
    QVERIFY(!w.SaveAction1Execute());
    // At save time the mismatch is asked about, naming the sex the number gives.
    QVERIFY(m_prompter->lastText().contains(S("性别(男)")));
}

void tst_Profile::duplicateArchiveNumberAsksNamingTheOther()
{
    addEmployee(1, S("王五"), QStringLiteral("W1"));
    TEmponEditFrm w;
    w.StartNew();
    fillNew(w, S("赵六"), QStringLiteral("W1"));
    m_prompter->answer(MessageButton::No);
    QVERIFY(!w.SaveAction1Execute());
    // The question names the employee already holding code W1 and the code's current label.
    QVERIFY2(m_prompter->lastText().contains(S("王五")), qPrintable(m_prompter->lastText()));
    QVERIFY(m_prompter->lastText().contains(FieldLabels.Code));
    QCOMPARE(rows(QStringLiteral("select count(*) from employee")), 1);

    m_prompter->answer(MessageButton::Yes);
    QVERIFY(w.SaveAction1Execute());
    QCOMPARE(rows(QStringLiteral("select count(*) from employee")), 2);

    // Saved again, the employee is not taken for their own duplicate: only
    // the other one is named.
    m_prompter->clear();
    w.EditAction1Execute();
    m_prompter->answer(MessageButton::Yes);
    QVERIFY(w.SaveAction1Execute());
    // Saving again asks once, about 王五 only, so the employee is not matched against their own row.
    QCOMPARE(m_prompter->shown().size(), 1);
    QVERIFY(m_prompter->lastText().contains(S("王五")));
    QCOMPARE(rows(QStringLiteral("select count(*) from employee")), 2);
}

void tst_Profile::eventPagesLiveOnAndRefreshReloadsThem()
{
    addStaff();
    TEmponEditFrm w;
    w.ShowEmployee(loaded(1));
    w.show();
    // 基本信息 comes first and 离职记录 last, with 调职记录 among the pages.
    QVERIFY(w.PageNames().contains(S("调职记录")));
    QCOMPARE(w.PageNames().first(), S("基本信息"));
    QCOMPARE(w.PageNames().last(), S("离职记录"));

    w.ShowPage(S("调职记录"));
    auto *moves = qobject_cast<TEmpPostmoveFra *>(w.EventPage(S("调职记录")));
    QVERIFY(moves);
    moves->AddRecord();
    auto *editor = moves->findChild<TPostmoveEditFrm *>();
    QVERIFY(editor);
    // Tracks the move editor so its survival across page switches can be checked.
    QPointer<TPostmoveEditFrm> alive(editor);
    w.ShowPage(S("休假记录"));
    w.ShowPage(S("合同管理"));
    w.ShowPage(S("调职记录"));
    QVERIFY(!alive.isNull());
    // Switching back returns the same page object, not a rebuilt one.
    QCOMPARE(w.EventPage(S("调职记录")), moves);
    alive->close();

    // A move stored elsewhere shows after 刷新.
    QCOMPARE(moves->ModuleSet().Query()->RecordCount(), 0);
    RPostmove m = move(1, day(2024, 5, 1), QStringLiteral("02"), S("组长"));
    QVERIFY(PostmoveModule().StoreRecord(m));
    w.RefreshAction1Execute();
    QCOMPARE(moves->ModuleSet().Query()->RecordCount(), 1);
    QCOMPARE(w.ViewBox(QStringLiteral("DutyName"))->text(), S("组长"));
}

void tst_Profile::pageEditsKeepTheAttachmentsAsThePageHasThem()
{
    addEmployee(1, S("王五"), QStringLiteral("W1"));
    TEmponEditFrm w;
    w.ShowEmployee(loaded(1));
    w.show();
    REmpimg image;
    image.EmpId = 1;
    image.Ext = QStringLiteral(".png");
    image.Subject = S("毕业证");
    image.Picture = TPicture::FromData(pngBytes(Qt::red));
    // The attachment is added to the database and to the panel while the window is open, as
    // another part of the program would.
    QVERIFY(TEmpimgSet::InsertImage(image));
    w.Panel3->SetImages(1, TEmpimgSet::ReadImages(1));

    // The custom-field page saved: the attachment added meanwhile stays.
    SetModalRunner([](QDialog &dialog) {
        if (auto *other = qobject_cast<TEmpEditOtherFrm *>(&dialog)) {
            other->edtStr[0]->setText(QStringLiteral("x"));
            other->Button1->click();
            return other->result();
        }
        return int(QDialog::Rejected);
    });
    w.OtherEditClick();
    QCOMPARE(w.Current().Employee.S1, QStringLiteral("x"));
    // Saving the custom fields keeps the attachment both in the window's record and on the panel.
    QCOMPARE(w.Current().Images.size(), 1);
    QCOMPARE(w.Panel3->Images().size(), 1);
}

void tst_Profile::printingRendersTheCardWithThePhoto()
{
    addEmployee(1, S("王五"), QStringLiteral("W1"));
    QVERIFY(TEmployeeSet::SavePhoto(1, TPicture::FromData(pngBytes(Qt::blue))));
    TEmponEditFrm w;
    w.ShowEmployee(loaded(1));
    int group = 0;
    QStringList names;
    bool photoPrinted = false;
    // Intercepts the reporter dialog, loads the first report of group 14 by name and renders it
    // without printing. It then looks for the name and for a d1.Photo object with an image.
    SetModalRunner([&](QDialog &dialog) {
        auto *frm = qobject_cast<TReporterFrm *>(&dialog);
        if (!frm)
            return int(QDialog::Rejected);
        group = frm->GroupId();
        TRep &rep = *frm->Reper();
        const int id = TRep::FindReport(14, frm->ListBox1->item(0)->text());
        rep.LoadTemplate(id);
        ReportRenderer renderer(rep.Report(), rep.Data());
        if (!renderer.findText(S("王五")).isEmpty())
            names << S("王五");
        const ReportTemplate &report = renderer.report();
        for (const ReportBandInstance &instance : renderer.flow()) {
            const QVector<ReportObject> &objects = report.bands.at(instance.band).objects;
            for (int i = 0; i < objects.size(); ++i)
                if (objects.at(i).field == QStringLiteral("d1.Photo")
                    && !renderer.objectImage(instance, i).isNull())
                    photoPrinted = true;
        }
        // Rejected, so nothing is sent to a printer.
        return int(QDialog::Rejected);
    });
    w.PrintAction1Execute();
    QCOMPARE(group, 14);
    QCOMPARE(names, QStringList{S("王五")});
    QVERIFY(photoPrinted);
}

void tst_Profile::photoIsFittedToItsBox_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("width");
    // JPEG at quality 95, so the colour check below has only a little loss to allow for.
    const auto jpeg = [](QImage image) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG", 95);
        return bytes;
    };
    QImage wide(400, 200, QImage::Format_RGB32);
    wide.fill(QColor(220, 30, 30));
    QImage small(40, 50, QImage::Format_RGB32);
    small.fill(QColor(30, 180, 40));
    QImage grey(60, 60, QImage::Format_Grayscale8);
    grey.fill(QColor(90, 90, 90));
    QImage huge(1600, 2000, QImage::Format_RGB32);
    huge.fill(QColor(40, 60, 200));
    // Each expected size is the picture scaled, with its aspect kept, to fit 96 by 120. 400 by 200
    // scales by min(96/400, 120/200) = 0.24 to 96 by 48, and 1600 by 2000 scales by 0.06 to 96 by
    // 120. The last column is the full picture's width.
    QTest::newRow("large JPEG, read scaled down")
        << jpeg(wide) << QSize(96, 48) << QColor(220, 30, 30) << 400;
    QTest::newRow("much larger JPEG, reduced while read")
        << jpeg(huge) << QSize(96, 120) << QColor(40, 60, 200) << 1600;
    QTest::newRow("small JPEG, enlarged")
        << jpeg(small) << QSize(96, 120) << QColor(30, 180, 40) << 40;
    QTest::newRow("grey JPEG") << jpeg(grey) << QSize(96, 96) << QColor(90, 90, 90) << 60;
    QTest::newRow("small PNG, enlarged")
        << pngBytes(Qt::blue) << QSize(96, 96) << QColor(Qt::blue) << 8;
    // A header may claim any size: nothing that large is allocated.
    QByteArray vast = jpeg(small);
    // Finds the SOF0 marker; the height and width fields start 5 bytes on, after the marker, the
    // length and the precision byte.
    const qsizetype frame = vast.indexOf("\xFF\xC0");
    QVERIFY(frame > 0);
    // 0xFDE8 is 65000, written as both height and width.
    vast.replace(frame + 5, 4, QByteArray("\xFD\xE8\xFD\xE8", 4));
    // An invalid size means no photo is expected to be shown.
    QTest::newRow("JPEG claiming 65000 x 65000 pixels") << vast << QSize() << QColor() << 0;
    QTest::newRow("JPEG marker, then garbage")
        << QByteArray("\xFF\xD8\xFF\xE0 not a picture") << QSize() << QColor() << 0;
    QTest::newRow("not a picture") << QByteArray("not a picture") << QSize() << QColor() << 0;
}

void tst_Profile::photoIsFittedToItsBox()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, shown);
    QFETCH(QColor, colour);
    QFETCH(int, width);
    addEmployee(1, S("王五"), QStringLiteral("W1"));
    addEmployee(2, S("赵六"), QStringLiteral("W2"));
    // Only employee 1 gets a photo row; employee 2 has none.
    TheDatabase->Execute(S("insert into photo(EmpId, Ext, Photo) values (1, '.jpg', :Photo)"), {},
        {TxDBParameter{S("Photo"), bytes}});
    TEmponEditFrm w;
    // Shown on opening, gone for an employee without a photo, and back
    // when stepping back to them.
    for (const int id : {1, 2, 1}) {
        w.ShowEmployee(loaded(id));
        const QPixmap pixmap = w.Image1->pixmap();
        // Only employee 1 with a decodable picture shows one; an empty pixmap and 无照片 are expected
        // otherwise.
        const bool hasPhoto = id == 1 && shown.isValid();
        QCOMPARE(pixmap.size(), hasPhoto ? shown : QSize(0, 0));
        QCOMPARE(w.Image1->text(), hasPhoto ? QString() : S("无照片"));
        if (!hasPhoto)
            continue;
        // Colours survive the decoding (no channels swapped, no alpha lost).
        const QImage image = pixmap.toImage();
        const QColor middle = image.pixelColor(image.width() / 2, image.height() / 2);
        // Allows up to 8 per channel for JPEG loss, but the alpha must stay fully opaque.
        QVERIFY2(qAbs(middle.red() - colour.red()) <= 8
                && qAbs(middle.green() - colour.green()) <= 8
                && qAbs(middle.blue() - colour.blue()) <= 8 && middle.alpha() == 255,
            qPrintable(middle.name(QColor::HexArgb)));
    }
    // The whole picture is still there for the photo dialog.
    QCOMPARE(w.Current().Photo.HasImage(), shown.isValid());
    if (shown.isValid())
        QCOMPARE(w.Current().Photo.Image().width(), width);
}

void tst_Profile::salaryButtonWaitsForItsWindow()
{
    addEmployee(1, S("王五"), QStringLiteral("W1"));
    // The previous opener is kept and restored at the end, so later tests see the opener they had.
    const TSalaryOpener previous = SetSalaryOpener(nullptr);
    {
        TEmponEditFrm w;
        w.ShowEmployee(loaded(1));
        w.ShowPage(S("薪资情况"));
        QVERIFY(!w.Button2->isEnabled());
        // With no opener, the salary page's button is disabled and says why in its tooltip.
        QVERIFY(w.Button2->toolTip().contains(S("尚未安装")));
    }
    QString opened;
    // The opener receives the shown employee; recording the name proves the click reached it.
    SetSalaryOpener([&opened](QWidget *, const REmployee &e) { opened = e.Name; });
    {
        TEmponEditFrm w;
        w.ShowEmployee(loaded(1));
        w.ShowPage(S("薪资情况"));
        QVERIFY(w.Button2->isEnabled());
        w.Button2->click();
        QCOMPARE(opened, S("王五"));
    }
    SetSalaryOpener(previous);
}

void tst_Profile::pickerStartsANewEmployeeThatOutlivesIt()
{
    addEmployee(1, S("王五"), QStringLiteral("W1"));
    TEmponEditFrm::Install();
    // The picker is held by a QPointer so its deletion after close can be checked.
    QPointer<TEmpPickFrm> picker = new TEmpPickFrm;
    picker->Refresh();
    QVERIFY(picker->Button3->isEnabled());
    picker->Button3->click();
    TEmponEditFrm *w = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *profile = qobject_cast<TEmponEditFrm *>(top))
            w = profile;
    QVERIFY(w);
    // The new profile is found among top-level widgets and is not the picker's child, so it can
    // outlive the picker.
    QVERIFY(w->parent() != picker);
    QVERIFY(w->Editing());

    // Saved into the picker's list while it is open ...
    fillNew(*w, S("赵六"), QStringLiteral("Z1"));
    QVERIFY(w->SaveAction1Execute());
    // Saved while the picker is open, the new employee joins the picker's list beside 王五.
    QCOMPARE(picker->Set().Query()->RecordCount(), 2);

    // ... and on its own once the picker is gone.
    picker->close();
    settle();
    QVERIFY(picker.isNull());
    w->EditAction1Execute();
    w->edtTel1->setText(QStringLiteral("88"));
    QVERIFY(w->SaveAction1Execute());
    QCOMPARE(scalar(QStringLiteral("select Tel from employee where Name='%1'").arg(S("赵六")))
                 .toString(),
        QStringLiteral("88"));
    // The window was never closed, so it is deleted by hand; the picker's profile opener is then
    // cleared.
    delete w;
    TEmpPickFrm::SetProfileOpener(nullptr);
}

void tst_Profile::labelsFollowWhenSaved()
{
    TEmponEditFrm w;
    // FieldLabels is global, so its value is kept and restored at the end.
    const TFieldLabels saved = FieldLabels;
    FieldLabels.Code = S("工号");
    FieldLabels.S[0] = S("鞋码");
    // Open windows relabel themselves when this signal is emitted.
    emit LabelNotifier::instance().labelsChanged();
    QCOMPARE(w.lblCode1->text(), S("工号"));
    QCOMPARE(w.Panel4->findChildren<QLabel *>().first()->text(), S("鞋码"));
    w.StartNew();
    w.edtName1->setText(S("张三"));
    QVERIFY(!w.SaveAction1Execute());
    // The missing-code message uses the label current at save time.
    QCOMPARE(m_prompter->lastText(), S("\r\n\r对不起, 工号必须填写.\t\t"));
    FieldLabels = saved;
}

QTEST_MAIN(tst_Profile)
#include "tst_profile.moc"
