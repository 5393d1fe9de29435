/*
 * Describes the assessment module as one TModuleSpec<RTest>. It holds the SQL that lists and
 * fetches rows joined with the employee's code and name, the column declarations and widths, the
 * find panel, the columns saved to "tests", and the mapping between columns and RTest members.
 * makeSpec assembles it once, and TestModule hands out that single instance. TTestWhere turns the
 * find panel's values into SQL clauses, keyed by the same criterion names the panel uses.
 */
#include "TestSet.h"

#include "FieldLabels.h"
#include "OptionOpener.h"

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// The joins with employee and empjoin supply EmpCode and EmpName; the trailing space lets ListSql
// and FetchSql append text directly.
const QString SelectList
    = QStringLiteral("select r.*, ej.Code as EmpCode, e.Name as EmpName "
                     "from tests r, employee e, empjoin ej where r.EmpId=e.Id and ej.EmpId=e.Id ");

// Declares the result columns with kind, size and caption; the names must match the SELECT's
// columns and the Layout entries below.
void declareFields(TQuerySet &set)
{
    set.AddField(FieldKind::Integer, QStringLiteral("Id"), -1, true, QStringLiteral("Id"));
    set.AddField(FieldKind::Integer, QStringLiteral("EmpId"), -1, true);
    set.AddField(FieldKind::WideString, QStringLiteral("EmpCode"), 20, true, FieldLabels.Code);
    set.AddField(FieldKind::WideString, QStringLiteral("EmpName"), 30, true, S("姓名"));
    set.AddField(FieldKind::WideString, QStringLiteral("TesType"), 50, true, S("考核类别"));
    set.AddField(FieldKind::WideString, QStringLiteral("TesTerm"), 50, true, S("考核期间"));
    set.AddField(FieldKind::DateTime, QStringLiteral("Testday"), -1, true, S("考核日期"));
    set.AddField(FieldKind::Float, QStringLiteral("Tesmark"), -1, true, S("考核成绩"));
    set.AddField(FieldKind::WideString, QStringLiteral("Tesgrade"), 50, true, S("考核等级"));
    set.AddField(FieldKind::Memo, QStringLiteral("TesOpinion"), -1, true, S("考核评价"));
    set.AddField(FieldKind::WideString, QStringLiteral("Tesman"), 50, true, S("考核人"));
    set.AddField(FieldKind::WideString, QStringLiteral("Tesnote"), 50, true, S("备注"));
    // Sets list widths by name, so every name here must also be declared above; Testday is not in
    // this list, so SetDisplayWidth is not called for it.
    for (const auto &[name, chars] : std::initializer_list<std::pair<const char *, int>>{{"Id", 5},
             {"EmpId", 6}, {"EmpCode", 12}, {"EmpName", 10}, {"TesType", 12}, {"TesTerm", 12},
             {"Tesmark", 8}, {"Tesgrade", 8}, {"TesOpinion", 24}, {"Tesman", 10}, {"Tesnote", 16}})
        set.FieldByName(QLatin1String(name))->SetDisplayWidth(chars);
}

// Each item's name is a criterion key: Testday1/Testday2 and Tesmark1/Tesmark2 are lower and upper
// bounds that TTestWhere maps to From/To clauses on one column.
QVector<TFindItem> findPanel()
{
    return {
        {QStringLiteral("EmpCode"), FieldLabels.Code},
        {QStringLiteral("EmpName"), S("职员姓名")},
        {QStringLiteral("Testday1"), S("考核日期"), TFindControl::Date},
        {QStringLiteral("Testday2"), S("截止日期"), TFindControl::Date},
        {QStringLiteral("TesType"), S("考核类别"), TFindControl::PickLabel, -1, TestLists::Types()},
        {QStringLiteral("TesTerm"), S("考核期间"), TFindControl::PickLabel, -1, TestLists::Terms()},
        {QStringLiteral("Tesgrade"), S("考核等级"), TFindControl::PickLabel, -1,
            TestLists::Grades()},
        {QStringLiteral("TesOpinion"), S("考核评价")},
        {QStringLiteral("Tesman"), S("考 核 人"), TFindControl::PickList, 9},
        {QStringLiteral("Tesnote"), S("备    注")},
        {QStringLiteral("Tesmark1"), S("考核成绩"), TFindControl::Number},
        {QStringLiteral("Tesmark2"), S("至"), TFindControl::Number},
    };
}

TModuleSpec<RTest> makeSpec()
{
    TModuleSpec<RTest> spec;
    spec.Name = QStringLiteral("Test");
    spec.ListCaption = S("考核记录");
    spec.EditCaption = S("考核");
    spec.ListTag = 24;
    spec.FrameTag = 36;
    spec.ListReportGroup = 32;
    spec.RecordReportGroup = 31;
    spec.NewRight = -1;
    spec.SaveRight = 41;
    spec.DeleteRight = 40;
    spec.FrameDeleteRight = 40;
    spec.DeleteQuestion = S("\r\n确定要撤消该记录吗?\t");
    spec.DeleteFailed = S("没有成功撤消该记录");
    spec.SaveFailed = S("保存失败, 记录不存在或被删除");
    spec.CloseQuestion = S("\r考核信息已修改, 是否保存?\t\t");
    spec.ListDeleteQuestion = S("\r确定要删除%1的信息吗?");
    spec.FrameStyleMenu = true;
    // The single setup entry ignores its widget and opens the options editor on the assessment
    // page.
    spec.SetupEntries = {{QStringLiteral("OptionAction1"), S("选项"), [](QWidget *) {
                              EditOptions(OptionPages::Test);
                          }}};
    spec.FindPanel = findPanel;
    // Lists only the assessment's own columns; Id, EmpId and the joined EmpCode and EmpName are
    // not among them.
    spec.BatchFields = {QStringLiteral("TesType"), QStringLiteral("TesTerm"),
        QStringLiteral("Testday"), QStringLiteral("Tesmark"), QStringLiteral("Tesgrade"),
        QStringLiteral("TesOpinion"), QStringLiteral("Tesman"), QStringLiteral("Tesnote")};

    // Saves go to table "tests", keyed by Id. EmpCode and EmpName are not written, because they
    // come from the joined tables, not from this one.
    spec.Writes = {QStringLiteral("tests"), QStringLiteral("Id"),
        {QStringLiteral("EmpId"), QStringLiteral("TesType"), QStringLiteral("TesTerm"),
            QStringLiteral("Testday"), QStringLiteral("Tesmark"), QStringLiteral("Tesgrade"),
            QStringLiteral("TesOpinion"), QStringLiteral("Tesman"), QStringLiteral("Tesnote")},
        S("保存失败, 记录不存在或被删除"), QStringLiteral("EmpId")};
    // Maps each result column to its RTest member; the date and the score go into QVariant
    // members, so a NULL stays apart from a value.
    spec.Layout.integer(QStringLiteral("Id"), &RTest::Id)
        .integer(QStringLiteral("EmpId"), &RTest::EmpId)
        .text(QStringLiteral("EmpCode"), &RTest::EmpCode)
        .text(QStringLiteral("EmpName"), &RTest::EmpName)
        .text(QStringLiteral("TesType"), &RTest::TesType)
        .text(QStringLiteral("TesTerm"), &RTest::TesTerm)
        .date(QStringLiteral("Testday"), &RTest::Testday)
        .number(QStringLiteral("Tesmark"), &RTest::Tesmark)
        .text(QStringLiteral("Tesgrade"), &RTest::Tesgrade)
        .text(QStringLiteral("TesOpinion"), &RTest::TesOpinion)
        .text(QStringLiteral("Tesman"), &RTest::Tesman)
        .text(QStringLiteral("Tesnote"), &RTest::Tesnote);
    // The %s placeholder takes the criteria text, and rows come out in Id order.
    spec.ListSql = SelectList + QStringLiteral("%s order by r.Id");
    // mid(7) drops the leading "select " (seven characters), so the query reads "select top 1 r.*,
    // ej.Code ... ej.EmpId=e.Id and %s"; SelectList's trailing space keeps "and" apart from the
    // last condition.
    spec.FetchSql = QStringLiteral("select top 1 ") + SelectList.mid(7) + QStringLiteral("and %s");
    spec.KeyExpression = QStringLiteral("r.Id");
    spec.Style = TPostStyle::StoreFirst;
    // Runs on a record before it is stored; the score goes through ModuleRows::RoundScore even
    // when it is null.
    spec.Prepare = [](RTest &test) {
        test.Tesmark = ModuleRows::RoundScore(test.Tesmark);
    };
    spec.DeclareFields = declareFields;
    // Each call creates a separate TTestWhere and hands over its ownership through unique_ptr.
    spec.MakeWhere = [] {
        return std::make_unique<TTestWhere>();
    };
    return spec;
}

} // namespace

// The pick-list names are the same texts as the matching field captions.
QString TestLists::Types()
{
    return S("考核类别");
}

QString TestLists::Terms()
{
    return S("考核期间");
}

QString TestLists::Grades()
{
    return S("考核等级");
}

// Built on the first call and shared afterwards; C++ initialises a function-local static once,
// even when first calls run concurrently.
const TModuleSpec<RTest> &TestModule()
{
    static const TModuleSpec<RTest> spec = makeSpec();
    return spec;
}

// The first list gives the base the key columns r.Id and r.EmpId. Each clause entry ties a
// criterion name to a matching rule and the column it tests, so Testday1 and Testday2 bound
// r.Testday from both sides.
TTestWhere::TTestWhere()
    : TModuleWhere({QStringLiteral("r.Id"), QStringLiteral("r.EmpId")},
        {
            {QStringLiteral("TesType"), TClause::Contains, QStringLiteral("r.TesType")},
            {QStringLiteral("TesTerm"), TClause::Contains, QStringLiteral("r.TesTerm")},
            {QStringLiteral("Testday1"), TClause::DateFrom, QStringLiteral("r.Testday")},
            {QStringLiteral("Testday2"), TClause::DateTo, QStringLiteral("r.Testday")},
            {QStringLiteral("Tesmark1"), TClause::NumberFrom, QStringLiteral("r.Tesmark")},
            {QStringLiteral("Tesmark2"), TClause::NumberTo, QStringLiteral("r.Tesmark")},
            {QStringLiteral("Tesgrade"), TClause::TextEquals, QStringLiteral("r.Tesgrade")},
            {QStringLiteral("TesOpinion"), TClause::Contains, QStringLiteral("r.TesOpinion")},
            {QStringLiteral("Tesman"), TClause::TextEquals, QStringLiteral("r.Tesman")},
            {QStringLiteral("Tesnote"), TClause::Contains, QStringLiteral("r.Tesnote")},
        })
{
    // Each name looked up here must be one of the clause names registered above.
    TesTypeFld = Criterion(QStringLiteral("TesType"));
    TesTermFld = Criterion(QStringLiteral("TesTerm"));
    Testday1Fld = Criterion(QStringLiteral("Testday1"));
    Testday2Fld = Criterion(QStringLiteral("Testday2"));
    Tesmark1Fld = Criterion(QStringLiteral("Tesmark1"));
    Tesmark2Fld = Criterion(QStringLiteral("Tesmark2"));
    TesgradeFld = Criterion(QStringLiteral("Tesgrade"));
    TesOpinionFld = Criterion(QStringLiteral("TesOpinion"));
    TesmanFld = Criterion(QStringLiteral("Tesman"));
    TesnoteFld = Criterion(QStringLiteral("Tesnote"));
}
