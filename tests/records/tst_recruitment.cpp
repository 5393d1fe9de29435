/*
 * Tests interview applications, joining records, positions and the position picker against an
 * engine fixture that is rebuilt for each test. init adds employee 1 with a joining row, employee
 * 2 without one, and positions 1 and 2, and logs in as "sa". Tests call the record sets' static
 * store, load and delete functions or click window buttons. They check results by counting rows
 * with scalarInt and by reading the texts ScriptedPrompter captured. Dialogs are answered by a
 * lambda given to SetModalRunner, and cleanup resets that lambda before it releases the fixture.
 */
#include "ApplyEdit.h"
#include "EmpjoinSet.h"
#include "EmployeeSet.h"
#include "Error.h"
#include "Operator.h"
#include "PickListCombo.h"
#include "RecordFixture.h"
#include "TestSupport.h"
#include "ZpapplySet.h"
#include "ZpjobList.h"
#include "ZpjobPick.h"
#include "qmDBGrids.h"

#include <QAction>
#include <QPushButton>
#include <QtTest>

using namespace RecordFixture;

namespace {

// Returns the first column of the first row as an int, and 0 when the query returns no row, so a
// missing row and a count of 0 read the same.
int scalarInt(const QString &sql)
{
    TDataSet set;
    TheDatabase->Fill(set, sql);
    return set.IsEmpty() ? 0 : set.Fields(0)->AsInteger();
}

// Every position gets Amount 2. Ids 1 and 2 are taken by init, so tests add further positions from
// id 3.
void addPosition(int id, const QString &name)
{
    insertRow(QStringLiteral("Zpjobs"),
        {{QStringLiteral("Id"), id}, {QStringLiteral("JobName"), name},
            {QStringLiteral("Amount"), 2}});
}

// The name set here is employee 1's for any empId. anInterviewIsOneRowPerEmployee then expects
// employee 2's name after loading, which shows the loaded name comes from the employee row, not
// from this field.
RZpapply applicationOf(int empId, int jobId)
{
    RZpapply a;
    a.EmpId = empId;
    a.EmpName = S("张三");
    a.JobId = jobId;
    a.Faceday = day(2024, 5, 6);
    a.Faceman = S("王经理");
    return a;
}

// Clear comes first so the rights of the "sa" login from init do not carry over. rights uses the
// comma-wrapped form built in eachRightIsChecked, e.g. ",35,36,".
void loginWith(const QString &rights)
{
    TheOperator->Clear();
    TheOperator->LoginId = S("li");
    TheOperator->Rights = rights;
}

// The exact refusal text the prompter records for a missing right, including its \r\n and \t, so
// comparisons must match it character for character.
QString rightsMessage(int right)
{
    return S("\r\n对不起,您没有该功能的操作权限,请与管理员联系(%1).\t").arg(right);
}

} // namespace

class tst_Recruitment : public QObject
{
    Q_OBJECT

private slots:
    // Global data rows make QtTest run every test once for each row that addEngineRows adds.
    void initTestCase_data() { addEngineRows(); }
    void init();
    void cleanup();

    void anInterviewIsOneRowPerEmployee();
    void aDeletedPositionLeavesTheInterviewEditable();
    void joiningIsReadForEveryEmployee();
    void typedCriteriaMatchLiterally_data();
    void typedCriteriaMatchLiterally();
    void aPositionWithInterviewsIsKept();
    void positionsAreMaintainedInTheirList();
    void thePickerPicksOnlyWithAHookAndAPosition();
    void eachRightIsChecked_data();
    void eachRightIsChecked();

private:
    // Created in init by QM_INIT_ENGINE and released last in cleanup, after the objects that use
    // the engine.
    std::unique_ptr<EngineFixture> m_fixture;
    // Captures message texts instead of showing them; tests read them with texts() and lastText()
    // and script answers with answer().
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

void tst_Recruitment::init()
{
    QM_INIT_ENGINE(m_fixture);
    m_prompter = std::make_unique<ScriptedPrompter>();
    TheOperator->Clear();
    TheOperator->LoginId = S("sa");
    addEmployee(1, S("张三"), S("A001"));
    // An applicant: an employee row without a joining row.
    addEmployee(2, S("李四"), QString(), false);
    addPosition(1, S("会计"));
    addPosition(2, S("出纳"));
}

void tst_Recruitment::cleanup()
{
    // Cleared before anything else so a runner captured by one test cannot answer dialogs in the
    // next.
    SetModalRunner(nullptr);
    TheOperator->Clear();
    m_prompter.reset();
    m_fixture.reset();
}

void tst_Recruitment::anInterviewIsOneRowPerEmployee()
{
    RZpapply created = applicationOf(2, 1);
    // Storing a new application fills in its Id, which is checked to be 2, the same as the
    // employee's id.
    QVERIFY(TZpapplySet::StoreApplication(created));
    QCOMPARE(created.Id, 2);

    RZpapply loaded;
    QVERIFY(TZpapplySet::LoadApplication(2, loaded));
    QCOMPARE(loaded.JobName, S("会计"));
    QCOMPARE(loaded.EmpName, S("李四"));
    QVERIFY(loaded.Checkday.isNull());
    loaded.JobId = 2;
    loaded.Checkday = day(2024, 5, 8);
    // Storing an application that has an id updates its row: the count stays 1 and JobId becomes
    // 2.
    QVERIFY(TZpapplySet::StoreApplication(loaded));
    QCOMPARE(scalarInt(S("select count(*) from Zpapply")), 1);
    QCOMPARE(scalarInt(S("select JobId from Zpapply where EmpId=2")), 2);

    // Creating again never overwrites what is there.
    RZpapply again = applicationOf(2, 1);
    again.Faceman = S("赵主管");
    // A second new application for the same employee is refused with QmError, and the stored JobId
    // is still 2.
    QVERIFY_THROWS_EXCEPTION(QmError, TZpapplySet::StoreApplication(again));
    QCOMPARE(scalarInt(S("select JobId from Zpapply where EmpId=2")), 2);

    // A stored interview deleted meanwhile is stored again rather than lost.
    QVERIFY(TZpapplySet::DeleteApplication(loaded));
    // The second delete returns false because the row is already gone.
    QVERIFY(!TZpapplySet::DeleteApplication(loaded));
    // Storing an application with an id whose row is missing inserts it again, so the count
    // returns to 1.
    QVERIFY(TZpapplySet::StoreApplication(loaded));
    QCOMPARE(scalarInt(S("select count(*) from Zpapply")), 1);
}

void tst_Recruitment::aDeletedPositionLeavesTheInterviewEditable()
{
    RZpapply application = applicationOf(1, 2);
    QVERIFY(TZpapplySet::StoreApplication(application));
    // Deleted with plain SQL, which bypasses the check in TZpjobSet that refuses to delete a
    // position with interviews.
    TheDatabase->Execute(S("delete from Zpjobs where Id=2"));

    RZpapply loaded;
    QVERIFY(TZpapplySet::LoadApplication(1, loaded));
    // Loading still succeeds and shows DeletedPositionName() in place of the job name; the other
    // fields are kept.
    QCOMPARE(loaded.JobName, DeletedPositionName());
    QCOMPARE(loaded.Faceman, S("王经理"));

    // The window says why it does not save, and saves once a position is picked.
    TApplyEditFrm editor;
    editor.ViewVisible = false;
    editor.ShowEdit(loaded);
    QCOMPARE(editor.edtJobName1->text(), DeletedPositionName());
    // OK is refused with the prompt, and the row still refers to the deleted position 2.
    editor.OkBtn1->click();
    QCOMPARE(m_prompter->texts(), QStringList{S("\r应聘的招聘项目已被删除, 请重新选择应聘岗位\t")});
    QCOMPARE(scalarInt(S("select JobId from Zpapply where EmpId=1")), 2);

    // The picker is accepted on its current row; the job name checked afterwards shows this is
    // position 1.
    SetModalRunner([](QDialog &dialog) {
        auto &picker = static_cast<TZpjobPickFrm &>(dialog);
        picker.OkBtn1->click();
        return dialog.result();
    });
    editor.btnJob1->click();
    QCOMPARE(editor.edtJobName1->text(), S("会计"));
    // After a position is picked, saving updates the existing row to JobId 1 rather than adding a
    // second row.
    editor.OkBtn1->click();
    QCOMPARE(scalarInt(S("select JobId from Zpapply where EmpId=1")), 1);
    QCOMPARE(scalarInt(S("select count(*) from Zpapply")), 1);
}

void tst_Recruitment::joiningIsReadForEveryEmployee()
{
    RZpapply application = applicationOf(1, 2);
    QVERIFY(TZpapplySet::StoreApplication(application));
    TheDatabase->Execute(S("delete from Zpjobs where Id=2"));

    TEmpjoinSet set;
    // LoadFor returns the number of rows loaded for the employee; its Jobname column shows the
    // deleted-position name.
    QCOMPARE(set.LoadFor(1), 1);
    REmpjoin join = set.ReadRecord();
    QCOMPARE(join.EmpId, 1);
    QCOMPARE(join.Code, S("A001"));
    QCOMPARE(set.Query()->FieldByName(S("Jobname"))->AsString(), DeletedPositionName());
    // Neither joined nor interviewed: still there, with empty joining data.
    QCOMPARE(set.LoadFor(2), 1);
    QCOMPARE(set.ReadRecord().EmpName, S("李四"));
    QVERIFY(TEmpjoinSet::FetchRecord(1, 1, join));
    QCOMPARE(join.EmpId, 2);

    join.JoinDate = day(2024, 6, 1);
    join.EmployType = S("合同工");
    join.Jointype = S("招聘");
    // Storing creates a joining row for employee 2 with the typed fields, and DeleteJoining
    // removes it again.
    QVERIFY(TEmpjoinSet::StoreJoining(join));
    QCOMPARE(scalarInt(S("select count(*) from empjoin where EmpId=2 and Jointype='招聘'")), 1);
    QVERIFY(TEmpjoinSet::DeleteJoining(join));
    QCOMPARE(scalarInt(S("select count(*) from empjoin where EmpId=2")), 0);
}

void tst_Recruitment::typedCriteriaMatchLiterally_data()
{
    // typed is the text set as the job-name criterion; positions is how many positions it must
    // match.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("positions");
    QTest::newRow("plain") << S("会") << 1;
    QTest::newRow("wildcard") << S("%") << 1;
    QTest::newRow("quote") << S("'") << 1;
    // No name contains "_", so the 0 expected here shows the underscore is matched literally, not
    // as a one-character wildcard.
    QTest::newRow("underscore") << S("_") << 0;
}

void tst_Recruitment::typedCriteriaMatchLiterally()
{
    QFETCH(QString, typed);
    QFETCH(int, positions);
    // Position 3's name holds both a quote and a percent sign, the only name that "%" and "'" can
    // match.
    addPosition(3, S("销售'%"));
    TheDatabase->Execute(S("update Zpjobs set JobName='会计主管' where Id=1"));
    if (typed == S("%") || typed == S("'"))
        TheDatabase->Execute(S("update Zpjobs set JobName='出纳' where Id=1"));

    TZpjobSet jobs;
    TZpjobWhere jobWhere;
    jobWhere.JobNameFld->SetValue(typed);
    // Example: "会" matches only position 1 after its rename, and "%" matches only position 3.
    QCOMPARE(jobs.Load(jobWhere), positions);

    RZpapply application = applicationOf(1, 3);
    QVERIFY(TZpapplySet::StoreApplication(application));
    TZpapplySet applications;
    TZpapplyWhere applyWhere;
    applyWhere.JobNameFld->SetValue(typed);
    // Applications are filtered by the name of their position. The one application is on position
    // 3, so only "%" and "'" find it.
    QCOMPARE(applications.Load(applyWhere), typed == S("%") || typed == S("'") ? 1 : 0);
}

void tst_Recruitment::aPositionWithInterviewsIsKept()
{
    RZpapply application = applicationOf(1, 1);
    QVERIFY(TZpapplySet::StoreApplication(application));
    try {
        // Position 1 has an interview, so the delete must throw. The message gives the number of
        // interviews, here 1.
        TZpjobSet::DeleteRecordById(1);
        QFAIL("a position with an interview was deleted");
    } catch (const QmError &e) {
        QCOMPARE(e.message(), S("有1份面试记录应聘该招聘项目, 不能删除."));
    }
    QCOMPARE(scalarInt(S("select count(*) from Zpjobs where Id=1")), 1);
    // Position 2 has no interviews and is deleted, which leaves one position.
    QVERIFY(TZpjobSet::DeleteRecordById(2));
    QCOMPARE(scalarInt(S("select count(*) from Zpjobs")), 1);
}

void tst_Recruitment::positionsAreMaintainedInTheirList()
{
    TZpjobListFrm list;
    // The list opens with the two positions from init.
    QCOMPARE(list.Grid1->DataSet()->RecordCount(), 2);
    list.NewAction1->trigger();
    // The new-record action creates the editor as a child of the list, which is how the test finds
    // it.
    auto *editor = list.findChild<TZpjobEditFrm *>();
    QVERIFY(editor);
    QVERIFY(!editor->Viewing());
    editor->edtAmount1->setText(S("3"));
    editor->OkBtn1->click();
    // With only an amount typed, saving is refused because the position name is required.
    QCOMPARE(m_prompter->texts(), QStringList{S("\r岗位名称必须填写\t")});
    editor->edtJobName1->setText(S("仓管"));
    editor->edtBeginday1->SetAsDate(day(2024, 5, 1));
    // An end date one day before the begin date is refused.
    editor->edtEnday1->SetAsDate(day(2024, 4, 30));
    editor->OkBtn1->click();
    QCOMPARE(m_prompter->lastText(), S("\r结束日期不能早于开始日期\t"));
    editor->edtEnday1->SetAsDate(day(2024, 5, 31));
    editor->OkBtn1->click();
    // After a successful save the editor switches to viewing, the list shows 3 rows, and the new
    // position 3 keeps Amount 3.
    QVERIFY(editor->Viewing());
    QCOMPARE(list.Grid1->DataSet()->RecordCount(), 3);
    QCOMPARE(scalarInt(S("select Amount from Zpjobs where Id=3")), 3);
}

void tst_Recruitment::thePickerPicksOnlyWithAHookAndAPosition()
{
    {
        // Constructed directly, outside PickZpjob, the picker starts with OK disabled.
        TZpjobPickFrm picker;
        QVERIFY(!picker.OkBtn1->isEnabled());
    }
    RZpjob picked;
    SetModalRunner([](QDialog &dialog) {
        // Moves to the last row, position 2, before accepting, so the picked name must be that
        // position's.
        static_cast<TZpjobPickFrm &>(dialog).Grid1->DataSet()->Last();
        static_cast<TZpjobPickFrm &>(dialog).OkBtn1->click();
        return dialog.result();
    });
    QVERIFY(PickZpjob(&picked));
    QCOMPARE(picked.JobName, S("出纳"));

    TheDatabase->Execute(S("delete from Zpjobs"));
    // With no positions left, PickZpjob returns false.
    QVERIFY(!PickZpjob(&picked));
}

void tst_Recruitment::eachRightIsChecked_data()
{
    // Each row names one right that the operator will lack: 35 delete a position, 37 save an
    // interview, 38 delete an interview, 39 delete a joining.
    QTest::addColumn<int>("right");
    QTest::newRow("save an interview") << 37;
    QTest::newRow("delete an interview") << 38;
    QTest::newRow("delete a position") << 35;
    QTest::newRow("delete a joining") << 39;
}

void tst_Recruitment::eachRightIsChecked()
{
    QFETCH(int, right);
    RZpapply application = applicationOf(1, 1);
    // Stored while still logged in as "sa", before the restricted login.
    QVERIFY(TZpapplySet::StoreApplication(application));
    // Captures the application count, its JobId, the position count and the joining count.
    // Comparing it after the action proves the refused action changed nothing.
    const auto snapshot = [] {
        return QList<int>{scalarInt(S("select count(*) from Zpapply")),
            scalarInt(S("select JobId from Zpapply")), scalarInt(S("select count(*) from Zpjobs")),
            scalarInt(S("select count(*) from empjoin"))};
    };
    const QList<int> before = snapshot();
    // All of 35 to 39 except the tested right, e.g. for 37 the string ",35,36,38,39,".
    QString rights = S(",");
    for (int r : {35, 36, 37, 38, 39})
        if (r != right)
            rights += QString::number(r) + S(",");
    loginWith(rights);

    // A saved JobId of 2 would show in the snapshot if the refused save went through.
    application.JobId = 2;
    REmpjoin join;
    join.EmpId = 1;
    if (right == 35) {
        // Through the list, as the user deletes a position.
        TZpjobListFrm list;
        list.Grid1->DataSet()->Last();
        list.DeleteAction1->trigger();
    } else {
        const std::function<bool()> action = right == 37
            ? std::function<bool()>([&] { return TZpapplySet::StoreApplication(application); })
            : right == 38
            ? std::function<bool()>([&] { return TZpapplySet::DeleteApplication(application); })
            : std::function<bool()>([&] { return TEmpjoinSet::DeleteJoining(join); });
        // Each direct call is refused by throwing SilentAbort after the rights message is
        // prompted.
        QVERIFY_THROWS_EXCEPTION(SilentAbort, action());
    }
    QCOMPARE(m_prompter->lastText(), rightsMessage(right));
    QCOMPARE(snapshot(), before);
}

QTEST_MAIN(tst_Recruitment)
#include "tst_recruitment.moc"
