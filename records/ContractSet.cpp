/*
 * Describes the contract module as data for the shared list, edit and profile code. It defines a
 * query joining each contract to its employee's personal and join columns, along with the grid's
 * fields, the find panel and its criteria, the stored columns and the record layout. makeSpec
 * gathers these into one spec, which ContractModule builds on first use. The grid shows more than
 * the record holds: the employee details and Validays are listed only. They are never loaded into
 * RContract or written.
 */
#include "ContractSet.h"

#include "EmployeeWhere.h"
#include "FieldLabels.h"
#include "OptionOpener.h"

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Only the columns the set declares: a contract list of a large company
// must not carry every employee column along.
const QString SelectList = QStringLiteral(
    "select c.ContractId, c.EmpId, ej.Code as EmpCode, e.Name as EmpName, e.Sex as EmpSex, "
    "e.Birthday as EmpBirthday, e.Diploma as EmpDiploma, e.Folk as EmpFolk, e.IsMry as EmpIsMry, "
    "e.Address as EmpAddress, ej.JoinDate as EmpJoinDate, e.IdCode as EmpIdCode, c.ContractNo, "
    "c.ContractName, c.ContractType, c.Signdate, c.Validate, c.Invalidate, c.Contractmarks, "
    // Both days count; without either date there is no period to count.
    "case when c.Validate is null or c.Invalidate is null then null "
    "else abs(datediff(d, c.Validate, c.Invalidate))+1 end as Validays "
    "from employee e, empjoin ej, contracts c where e.Id=ej.EmpId and e.Id=c.EmpId ");

// Each of these queries gives one row per distinct stored value. The editor's choices and the find
// panel's Distinct controls both read them.
const QString NamesSql = QStringLiteral("select ContractName from contracts group by ContractName");
const QString TypesSql = QStringLiteral("select ContractType from contracts group by ContractType");

// Declares the columns in the list query's order, giving each its kind, a size for text columns
// and a caption. EmpCode's caption is the custom code label.
void declareFields(TQuerySet &set)
{
    set.AddField(FieldKind::Integer, QStringLiteral("ContractId"), -1, true, QStringLiteral("Id"));
    set.AddField(FieldKind::Integer, QStringLiteral("EmpId"), -1, false);
    set.AddField(FieldKind::WideString, QStringLiteral("EmpCode"), 50, true, FieldLabels.Code);
    set.AddField(FieldKind::WideString, QStringLiteral("EmpName"), 50, true, S("姓名"));
    set.AddField(FieldKind::WideString, QStringLiteral("EmpSex"), 20, true, S("性别"));
    set.AddField(FieldKind::DateTime, QStringLiteral("EmpBirthday"), -1, true, S("出生年月"));
    set.AddField(FieldKind::WideString, QStringLiteral("EmpDiploma"), 50, true, S("文化程度"));
    set.AddField(FieldKind::WideString, QStringLiteral("EmpFolk"), 50, true, S("民族"));
    set.AddField(FieldKind::WideString, QStringLiteral("EmpIsMry"), 50, true, S("婚姻状况"));
    set.AddField(FieldKind::WideString, QStringLiteral("EmpAddress"), 150, true, S("家庭住址"));
    set.AddField(FieldKind::DateTime, QStringLiteral("EmpJoinDate"), -1, true, S("录用时间"));
    set.AddField(FieldKind::WideString, QStringLiteral("EmpIdCode"), 50, true, S("身份证号"));
    set.AddField(FieldKind::WideString, QStringLiteral("ContractNo"), 50, true, S("合同编号"));
    set.AddField(FieldKind::WideString, QStringLiteral("ContractName"), 50, true, S("合同名称"));
    set.AddField(FieldKind::WideString, QStringLiteral("ContractType"), 50, true, S("合同类型"));
    set.AddField(FieldKind::DateTime, QStringLiteral("Signdate"), -1, true, S("签订日期"));
    set.AddField(FieldKind::DateTime, QStringLiteral("Validate"), -1, true, S("生效日期"));
    set.AddField(FieldKind::DateTime, QStringLiteral("Invalidate"), -1, true, S("失效日期"));
    set.AddField(FieldKind::Memo, QStringLiteral("Contractmarks"), -1, true, S("备注"));
    // Validays is computed by the list query, not stored. A contract effective 1 January and
    // ending 10 January has a datediff of 9, giving 10 days; abs keeps the count positive if the
    // dates are swapped.
    set.AddField(FieldKind::Integer, QStringLiteral("Validays"), -1, true, S("有效期"));
    // Columns as wide as their usual contents, not as their sizes.
    for (const auto &[name, chars] :
        std::initializer_list<std::pair<const char *, int>>{{"ContractId", 6}, {"EmpCode", 12},
            {"EmpName", 10}, {"EmpSex", 4}, {"EmpDiploma", 8}, {"EmpFolk", 6}, {"EmpIsMry", 6},
            {"EmpAddress", 20}, {"EmpIdCode", 18}, {"ContractNo", 14}, {"ContractName", 14},
            {"ContractType", 10}, {"Contractmarks", 20}, {"Validays", 6}})
        set.FieldByName(QLatin1String(name))->SetDisplayWidth(chars);
}

// Each date column has a start item and a "截止" item, which become its DateFrom and DateTo criteria
// in TContractWhere.
QVector<TFindItem> findPanel()
{
    // Splitting gives five words. "不限" matches none of ContractStates, while "无固定期限" selects the
    // TExpiry::Unlimited state.
    const QString states = QStringLiteral("失效,有效,提醒,无固定期限,不限");
    return {
        {QStringLiteral("EmpCode"), FieldLabels.Code},
        {QStringLiteral("EmpName"), S("职员姓名")},
        {QStringLiteral("Signdate1"), S("签订日期"), TFindControl::Date},
        {QStringLiteral("Signdate2"), S("截止"), TFindControl::Date},
        {QStringLiteral("Validate1"), S("生效日期"), TFindControl::Date},
        {QStringLiteral("Validate2"), S("截止"), TFindControl::Date},
        {QStringLiteral("Invalidate1"), S("失效日期"), TFindControl::Date},
        {QStringLiteral("Invalidate2"), S("截止"), TFindControl::Date},
        {QStringLiteral("ContractType"), S("合同类型"), TFindControl::Distinct, -1, {}, TypesSql},
        {QStringLiteral("ContractName"), S("合同名称"), TFindControl::Distinct, -1, {}, NamesSql},
        {QStringLiteral("Contractmarks"), S("备    注")},
        {QStringLiteral("InvalidHint"), S("到期"), TFindControl::Fixed, -1, {}, {},
            states.split(QLatin1Char(','))},
    };
}

TModuleSpec<RContract> makeSpec()
{
    TModuleSpec<RContract> spec;
    spec.Name = QStringLiteral("Contract");
    spec.ListCaption = S("合同库");
    spec.EditCaption = S("合同");
    spec.ListTag = 15;
    spec.FrameTag = 31;
    spec.ListReportGroup = 20;
    spec.RecordReportGroup = 21;
    spec.NewRight = -1;
    spec.SaveRight = 27;
    spec.DeleteRight = 28;
    spec.FrameDeleteRight = 28;
    spec.DeleteQuestion = S("确定要撤消该记录吗?");
    spec.DeleteFailed = S("没有成功撤消该记录");
    spec.SaveFailed = S("\r保存失败, 记录不存在或被删除\t");
    spec.CloseQuestion = S("\r合同信息已修改, 是否保存?\t\t");
    spec.NeighbourAfterDelete = false;
    // Its edit windows are always opened with all four hooks.
    spec.ClassFallbacks = false;
    spec.FindPanel = findPanel;
    // The setup menu's "选项" entry opens the contract page of the options. The widget argument is
    // not used.
    spec.SetupEntries = {{QStringLiteral("OptionAction1"), QStringLiteral("选项"), [](QWidget *) {
                              EditOptions(OptionPages::Contract);
                          }}};
    spec.BatchFields = {QStringLiteral("ContractNo"), QStringLiteral("ContractName"),
        QStringLiteral("ContractType"), QStringLiteral("Signdate"), QStringLiteral("Validate"),
        QStringLiteral("Invalidate"), QStringLiteral("Contractmarks")};

    // The joined employee columns and Validays are absent from the written columns, so a save
    // changes only the contract's own row, keyed by ContractId.
    spec.Writes = {QStringLiteral("contracts"), QStringLiteral("ContractId"),
        {QStringLiteral("EmpId"), QStringLiteral("ContractNo"), QStringLiteral("ContractName"),
            QStringLiteral("ContractType"), QStringLiteral("Signdate"), QStringLiteral("Validate"),
            QStringLiteral("Invalidate"), QStringLiteral("Contractmarks")},
        S("保存失败, 记录不存在或被删除"), QStringLiteral("EmpId")};
    // The key column here is ContractId, and these two members tell the shared code where the
    // record's key and employee id are held.
    spec.KeyMember = &RContract::ContractId;
    spec.EmpMember = &RContract::EmpId;
    // The layout covers only the contract's own columns plus the employee code and name. The other
    // employee columns and Validays stay in the grid alone.
    spec.Layout.integer(QStringLiteral("ContractId"), &RContract::ContractId)
        .integer(QStringLiteral("EmpId"), &RContract::EmpId)
        .text(QStringLiteral("EmpCode"), &RContract::EmpCode)
        .text(QStringLiteral("EmpName"), &RContract::EmpName)
        .text(QStringLiteral("ContractNo"), &RContract::ContractNo)
        .text(QStringLiteral("ContractName"), &RContract::ContractName)
        .text(QStringLiteral("ContractType"), &RContract::ContractType)
        .date(QStringLiteral("Signdate"), &RContract::Signdate)
        .date(QStringLiteral("Validate"), &RContract::Validate)
        .date(QStringLiteral("Invalidate"), &RContract::Invalidate)
        .text(QStringLiteral("Contractmarks"), &RContract::Contractmarks);
    // Rows in the order they were recorded.
    spec.ListSql = SelectList + QStringLiteral("%s order by c.ContractId");
    // mid(7) removes the seven characters of "select ", so "top 1" follows right after the new
    // "select ". SelectList ends with its join condition and a space, so "and %s" adds one more
    // condition to the same where clause.
    spec.FetchSql = QStringLiteral("select top 1 ") + SelectList.mid(7) + QStringLiteral("and %s");
    // c is the contracts alias in SelectList.
    spec.KeyExpression = QStringLiteral("c.ContractId");
    spec.Style = TPostStyle::RowFirst;
    spec.DeclareFields = declareFields;
    spec.MakeWhere = [] {
        return std::make_unique<TContractWhere>();
    };
    return spec;
}

} // namespace

// Each word maps to one state of the shared TExpiry rule. "无固定期限" is this module's word for the
// state that certificates call "永久有效".
const QVector<TStateWord> &ContractStates()
{
    static const QVector<TStateWord> states = {
        {S("失效"), TExpiry::Expired},
        {S("有效"), TExpiry::Valid},
        {S("无固定期限"), TExpiry::Unlimited},
        {S("提醒"), TExpiry::Soon},
    };
    return states;
}

const TModuleSpec<RContract> &ContractModule()
{
    // makeSpec runs once, on the first call. Later calls return the same spec.
    static const TModuleSpec<RContract> spec = makeSpec();
    return spec;
}

// Queries the table on every call, so values stored since the last call appear the next time.
QStringList ContractNames()
{
    return Conventions::DistinctValues(NamesSql);
}

QStringList ContractTypes()
{
    return Conventions::DistinctValues(TypesSql);
}

// Record and employee ids are tested on c.ContractId and c.EmpId. The type must equal the chosen
// text exactly, while the name and remarks match as substrings. Each date has a start and an end
// bound, and InvalidHint selects by the state of c.Invalidate, with the reminder days read under
// ContractReminderDaysKey.
TContractWhere::TContractWhere()
    : TModuleWhere({QStringLiteral("c.ContractId"), QStringLiteral("c.EmpId")},
        {
            {QStringLiteral("ContractName"), TClause::Contains, QStringLiteral("c.ContractName")},
            {QStringLiteral("ContractType"), TClause::TextEquals, QStringLiteral("c.ContractType")},
            {QStringLiteral("Signdate1"), TClause::DateFrom, QStringLiteral("c.Signdate")},
            {QStringLiteral("Signdate2"), TClause::DateTo, QStringLiteral("c.Signdate")},
            {QStringLiteral("Validate1"), TClause::DateFrom, QStringLiteral("c.Validate")},
            {QStringLiteral("Validate2"), TClause::DateTo, QStringLiteral("c.Validate")},
            {QStringLiteral("Invalidate1"), TClause::DateFrom, QStringLiteral("c.Invalidate")},
            {QStringLiteral("Invalidate2"), TClause::DateTo, QStringLiteral("c.Invalidate")},
            {QStringLiteral("Contractmarks"), TClause::Contains, QStringLiteral("c.Contractmarks")},
            {QStringLiteral("InvalidHint"), TClause::State, QStringLiteral("c.Invalidate"),
                ContractStates(), ContractReminderDaysKey},
        })
{
    // The fields are looked up by the names given above, once the base has built them. A renamed
    // criterion must change in both places.
    ContractNameFld = Criterion(QStringLiteral("ContractName"));
    ContractTypeFld = Criterion(QStringLiteral("ContractType"));
    Signdate1Fld = Criterion(QStringLiteral("Signdate1"));
    Signdate2Fld = Criterion(QStringLiteral("Signdate2"));
    Validate1Fld = Criterion(QStringLiteral("Validate1"));
    Validate2Fld = Criterion(QStringLiteral("Validate2"));
    Invalidate1Fld = Criterion(QStringLiteral("Invalidate1"));
    Invalidate2Fld = Criterion(QStringLiteral("Invalidate2"));
    ContractmarksFld = Criterion(QStringLiteral("Contractmarks"));
    InvalidHintFld = Criterion(QStringLiteral("InvalidHint"));
}
