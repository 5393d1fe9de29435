/*
 * Describes the reward and punishment module as one static spec. The spec holds the select joining
 * rewards to employee and empjoin, the grid fields and their widths, and the find panel items. It
 * also holds the criteria that turn find panel values into clauses, the written columns, and the
 * mapping between columns and RReward members. RewardModule builds the spec on its first call and
 * returns that same instance afterwards.
 */
#include "RewardSet.h"

#include "FieldLabels.h"

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// The trailing space lets text be appended directly. The comma joins are inner joins, so a reward
// whose employee has no empjoin row is not listed.
const QString SelectList = QStringLiteral(
    "select r.*, ej.Code as EmpCode, e.Name as EmpName "
    "from rewards r, employee e, empjoin ej where r.EmpId=e.Id and ej.EmpId=e.Id ");

void declareFields(TQuerySet &set)
{
    // The arguments are kind, name, size (-1 where none applies), a flag passed true for every
    // field, and an optional caption; EmpId has no caption.
    set.AddField(FieldKind::Integer, QStringLiteral("Id"), -1, true, QStringLiteral("Id"));
    set.AddField(FieldKind::Integer, QStringLiteral("EmpId"), -1, true);
    set.AddField(FieldKind::WideString, QStringLiteral("EmpCode"), 20, true, FieldLabels.Code);
    set.AddField(FieldKind::WideString, QStringLiteral("EmpName"), 30, true, S("姓名"));
    set.AddField(FieldKind::WideString, QStringLiteral("Title"), 10, true, S("奖惩类别"));
    set.AddField(FieldKind::Memo, QStringLiteral("Contents"), -1, true, S("奖惩内容"));
    set.AddField(FieldKind::WideString, QStringLiteral("Reasons"), 150, true, S("奖惩原因"));
    set.AddField(FieldKind::DateTime, QStringLiteral("GrantDate"), -1, true, S("奖惩日期"));
    set.AddField(FieldKind::DateTime, QStringLiteral("CancelDate"), -1, true, S("撤消日期"));
    set.AddField(FieldKind::WideString, QStringLiteral("CancelReason"), 150, true, S("撤消原因"));
    // 800 characters leave room for a department's full name, which the edit window stores uncut.
    set.AddField(FieldKind::WideString, QStringLiteral("SanctionDept"), 800, true, S("批准部门"));
    set.AddField(FieldKind::WideString, QStringLiteral("Sanctionman"), 30, true, S("批准人"));
    set.AddField(FieldKind::WideString, QStringLiteral("Notes"), 250, true, S("备注"));
    // Columns as wide as their usual contents, not as their sizes.
    for (const auto &[name, chars] :
        std::initializer_list<std::pair<const char *, int>>{{"Id", 5}, {"EmpId", 6},
            {"EmpCode", 12}, {"EmpName", 10}, {"Title", 8}, {"Contents", 24}, {"Reasons", 20},
            {"CancelReason", 16}, {"SanctionDept", 20}, {"Sanctionman", 10}, {"Notes", 20}})
        set.FieldByName(QLatin1String(name))->SetDisplayWidth(chars);
}

QVector<TFindItem> findPanel()
{
    // Each item pairs a criteria field with a caption, and optionally a control kind and a
    // pick-list number. GrantDate1/2 and CancelDate1/2 form date ranges, the second of each
    // captioned 截止日期.
    return {
        {QStringLiteral("EmpCode"), FieldLabels.Code},
        {QStringLiteral("EmpName"), S("职员姓名")},
        {QStringLiteral("GrantDate1"), S("奖惩日期"), TFindControl::Date},
        {QStringLiteral("GrantDate2"), S("截止日期"), TFindControl::Date},
        {QStringLiteral("Title"), S("奖惩类别"), TFindControl::PickList, 11},
        {QStringLiteral("Reasons"), S("奖惩原因")},
        {QStringLiteral("Contents"), S("奖惩内容")},
        {QStringLiteral("Notes"), S("备    注")},
        {QStringLiteral("Sanctionman"), S("批 准 人"), TFindControl::PickList, 9},
        {QStringLiteral("SanctionDept"), S("批准部门")},
        {QStringLiteral("CancelDate1"), S("撤消日期"), TFindControl::Date},
        {QStringLiteral("CancelDate2"), S("截止日期"), TFindControl::Date},
        {QStringLiteral("CancelReason"), S("撤消原因")},
    };
}

TModuleSpec<RReward> makeSpec()
{
    TModuleSpec<RReward> spec;
    spec.Name = QStringLiteral("Reward");
    spec.ListCaption = S("奖惩记录");
    spec.EditCaption = S("奖惩");
    spec.ListTag = 3;
    spec.FrameTag = 33;
    spec.ListReportGroup = 4;
    spec.RecordReportGroup = 13;
    spec.NewRight = -1;
    spec.SaveRight = 16;
    spec.DeleteRight = 17;
    spec.FrameDeleteRight = 17;
    spec.DeleteQuestion = S("\r\n确定要撤消该记录吗?\t");
    spec.DeleteFailed = S("没有成功撤消该记录");
    spec.SaveFailed = S("保存失败, 记录不存在或被删除");
    spec.CloseQuestion = S("\r奖惩信息已修改, 是否保存?\t\t");
    // %1 is filled in by the caller.
    spec.ListDeleteQuestion = S("\r确定要删除%1的奖惩信息吗?");
    spec.FrameStyleMenu = true;
    // The function itself is stored, so the items are built afresh each time FindPanel is called.
    spec.FindPanel = findPanel;
    // The approving department is picked, never typed, so it is not offered.
    spec.BatchFields = {QStringLiteral("Title"), QStringLiteral("Contents"),
        QStringLiteral("Reasons"), QStringLiteral("GrantDate"), QStringLiteral("CancelDate"),
        QStringLiteral("CancelReason"), QStringLiteral("Sanctionman"), QStringLiteral("Notes")};

    // The arguments are table, key column, the stored columns (EmpId and the editable fields, not
    // the joined EmpCode or EmpName), the failure message, and EmpId once more.
    spec.Writes = {QStringLiteral("rewards"), QStringLiteral("Id"),
        {QStringLiteral("EmpId"), QStringLiteral("Title"), QStringLiteral("Contents"),
            QStringLiteral("Reasons"), QStringLiteral("GrantDate"), QStringLiteral("CancelDate"),
            QStringLiteral("CancelReason"), QStringLiteral("SanctionDept"),
            QStringLiteral("Sanctionman"), QStringLiteral("Notes")},
        S("保存失败, 记录不存在或被删除"), QStringLiteral("EmpId")};
    // Maps every select column to its RReward member, including the joined EmpCode and EmpName,
    // which are read but never written.
    spec.Layout.integer(QStringLiteral("Id"), &RReward::Id)
        .integer(QStringLiteral("EmpId"), &RReward::EmpId)
        .text(QStringLiteral("EmpCode"), &RReward::EmpCode)
        .text(QStringLiteral("EmpName"), &RReward::EmpName)
        .text(QStringLiteral("Title"), &RReward::Title)
        .text(QStringLiteral("Contents"), &RReward::Contents)
        .text(QStringLiteral("Reasons"), &RReward::Reasons)
        .date(QStringLiteral("GrantDate"), &RReward::GrantDate)
        .date(QStringLiteral("CancelDate"), &RReward::CancelDate)
        .text(QStringLiteral("CancelReason"), &RReward::CancelReason)
        .text(QStringLiteral("SanctionDept"), &RReward::SanctionDept)
        .text(QStringLiteral("Sanctionman"), &RReward::Sanctionman)
        .text(QStringLiteral("Notes"), &RReward::Notes);
    // %s takes the criteria text after the join conditions and before the ordering.
    spec.ListSql = SelectList + QStringLiteral("%s order by r.Id");
    // mid(7) drops "select " (7 characters), so the text starts "select top 1 r.*", and "and %s"
    // adds one more condition to the joins.
    spec.FetchSql = QStringLiteral("select top 1 ") + SelectList.mid(7) + QStringLiteral("and %s");
    spec.KeyExpression = QStringLiteral("r.Id");
    spec.Style = TPostStyle::StoreFirst;
    spec.DeclareFields = declareFields;
    spec.MakeWhere = [] {
        return std::make_unique<TRewardWhere>();
    };
    return spec;
}

} // namespace

const TModuleSpec<RReward> &RewardModule()
{
    // A function-local static is built once, on the first call, and the reference stays valid for
    // the program's life.
    static const TModuleSpec<RReward> spec = makeSpec();
    return spec;
}

// Each clause maps a criteria name to a comparison and a column. GrantDate1 is a DateFrom and
// GrantDate2 a DateTo on r.GrantDate, which together form a range. EmpCode and EmpName from the
// find panel have no clause here.
TRewardWhere::TRewardWhere()
    : TModuleWhere({QStringLiteral("r.Id"), QStringLiteral("r.EmpId")},
        {
            {QStringLiteral("Title"), TClause::TextEquals, QStringLiteral("r.Title")},
            {QStringLiteral("Contents"), TClause::Contains, QStringLiteral("r.Contents")},
            {QStringLiteral("Reasons"), TClause::Contains, QStringLiteral("r.Reasons")},
            {QStringLiteral("GrantDate1"), TClause::DateFrom, QStringLiteral("r.GrantDate")},
            {QStringLiteral("GrantDate2"), TClause::DateTo, QStringLiteral("r.GrantDate")},
            {QStringLiteral("CancelDate1"), TClause::DateFrom, QStringLiteral("r.CancelDate")},
            {QStringLiteral("CancelDate2"), TClause::DateTo, QStringLiteral("r.CancelDate")},
            {QStringLiteral("CancelReason"), TClause::Contains, QStringLiteral("r.CancelReason")},
            {QStringLiteral("SanctionDept"), TClause::Contains, QStringLiteral("r.SanctionDept")},
            {QStringLiteral("Sanctionman"), TClause::TextEquals, QStringLiteral("r.Sanctionman")},
            {QStringLiteral("Notes"), TClause::Contains, QStringLiteral("r.Notes")},
        })
{
    // Each Fld member holds the criterion looked up by the same name as its clause above.
    TitleFld = Criterion(QStringLiteral("Title"));
    ContentsFld = Criterion(QStringLiteral("Contents"));
    ReasonsFld = Criterion(QStringLiteral("Reasons"));
    GrantDate1Fld = Criterion(QStringLiteral("GrantDate1"));
    GrantDate2Fld = Criterion(QStringLiteral("GrantDate2"));
    CancelDate1Fld = Criterion(QStringLiteral("CancelDate1"));
    CancelDate2Fld = Criterion(QStringLiteral("CancelDate2"));
    CancelReasonFld = Criterion(QStringLiteral("CancelReason"));
    SanctionDeptFld = Criterion(QStringLiteral("SanctionDept"));
    SanctionmanFld = Criterion(QStringLiteral("Sanctionman"));
    NotesFld = Criterion(QStringLiteral("Notes"));
}
