/*
 * Tests rewards and assessments (the tests table): their search criteria, score rounding, required
 * fields and column limits, rights, employee-profile frames, grid column layouts, printing and
 * department restrictions. init builds the engine, project objects, startup data and departments,
 * loads the "sa" operator and adds staff. cleanup flushes deferred deletes and then undoes these
 * steps in reverse. addRewards and addTests insert fixed rows whose ids the expected-id lists
 * depend on. Global hooks (modal runner, options opener, help observer) are replaced inside tests,
 * and cleanup or scope guards reset them.
 */
#include "DepartmentSet.h"
#include "DeptEdit.h"
#include "EmployeeSet.h"
#include "EmployeeWhere.h"
#include "EmponEdit.h"
#include "Error.h"
#include "HelpBrowser.h"
#include "Operator.h"
#include "OptionOpener.h"
#include "PickListSet.h"
#include "RecordFixture.h"
#include "Reporter.h"
#include "RewardList.h"
#include "TestList.h"
#include "TestSupport.h"
#include "a.h"
#include "qmDBCtrls.h"
#include "qmDBGrids.h"
#include "qmProj.h"
#include "qmRep.h"

#include <QComboBox>
#include <QFileInfo>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace RecordFixture;
using Ids = QList<int>;

namespace {

// Id and EmpId both take the given id, and the duty department is always "01"; editors receive it
// through NewFor.
REmployee employee(int id, const QString &name, const QString &code)
{
    REmployee e;
    e.Id = id;
    e.EmpId = id;
    e.Name = name;
    e.Code = code;
    e.DutyDeptId = QStringLiteral("01");
    return e;
}

// Walks the set's query from First to Eof, which leaves its current row at the end. The ids are
// sorted so comparisons do not depend on the order rows were loaded.
template <typename R> Ids listedIds(const TModuleSet<R> &set)
{
    Ids ids;
    TDataSet *rows = set.Query();
    for (rows->First(); !rows->Eof(); rows->Next())
        ids << rows->FieldByName(QStringLiteral("Id"))->AsInteger();
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Counts the grid's rows, which is what a user sees after any filtering.
int rows(TRecordListFrm &list)
{
    return list.Grid1->RowCount();
}

// The refusal text for a missing right, compared exactly, including its \r\n and \t.
QString rightsMessage(int right)
{
    return QStringLiteral("\r\n对不起,您没有该功能的操作权限,请与管理员联系(%1).\t").arg(right);
}

// Rewards 1 to 4 of the employees 1 to 4, with texts that tell them apart;
// 4 holds a quote and a percent sign.
void addRewards()
{
    // grant and cancel are QVariants so that an empty {} stores NULL, as for the rewards that were
    // never revoked.
    struct Row
    {
        const char *title, *contents, *reasons, *cancelReason, *dept, *man, *notes;
        QVariant grant, cancel;
    };
    const Row rows[] = {
        {"嘉奖", "年度先进", "业绩突出", "", "总公司/销售部", "王总", "一等", day(2025, 1, 10), {}},
        {"警告", "迟到三次", "违反纪律", "表现良好", "总公司/销售部/华北组", "李总", "",
            day(2025, 2, 20), day(2025, 6, 1)},
        {"嘉奖", "节能标兵", "节约成本", "", "总公司/生产部", "王总", "二等", day(2025, 3, 5), {}},
        {"记过", "100%'出勤'", "50%'误差'", "撤销'%", "分公司", "赵总", "x'%", day(2025, 4, 1),
            day(2025, 7, 1)},
    };
    // Ids run from 1 in table order, and reward n belongs to employee n.
    int id = 0;
    for (const Row &r : rows) {
        ++id;
        insertRow(QStringLiteral("rewards"),
            {{QStringLiteral("Id"), id}, {QStringLiteral("EmpId"), id},
                {QStringLiteral("Title"), S(r.title)}, {QStringLiteral("Contents"), S(r.contents)},
                {QStringLiteral("Reasons"), S(r.reasons)},
                {QStringLiteral("CancelReason"), S(r.cancelReason)},
                {QStringLiteral("SanctionDept"), S(r.dept)},
                {QStringLiteral("Sanctionman"), S(r.man)}, {QStringLiteral("Notes"), S(r.notes)},
                {QStringLiteral("GrantDate"), r.grant}, {QStringLiteral("CancelDate"), r.cancel}});
    }
}

// Assessments 1 to 6 of the employees 1 to 4; 5 has no score, 6 a score of 0.
void addTests()
{
    // day and mark are QVariants: QVariant() in row 5 stores a NULL score, while 0.0 in row 6
    // stores a real zero.
    struct Row
    {
        int emp;
        const char *type, *term, *grade, *opinion, *man, *note;
        QVariant day, mark;
    };
    const Row rows[] = {
        {1, "年度考核", "2024年", "优秀", "成绩突出", "王总", "复核", day(2025, 1, 10), 92.5},
        {2, "季度考核", "2025年一季度", "合格", "尚可", "李总", "", day(2025, 4, 2), 60.0},
        {3, "年度", "2024年", "合格", "有待提高", "王总", "", day(2025, 1, 12), 59.6},
        {4, "试用期考核", "入职'%", "不合格", "50%'差'", "赵总", "x'%", day(2025, 5, 1), 59.5},
        {1, "季度考核", "2025年二季度", "", "", "", "", day(2025, 7, 1), QVariant()},
        {2, "季度考核", "2025年二季度", "不合格", "", "", "", day(2025, 7, 2), 0.0},
    };
    int id = 0;
    for (const Row &r : rows) {
        ++id;
        insertRow(QStringLiteral("tests"),
            {{QStringLiteral("Id"), id}, {QStringLiteral("EmpId"), r.emp},
                {QStringLiteral("TesType"), S(r.type)}, {QStringLiteral("TesTerm"), S(r.term)},
                {QStringLiteral("Tesgrade"), S(r.grade)},
                {QStringLiteral("TesOpinion"), S(r.opinion)}, {QStringLiteral("Tesman"), S(r.man)},
                {QStringLiteral("Tesnote"), S(r.note)}, {QStringLiteral("Testday"), r.day},
                {QStringLiteral("Tesmark"), r.mark}});
    }
}

// field may join several criterion names with '|'. value is then a QVariantList holding their
// values in the same order, and expected lists the ids in ascending order.
struct Criterion
{
    const char *field;
    QVariant value;
    Ids expected;
};

// Sets each case's criterion alone and compares the ids listed.
template <typename R>
void checkCriteria(const TModuleSpec<R> &spec, std::initializer_list<Criterion> cases)
{
    // The set and its where object are reused for every case, so each case must start from a reset
    // where.
    TModuleSet<R> set(spec);
    std::unique_ptr<TModuleWhere> where = spec.MakeWhere();
    for (const Criterion &c : cases) {
        where->Reset();
        // Example: "Tesmark1|Tesmark2" with QVariantList{0, 60} sets Tesmark1 to 0 and Tesmark2 to
        // 60.
        QStringList fields = QString::fromLatin1(c.field).split(QLatin1Char('|'));
        QVariantList values = c.value.typeId() == QMetaType::QVariantList ? c.value.toList()
                                                                          : QVariantList{c.value};
        for (int i = 0; i < fields.size(); ++i)
            where->Criterion(fields.at(i))->SetValue(values.at(i));
        set.Load(*where);
        // On failure the message names the field and the value that gave the wrong ids.
        QVERIFY2(listedIds(set) == c.expected,
            qPrintable(QStringLiteral("%1 = %2").arg(QLatin1String(c.field), c.value.toString())));
    }
}

RReward sampleReward(int empId)
{
    // Sets the category and reason that saving requires, plus a grant date.
    RReward r;
    r.EmpId = empId;
    r.Title = S("嘉奖");
    r.Reasons = S("业绩突出");
    r.GrantDate = day(2025, 6, 1);
    return r;
}

// A chain of three departments whose names together are far longer than 50.
QString addLongDepartments()
{
    // Each level's name is a prefix plus a left part of name30, so the three joined names exceed
    // 50 characters, which the caller checks.
    const QString name30 = S("第一事业部综合管理中心人力资源与行政后勤保障服务部门办");
    const QString a = name30.left(30), b = S("华北大区") + name30.left(26),
                  c = S("北京分公司") + name30.left(25);
    // The codes nest by prefix, making 090101 a sub-department of 0901, which is in turn under 09.
    const QStringList codes{QStringLiteral("09"), QStringLiteral("0901"), QStringLiteral("090101")};
    const QStringList names{a, b, c};
    for (int i = 0; i < 3; ++i)
        insertRow(QStringLiteral("department"),
            {{QStringLiteral("Code"), codes.at(i)}, {QStringLiteral("Name"), names.at(i)}});
    // Reloaded so TheDepartments sees the rows just inserted, which the picker and path lookups
    // need.
    TheDepartments->Load();
    return names.join(TDepartmentSet::PathSeparator);
}

} // namespace

class tst_Rewards : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { addEngineRows(); }
    void init();
    void cleanup();

    void rewardCriteriaMatchAsTheyShould();
    void assessmentCriteriaMatchAsTheyShould();
    void scoreBoundsFromTheFindPanelIgnoreTheLocale();
    void scoresAreStoredAsTypedToTwoDecimals_data();
    void scoresAreStoredAsTypedToTwoDecimals();
    void editWindowsCheckTheirRequiredFields();
    void approvingDepartmentKeepsItsWholePath();
    void textsLongerThanTheirColumnsAreRefused();
    void rightsGuardSavesAndDeletes();
    void framesListOneEmployeeAndAskBeforeDeleting();
    void gridsHideTechnicalIdsUntilALayoutShowsThem();
    void printingUsesTheModulesReportGroups();
    void restrictedOperatorSeesOnlyVisibleDepartments();
    void assessmentListsOfferTheirPickListsAndOptions();
    void profileWindowShowsTheEmployeesRecords();
    void everyWindowHasItsHelpPage();

private:
    // Replaces the operator with login "clerk" holding only the given comma-wrapped rights; an
    // empty string grants none.
    void loginWithRights(const QString &rights)
    {
        TheOperator->Clear();
        TheOperator->LoginId = QStringLiteral("clerk");
        TheOperator->Rights = rights;
    }

    std::unique_ptr<EngineFixture> m_fixture;
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

void tst_Rewards::init()
{
    QM_INIT_ENGINE(m_fixture);
    // Project objects, startup data and departments are created in this order after the engine,
    // and cleanup frees them in reverse.
    CreateProjectObjects();
    LoadStartupData();
    CreateDepartments();
    m_prompter = std::make_unique<ScriptedPrompter>();
    TheOperator->Load(QStringLiteral("sa"));
    addStaff();
}

void tst_Rewards::cleanup()
{
    // Widgets queued for deletion are destroyed while the engine and globals they may use still
    // exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetModalRunner(nullptr);
    SetOptionsOpener(nullptr);
    m_prompter.reset();
    TheOperator->Clear();
    // Restores the unrestricted rights that restrictedOperatorSeesOnlyVisibleDepartments narrows.
    TheOperatorRight = ROperatorRight();
    FreeDepartments();
    FreeProjectObjects();
    installGlobals(nullptr);
    m_fixture.reset();
}

void tst_Rewards::rewardCriteriaMatchAsTheyShould()
{
    addRewards();
    // Title and Sanctionman match only whole values ("嘉" finds nothing), while Contents, Reasons,
    // Notes and CancelReason match substrings. "1" fields are inclusive lower date bounds and "2"
    // fields inclusive upper ones: GrantDate1 of 3-5 finds 3 and 4, and CancelDate1 of 6-2 finds
    // only 4 because rewards without a cancel date never match. Quotes, percent signs and the
    // injection-like text are all matched as literal text.
    checkCriteria(RewardModule(),
        {
            {"Title", S("嘉奖"), {1, 3}},
            {"Title", S("嘉"), {}},
            {"Contents", S("先进"), {1}},
            {"Contents", S("%'"), {4}},
            {"Contents", S("x"), {}},
            {"Reasons", S("纪律"), {2}},
            {"Reasons", S("%"), {4}},
            {"GrantDate1", day(2025, 3, 5), {3, 4}},
            {"GrantDate2", day(2025, 2, 20), {1, 2}},
            {"CancelDate1", day(2025, 6, 2), {4}},
            {"CancelDate2", day(2025, 6, 1), {2}},
            {"CancelReason", S("良好"), {2}},
            {"CancelReason", S("'%"), {4}},
            // A department finds what its sub-departments approved.
            {"SanctionDept", S("销售部"), {1, 2}},
            {"SanctionDept", S("华北"), {2}},
            {"SanctionDept", S("人事部"), {}},
            {"Sanctionman", S("王总"), {1, 3}},
            {"Sanctionman", S("王"), {}},
            {"Notes", S("等"), {1, 3}},
            {"Notes", S("'"), {4}},
            {"Notes", S("x' or '1'='1"), {}},
        });
}

void tst_Rewards::assessmentCriteriaMatchAsTheyShould()
{
    addTests();
    // Tesgrade and Tesman match whole values only. Scores use inclusive bounds and never match the
    // NULL score of row 5: Tesmark1 of 0 finds every row but 5; Tesmark1 of 59.6 finds 92.5, 60
    // and 59.6, which are rows 1 to 3; Tesmark2 of 59.6 finds 59.6, 59.5 and 0, which are rows 3,
    // 4 and 6.
    checkCriteria(TestModule(),
        {
            // The category is a substring of the category, not of the code.
            {"TesType", S("年度"), {1, 3}},
            {"TesType", S("季度考核"), {2, 5, 6}},
            {"TesType", S("01"), {}},
            {"TesType", S("'%"), {}},
            {"TesTerm", S("2024"), {1, 3}},
            {"TesTerm", S("'%"), {4}},
            {"TesTerm", S("%"), {4}},
            {"Testday1", day(2025, 5, 1), {4, 5, 6}},
            {"Testday2", day(2025, 1, 12), {1, 3}},
            {"Tesgrade", S("合格"), {2, 3}},
            {"Tesgrade", S("格"), {}},
            {"TesOpinion", S("提高"), {3}},
            {"TesOpinion", S("%'"), {4}},
            {"Tesman", S("王总"), {1, 3}},
            {"Tesman", S("总"), {}},
            {"Tesnote", S("复核"), {1}},
            {"Tesnote", S("'%"), {4}},
            // Scores: a missing score is no 0, and 0 is a bound.
            {"Tesmark1|Tesmark2", QVariantList{0, 60}, {2, 3, 4, 6}},
            {"Tesmark2", 0, {6}},
            {"Tesmark1", 0, {1, 2, 3, 4, 6}},
            {"Tesmark1", 59.6, {1, 2, 3}},
            {"Tesmark2", 59.6, {3, 4, 6}},
            {"Tesmark1", 100, {}},
        });
}

void tst_Rewards::scoreBoundsFromTheFindPanelIgnoreTheLocale()
{
    addTests();
    const QLocale before;
    // The German locale uses a comma as the decimal mark, so the dot in "59.6" would be misread if
    // the find panel followed the locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Restores the previous default locale even when a failed check returns early.
    auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    TTestListFrm list;
    auto *from = qobject_cast<QLineEdit *>(list.FindControl(QStringLiteral("Tesmark1")));
    auto *to = qobject_cast<QLineEdit *>(list.FindControl(QStringLiteral("Tesmark2")));
    QVERIFY(from && to);
    // FindControl returns the find panel's own edit, named edtTesmark11, not an edit from the
    // editor.
    QCOMPARE(from->objectName(), QStringLiteral("edtTesmark11"));
    from->setText(QStringLiteral("59.6"));
    to->setText(QStringLiteral("60"));
    list.Button1->click();
    // Scores from 59.6 to 60 are assessments 3 and 2; the bounds 0 to 0 match only assessment 6.
    QCOMPARE(rows(list), 2);
    from->setText(QStringLiteral("0"));
    to->setText(QStringLiteral("0"));
    list.Button1->click();
    QCOMPARE(rows(list), 1);
}

void tst_Rewards::scoresAreStoredAsTypedToTwoDecimals_data()
{
    QTest::addColumn<QString>("typed");
    // A null stored value means the column must be NULL; shown is the text expected in both the
    // view and the edit fields.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("rounded") << QStringLiteral("86.456") << QVariant(86.46)
                             << QStringLiteral("86.46");
    QTest::newRow("empty") << QString() << QVariant() << QString();
    QTest::newRow("zero") << QStringLiteral("0") << QVariant(0.0) << QStringLiteral("0");
    // 0.004 rounds to 0 and is stored as 0, not as NULL.
    QTest::newRow("rounds to zero")
        << QStringLiteral("0.004") << QVariant(0.0) << QStringLiteral("0");
    QTest::newRow("whole") << QStringLiteral("75") << QVariant(75.0) << QStringLiteral("75");
    // Below 59.995 in binary: a plain product with 100 would round down.
    QTest::newRow("half up") << QStringLiteral("59.995") << QVariant(60.0) << QStringLiteral("60");
}

void tst_Rewards::scoresAreStoredAsTypedToTwoDecimals()
{
    QFETCH(QString, typed);
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    TTestListFrm list;
    auto *editor = list.CreateEditor();
    // The category is the only field editWindowsCheckTheirRequiredFields shows is required, so
    // only it and the score are set.
    editor->NewFor(employee(1, S("张三"), QStringLiteral("01")));
    editor->cmbTesType1->setEditText(S("年度考核"));
    editor->edtTesmark1->setText(typed);
    editor->OkBtn1->click();
    QVERIFY(editor->Viewing());

    TDataSet set;
    TheDatabase->Fill(set, QStringLiteral("select Tesmark from tests"));
    // The tests table starts empty, so the saved assessment is its only row, with id 1.
    QCOMPARE(set.RecordCount(), 1);
    const TField *mark = set.Fields(0);
    QCOMPARE(mark->IsNull(), stored.isNull());
    if (!stored.isNull())
        QCOMPARE(mark->AsFloat(), stored.toDouble());
    auto *view = editor->findChild<QLineEdit *>(QStringLiteral("vwTesmark1"));
    QCOMPARE(view->text(), shown);

    // Read back, the edit panel shows it the same way.
    RTest fetched;
    // Reading the record back and showing it again must give the same text as the view did after
    // saving.
    QVERIFY(TestModule().FetchRecord(1, 0, fetched));
    QCOMPARE(fetched.Tesmark.isNull(), stored.isNull());
    editor->ShowEdit(fetched);
    QCOMPARE(editor->edtTesmark1->text(), shown);
    editor->close();

    // A batch update of the list stores the same text the same way, in
    // the table and in the list's row.
    const TBatchHandler &batch = list.Grid1->BatchHandler();
    // Runs the grid's batch procedure on row 0 with the same typed text, so both save paths are
    // checked for identical rounding.
    QVERIFY(BatchUpdate::Run(
        *list.Grid1->DataSet(), {0}, QStringLiteral("Tesmark"), typed, batch.BatchProc));
    TheDatabase->Fill(set, QStringLiteral("select Tesmark from tests"));
    QCOMPARE(set.Fields(0)->IsNull(), stored.isNull());
    const TField *row = list.Grid1->DataSet()->FieldByName(QStringLiteral("Tesmark"));
    QCOMPARE(row->IsNull(), stored.isNull());
    if (!stored.isNull()) {
        QCOMPARE(set.Fields(0)->AsFloat(), stored.toDouble());
        QCOMPARE(row->AsFloat(), stored.toDouble());
    }
}

void tst_Rewards::editWindowsCheckTheirRequiredFields()
{
    const REmployee zhang = employee(1, S("张三"), QStringLiteral("01"));
    {
        TRewardListFrm list;
        auto *editor = list.CreateEditor();
        editor->NewFor(zhang);
        // A new reward starts with no cancel date.
        QVERIFY(editor->edtCancelDate1->AsDate().isNull());
        editor->OkBtn1->click();
        // Saving is refused first for the missing category and then for the missing reason, and
        // nothing is stored until both are filled.
        QCOMPARE(m_prompter->lastText(), S("\r奖惩类别必须填写\t"));
        editor->cmbTitle1->setEditText(S("嘉奖"));
        editor->OkBtn1->click();
        QCOMPARE(m_prompter->lastText(), S("\r原因必须填写\t"));
        QCOMPARE(count(QStringLiteral("select count(*) from rewards")), 0);
        QVERIFY(!editor->Viewing());

        editor->edtReasons1->setText(S("业绩突出"));
        editor->OkBtn1->click();
        QVERIFY(editor->Viewing());
        QCOMPARE(rows(list), 1);
        // Not revoked: no date at all.
        QCOMPARE(count(QStringLiteral("select count(*) from rewards where CancelDate is null "
                                      "and GrantDate is not null")),
            1);
        QVERIFY(editor->findChild<QLineEdit *>(QStringLiteral("vwCancelDate1"))->text().isEmpty());
    }
    {
        TTestListFrm list;
        auto *editor = list.CreateEditor();
        editor->NewFor(zhang);
        editor->edtTesmark1->setText(QStringLiteral("90"));
        editor->OkBtn1->click();
        QCOMPARE(m_prompter->lastText(), S("\r类别必须填写\t"));
        QCOMPARE(count(QStringLiteral("select count(*) from tests")), 0);
        editor->cmbTesType1->setEditText(S("年度考核"));
        editor->OkBtn1->click();
        QVERIFY(editor->Viewing());
        // The assessment date ends up not null even though the test never enters one.
        QCOMPARE(count(QStringLiteral("select count(*) from tests where Testday is not null")), 1);
    }
}

void tst_Rewards::approvingDepartmentKeepsItsWholePath()
{
    const QString path = addLongDepartments();
    QVERIFY(path.size() > 50);
    TRewardListFrm list;
    auto *editor = list.CreateEditor();
    editor->NewFor(employee(1, S("张三"), QStringLiteral("01")));
    editor->cmbTitle1->setEditText(S("嘉奖"));
    editor->edtReasons1->setText(S("业绩突出"));
    QString openedOn = QStringLiteral("none");
    // Replaces the picker: it records the code it was opened on and always returns department
    // 090101.
    editor->edtSanctionDept1->SetPicker(
        [&openedOn](const QString &code, RDepartment *picked, QWidget *) {
            openedOn = code;
            return TheDepartments->Find(QStringLiteral("090101"), picked);
        });
    editor->btnSanctionDept1->click();
    // On a new record the picker opens with an empty code.
    QVERIFY(openedOn.isEmpty());
    // The field takes the whole path of the picked department, longer than 50 characters.
    QCOMPARE(editor->edtSanctionDept1->text(), path);
    editor->OkBtn1->click();
    QVERIFY2(editor->Viewing(), qPrintable(m_prompter->lastText()));

    RReward stored;
    QVERIFY(RewardModule().FetchRecord(1, 0, stored));
    QCOMPARE(stored.SanctionDept, path);
    // The picker opens on the department picked before.
    editor->EditAction1->trigger();
    editor->btnSanctionDept1->click();
    // Edited again, the picker opens on the code of the department picked before, recovered from
    // the stored path.
    QCOMPARE(openedOn, QStringLiteral("090101"));

    // The middle level finds what its sub-department approved.
    TRewardWhere where;
    where.SanctionDeptFld->SetValue(path.section(TDepartmentSet::PathSeparator, 1, 1));
    TRewardSet set;
    QCOMPARE(set.Load(where), 1);
}

void tst_Rewards::textsLongerThanTheirColumnsAreRefused()
{
    RReward reward = sampleReward(1);
    // Eleven copies of one character, one over the category's limit; the error must name the field
    // and the limit 10.
    reward.Title = QString(11, QChar(0x5956));
    try {
        RewardModule().StoreRecord(reward);
        QFAIL("an 11-character category was stored");
    } catch (const QmError &e) {
        QVERIFY2(e.message().contains(S("奖惩类别")) && e.message().contains(QStringLiteral("10")),
            qPrintable(e.message()));
    }
    reward.Title = QString(10, QChar(0x5956));
    reward.SanctionDept = QString(801, QChar(0x90E8));
    // 801 characters of approving department are refused, and the 800 left after chop(1) are
    // stored and read back whole.
    QVERIFY_THROWS_EXCEPTION(QmError, RewardModule().StoreRecord(reward));
    // Neither refused store left a row.
    QCOMPARE(count(QStringLiteral("select count(*) from rewards")), 0);
    reward.SanctionDept.chop(1);
    QVERIFY(RewardModule().StoreRecord(reward));
    RReward back;
    QVERIFY(RewardModule().FetchRecord(reward.Id, 0, back));
    QCOMPARE(back.SanctionDept.size(), 800);

    // The category box takes no more than the column holds.
    TRewardListFrm list;
    auto *editor = list.CreateEditor();
    editor->NewFor(employee(1, S("张三"), QStringLiteral("01")));
    // The editor's category box limits typing to the same 10 characters.
    QCOMPARE(editor->cmbTitle1->lineEdit()->maxLength(), 10);
}

void tst_Rewards::rightsGuardSavesAndDeletes()
{
    const REmployee zhang = employee(1, S("张三"), QStringLiteral("01"));
    // save and remove are the right numbers for saving and deleting; question is the delete
    // confirmation expected for row 1.
    struct Case
    {
        int save;
        int remove;
        QString question;
    };
    addRewards();
    addTests();
    // First, with no rights, the list's delete and the editor's save are both refused with their
    // right's message and nothing changes. Then, with both rights, clicking OK on the same editor
    // saves it, and deleting row 1 asks the question: Cancel keeps the row, Ok deletes it.
    auto check = [&](auto &list, auto fill, const Case &c, const QString &table) {
        const int before = count(QStringLiteral("select count(*) from ") + table);
        loginWithRights(QString());
        list.RefreshAction1->trigger();
        list.DeleteAction1->trigger();
        QCOMPARE(m_prompter->lastText(), rightsMessage(c.remove));
        auto *editor = list.CreateEditor();
        editor->NewFor(zhang);
        fill(*editor);
        editor->OkBtn1->click();
        QCOMPARE(m_prompter->lastText(), rightsMessage(c.save));
        QCOMPARE(count(QStringLiteral("select count(*) from ") + table), before);

        // For rewards this yields ",16,17,".
        loginWithRights(QStringLiteral(",%1,%2,").arg(c.save).arg(c.remove));
        editor->OkBtn1->click();
        QCOMPARE(count(QStringLiteral("select count(*) from ") + table), before + 1);
        // The list's question names the employee of the row.
        list.Grid1->DataSet()->Locate(QStringLiteral("Id"), 1);
        // The answer is scripted before the action that asks.
        m_prompter->answer(MessageButton::Cancel);
        list.DeleteAction1->trigger();
        QCOMPARE(m_prompter->lastText(), c.question);
        QCOMPARE(count(QStringLiteral("select count(*) from ") + table), before + 1);
        m_prompter->answer(MessageButton::Ok);
        list.DeleteAction1->trigger();
        QCOMPARE(count(QStringLiteral("select count(*) from ") + table), before);
        QCOMPARE(count(QStringLiteral("select count(*) from %1 where Id=1").arg(table)), 0);
    };
    {
        TRewardListFrm list;
        check(
            list,
            [](TRewardEditFrm &e) {
                e.cmbTitle1->setEditText(S("嘉奖"));
                e.edtReasons1->setText(S("业绩"));
            },
            Case{16, 17, S("\r确定要删除张三的奖惩信息吗?")}, QStringLiteral("rewards"));
    }
    {
        TTestListFrm list;
        check(
            list, [](TTestEditFrm &e) { e.cmbTesType1->setEditText(S("年度考核")); },
            Case{41, 40, S("\r确定要删除张三的信息吗?")}, QStringLiteral("tests"));
    }
}

void tst_Rewards::framesListOneEmployeeAndAskBeforeDeleting()
{
    addRewards();
    addTests();
    REmployees zhang;
    zhang.Employee = employee(1, S("张三"), QStringLiteral("01"));
    // Employee 1 has 1 reward and 2 assessments (1 and 5). Button3 deletes the frame's current
    // record, is refused without the right, and otherwise asks a fixed confirmation before
    // removing one row from the grid and the table.
    auto check = [&](auto &frame, int expected, int right, const QString &table) {
        frame.ShowEmployee(zhang);
        QCOMPARE(frame.Grid1->RowCount(), expected);
        const int before = count(QStringLiteral("select count(*) from ") + table);
        loginWithRights(QString());
        frame.Button3->click();
        QCOMPARE(m_prompter->lastText(), rightsMessage(right));
        loginWithRights(QStringLiteral(",%1,").arg(right));
        // Answers Ok in advance so the confirmation deletes.
        m_prompter->answer(MessageButton::Ok);
        frame.Button3->click();
        QCOMPARE(m_prompter->lastText(), S("\r您确定要删除 当前记录 吗?\t\t"));
        QCOMPARE(frame.Grid1->RowCount(), expected - 1);
        QCOMPARE(count(QStringLiteral("select count(*) from ") + table), before - 1);
    };
    TEmpRewardFra rewards;
    QCOMPARE(rewards.objectName(), QStringLiteral("EmpRewardFra"));
    check(rewards, 1, 17, QStringLiteral("rewards"));
    TEmpTestFra tests;
    QCOMPARE(tests.objectName(), QStringLiteral("EmpTestFra"));
    check(tests, 2, 40, QStringLiteral("tests"));
}

void tst_Rewards::gridsHideTechnicalIdsUntilALayoutShowsThem()
{
    addRewards();
    addTests();
    REmployees zhang;
    zhang.Employee = employee(1, S("张三"), QStringLiteral("01"));
    // Collects the field names of the visible columns in column order.
    const auto shown = [](const TqmGridBase &grid) {
        QStringList names;
        for (int i = 0; i < grid.ColumnCount(); ++i)
            if (grid.ColumnVisible(i))
                names << grid.ColumnFieldName(i);
        return names;
    };
    const QStringList tests{"EmpCode", "EmpName", "TesType", "TesTerm", "Testday", "Tesmark",
        "Tesgrade", "TesOpinion", "Tesman", "Tesnote"};
    {
        // Lists and profile pages alike, with their rows in.
        TTestListFrm list;
        QCOMPARE(list.Grid1->RowCount(), 6);
        QCOMPARE(shown(*list.Grid1), tests);
        TEmpTestFra page;
        page.ShowEmployee(zhang);
        QCOMPARE(page.Grid1->RowCount(), 2);
        QCOMPARE(shown(*page.Grid1), tests);
        TRewardListFrm rewards;
        QVERIFY(shown(*rewards.Grid1).contains(QStringLiteral("Title")));
        // The reward grid shows the category but hides both id columns.
        for (const QString &id : {QStringLiteral("Id"), QStringLiteral("EmpId")})
            QVERIFY(!shown(*rewards.Grid1).contains(id));

        // The column chooser's columns: the ids are there to be shown.
        list.Grid1->SetColumnVisible(list.Grid1->ColumnOf(QStringLiteral("Id")), true);
        QVERIFY(list.Grid1->SaveLayout(24));
    }
    // The saved layout shows the id from now on, and only where it was saved.
    TTestListFrm list;
    // A new list loads the saved layout with Id first, while the profile page keeps its default
    // columns.
    QCOMPARE(shown(*list.Grid1), QStringList{"Id"} + tests);
    TEmpTestFra page;
    page.ShowEmployee(zhang);
    QCOMPARE(shown(*page.Grid1), tests);
}

void tst_Rewards::printingUsesTheModulesReportGroups()
{
    addRewards();
    addTests();
    struct Printed
    {
        int group = 0;
        QStringList titles;
        int rows = -1;
    } printed;
    // Captures the report group, the report titles and the row count of dataset "d0", then rejects
    // so nothing is printed.
    SetModalRunner([&printed](QDialog &dialog) {
        if (auto *frm = qobject_cast<TReporterFrm *>(&dialog)) {
            printed.group = frm->GroupId();
            for (int i = 0; i < frm->ListBox1->count(); ++i)
                printed.titles << frm->ListBox1->item(i)->text();
            printed.rows = frm->Reper()->Data().dataSet(QStringLiteral("d0"))->RecordCount();
        }
        return int(QDialog::Rejected);
    });
    // Printing from the list uses the list's group and all its rows; printing from an editor
    // showing record 2 uses the record group and one row.
    auto check = [&](auto &list, int listGroup, int recordGroup, int listed) {
        printed = Printed();
        list.PrintAction1->trigger();
        QCOMPARE(printed.group, listGroup);
        QVERIFY(!printed.titles.isEmpty());
        QCOMPARE(printed.rows, listed);

        printed = Printed();
        auto *editor = list.CreateEditor();
        auto record = editor->Record();
        QVERIFY(editor->Spec().FetchRecord(2, 0, record));
        editor->ShowView(record);
        editor->PrintAction1->trigger();
        QCOMPARE(printed.group, recordGroup);
        QVERIFY(!printed.titles.isEmpty());
        QCOMPARE(printed.rows, 1);
    };
    TRewardListFrm rewards;
    check(rewards, 4, 13, 4);
    TTestListFrm tests;
    check(tests, 32, 31, 6);
}

void tst_Rewards::restrictedOperatorSeesOnlyVisibleDepartments()
{
    addRewards();
    addTests();
    // 张三 and 李四 work under 01, 王五 and 张'%_ in 02.
    TheDatabase->Execute(QStringLiteral("update empjoin set DutyDeptId='0101' where EmpId<3"));
    TheDatabase->Execute(QStringLiteral("update empjoin set DutyDeptId='02' where EmpId>=3"));
    TheOperatorRight.EmpRight.AllDepts = false;
    TheOperatorRight.EmpRight.Depts = {RShortDept{QStringLiteral("01")}};

    TRewardListFrm rewards;
    // Visible are rewards 1 and 2 and assessments 1, 2, 5 and 6.
    QCOMPARE(rows(rewards), 2);
    TTestListFrm tests;
    QCOMPARE(rows(tests), 4);
    RReward reward;
    QVERIFY(!RewardModule().FetchRecord(3, 0, reward));
    // FetchRecord(4, -1) yields reward 2, and FetchRecord(2, 1) on assessments yields 5, because
    // records 3 and 4 belong to hidden employees.
    QVERIFY(RewardModule().FetchRecord(4, -1, reward));
    QCOMPARE(reward.Id, 2);
    RTest test;
    QVERIFY(TestModule().FetchRecord(2, 1, test));
    QCOMPARE(test.Id, 5);
    QVERIFY(!TestModule().FetchRecord(4, 0, test));

    QList<int> printed;
    SetModalRunner([&printed](QDialog &dialog) {
        if (auto *frm = qobject_cast<TReporterFrm *>(&dialog))
            printed << frm->Reper()->Data().dataSet(QStringLiteral("d0"))->RecordCount();
        return int(QDialog::Rejected);
    });
    rewards.PrintAction1->trigger();
    tests.PrintAction1->trigger();
    // Printing hidden records by id must not yield a one-row report.
    RewardModule().PrintRecord(3);
    TestModule().PrintRecord(4);
    QCOMPARE(printed.value(0), 2);
    QCOMPARE(printed.value(1), 4);
    QVERIFY(!printed.mid(2).contains(1));
}

void tst_Rewards::assessmentListsOfferTheirPickListsAndOptions()
{
    // Saves three pick lists, whose items the find panel and editor combos must offer in this
    // order.
    ThePickLists->SaveLists({},
        {{S("考核类别"), S("年度考核\n季度考核")}, {S("考核期间"), S("2024年")},
            {S("考核等级"), S("优秀\n合格")}});
    TTestListFrm list;
    auto items = [](QComboBox *combo) {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    };
    auto *types = qobject_cast<QComboBox *>(list.FindControl(QStringLiteral("TesType")));
    QVERIFY(types);
    QCOMPARE(items(types), (QStringList{S("年度考核"), S("季度考核")}));
    auto *editor = list.CreateEditor();
    QCOMPARE(items(editor->cmbTesgrade1), (QStringList{S("优秀"), S("合格")}));
    QCOMPARE(items(editor->cmbTesTerm1), QStringList{S("2024年")});

    int opened = 0;
    // Records the flags the options action passes, which must select the assessment page.
    SetOptionsOpener([&opened](int flags) { opened = flags; });
    auto *option = list.findChild<QAction *>(QStringLiteral("OptionAction1"));
    QVERIFY(option);
    QCOMPARE(option->text(), S("选项"));
    option->trigger();
    QCOMPARE(opened, int(OptionPages::Test));
}

void tst_Rewards::profileWindowShowsTheEmployeesRecords()
{
    addRewards();
    addTests();
    REmployees li;
    // Employee 2 has reward 2 and assessments 2 and 6.
    QVERIFY(FindEmployee(2, 0, li));
    TEmponEditFrm w;
    w.ShowEmployee(li);
    w.show();
    w.ShowPage(S("奖惩记录"));
    auto *rewards = qobject_cast<TEmpRewardFra *>(w.EventPage(S("奖惩记录")));
    QVERIFY(rewards);
    QCOMPARE(rewards->Grid1->RowCount(), 1);
    w.ShowPage(S("考核情况"));
    auto *tests = qobject_cast<TEmpTestFra *>(w.EventPage(S("考核情况")));
    QVERIFY(tests);
    QCOMPARE(tests->Grid1->RowCount(), 2);

    // A record added on the page is the shown employee's.
    tests->AddRecord();
    auto *editor = tests->findChild<TTestEditFrm *>();
    QVERIFY(editor);
    QCOMPARE(editor->Record().EmpId, 2);
    editor->cmbTesType1->setEditText(S("年度考核"));
    editor->OkBtn1->click();
    QCOMPARE(tests->Grid1->RowCount(), 3);
    QCOMPARE(count(QStringLiteral("select count(*) from tests where EmpId=2")), 3);
}

void tst_Rewards::everyWindowHasItsHelpPage()
{
    QStringList topics;
    SetHelpObserver([&topics](const QString &topic) { topics << topic; });
    // Resets the observer even if a check fails partway.
    auto cleanup = qScopeGuard([] { SetHelpObserver(nullptr); });
    TRewardListFrm rewards;
    TTestListFrm tests;
    QList<QWidget *> windows{&rewards, rewards.CreateEditor(), &tests, tests.CreateEditor()};
    // F1 on each list and editor reports its topic, and each topic must have a help page file on
    // disk.
    for (QWidget *window : windows)
        QTest::keyClick(window, Qt::Key_F1);
    QCOMPARE(topics,
        (QStringList{QStringLiteral("RewardList"), QStringLiteral("RewardEdit"),
            QStringLiteral("TestList"), QStringLiteral("TestEdit")}));
    for (const QString &topic : topics)
        QVERIFY2(QFileInfo::exists(THelpBrowser::PagePath(topic)), qPrintable(topic));
}

QTEST_MAIN(tst_Rewards)
#include "tst_rewards.moc"
