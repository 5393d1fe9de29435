/*
 * Defines the recruitment position module: table writes to Zpjobs, grid fields, search panel,
 * record layout and SQL, gathered into a spec that ZpjobModule builds once. Deleting goes through
 * deletePosition. It first counts the interview applications in Zpapply that name the position and
 * refuses while any exist. TZpjobWhere maps the search keys onto columns of the alias z.
 */
#include "ZpjobSet.h"

#include "Database.h"
#include "Error.h"

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Without a connection this raises a QmError; ApplicationCount is the only query here that uses
// it.
TDatabase &connection()
{
    if (!TheDatabase)
        throw QmError(S("没有数据库连接"));
    return *TheDatabase;
}

const TTableWrites &writes()
{
    // One static instance serves both the spec's Writes and deletePosition, so the table, the key
    // and the nine written columns are stated once.
    static const TTableWrites w{QStringLiteral("Zpjobs"), QStringLiteral("Id"),
        {QStringLiteral("JobName"), QStringLiteral("Requirement"), QStringLiteral("InviteWay"),
            QStringLiteral("ForDept"), QStringLiteral("Amount"), QStringLiteral("Confirmday"),
            QStringLiteral("Beginday"), QStringLiteral("Enday"), QStringLiteral("Notes")},
        S("没有返回Zpjobs的成功标记.")};
    return w;
}

bool deletePosition(int id)
{
    // The count comes first, so a position still named by applications is never deleted. With 2
    // applications the QmError reports 2 and no row is touched; with 0, the row with this Id is
    // deleted.
    const int used = TZpjobSet::ApplicationCount(id);
    if (used > 0)
        throw QmError(S("有%1份面试记录应聘该招聘项目, 不能删除.").arg(used));
    return Conventions::DeleteRowById(writes(), id);
}

void declareFields(TQuerySet &set)
{
    set.AddField(FieldKind::Integer, QStringLiteral("Id"), -1, true, QString());
    set.AddField(FieldKind::WideString, QStringLiteral("JobName"), 50, true, S("岗位名称"));
    set.AddField(FieldKind::Memo, QStringLiteral("Requirement"), -1, true, S("岗位要求"));
    set.AddField(FieldKind::WideString, QStringLiteral("InviteWay"), 50, true, S("招聘渠道"));
    set.AddField(FieldKind::WideString, QStringLiteral("ForDept"), 50, true, S("需求部门"));
    set.AddField(FieldKind::Integer, QStringLiteral("Amount"), -1, true, S("需求数量"));
    set.AddField(FieldKind::DateTime, QStringLiteral("Confirmday"), -1, true, S("确立日期"));
    set.AddField(FieldKind::DateTime, QStringLiteral("Beginday"), -1, true, S("开始日期"));
    set.AddField(FieldKind::DateTime, QStringLiteral("Enday"), -1, true, S("结束日期"));
    set.AddField(FieldKind::Memo, QStringLiteral("Notes"), -1, true, S("备注"));
    // Only the text and memo columns get display widths here.
    for (const auto &[name, chars] :
        std::initializer_list<std::pair<const char *, int>>{{"JobName", 16}, {"Requirement", 24},
            {"InviteWay", 12}, {"ForDept", 14}, {"Notes", 24}})
        set.FieldByName(QLatin1String(name))->SetDisplayWidth(chars);
}

// The panel offers start and end dates as from-to pairs; its keys are criterion names of
// TZpjobWhere.
QVector<TFindItem> findPanel()
{
    return {
        {QStringLiteral("JobName"), S("岗位名称")},
        {QStringLiteral("ForDept"), S("需求部门")},
        {QStringLiteral("InviteWay"), S("招聘渠道")},
        {QStringLiteral("Requirement"), S("岗位要求")},
        {QStringLiteral("Beginday1"), S("开始日期"), TFindControl::Date},
        {QStringLiteral("Beginday2"), S("至"), TFindControl::Date},
        {QStringLiteral("Enday1"), S("结束日期"), TFindControl::Date},
        {QStringLiteral("Enday2"), S("至"), TFindControl::Date},
        {QStringLiteral("Notes"), S("备    注")},
    };
}

TModuleSpec<RZpjob> makeSpec()
{
    TModuleSpec<RZpjob> spec;
    spec.Name = QStringLiteral("Zpjob");
    spec.ListCaption = S("招聘项目");
    spec.EditCaption = S("招聘项目");
    // The positions look alike wherever they are listed: the list shares the
    // picker's layout.
    spec.ListTag = 19;
    spec.NewRight = 36;
    spec.SaveRight = 36;
    spec.DeleteRight = 35;
    spec.DeleteQuestion = S("\r确定要删除该招聘项目吗?\t");
    spec.DeleteFailed = S("没有成功删除该记录");
    spec.SaveFailed = S("\r\n保存操作失败,原因不确定.\t");
    spec.CloseQuestion = S("\r招聘项目已修改, 是否保存?\t\t");
    spec.NeighbourAfterDelete = true;
    spec.FindPanel = findPanel;
    spec.Writes = writes();
    spec.Layout.integer(QStringLiteral("Id"), &RZpjob::Id)
        .text(QStringLiteral("JobName"), &RZpjob::JobName)
        .text(QStringLiteral("Requirement"), &RZpjob::Requirement)
        .text(QStringLiteral("InviteWay"), &RZpjob::InviteWay)
        .text(QStringLiteral("ForDept"), &RZpjob::ForDept)
        .integer(QStringLiteral("Amount"), &RZpjob::Amount)
        .date(QStringLiteral("Confirmday"), &RZpjob::Confirmday)
        .date(QStringLiteral("Beginday"), &RZpjob::Beginday)
        .date(QStringLiteral("Enday"), &RZpjob::Enday)
        .text(QStringLiteral("Notes"), &RZpjob::Notes);
    // 1=1 keeps the where clause open, so the criteria put in for %s can start with a connective
    // or be empty. FetchSql takes a whole condition instead.
    spec.ListSql = QStringLiteral("select z.* from Zpjobs z where 1=1 %s order by z.Id");
    spec.FetchSql = QStringLiteral("select top 1 z.* from Zpjobs z where %s");
    spec.KeyExpression = QStringLiteral("z.Id");
    spec.Style = TPostStyle::StoreFirst;
    spec.DeclareFields = declareFields;
    spec.MakeWhere = [] {
        return std::make_unique<TZpjobWhere>();
    };
    // Deleting by id goes through the application check rather than straight to the table.
    spec.DeleteById = deletePosition;
    return spec;
}

} // namespace

// Built on the first call only; the list, the picker and the edit form all receive this same
// instance.
const TModuleSpec<RZpjob> &ZpjobModule()
{
    static const TModuleSpec<RZpjob> spec = makeSpec();
    return spec;
}

// Counts the Zpapply rows whose JobId is id; an empty result reads as 0.
int TZpjobSet::ApplicationCount(int id)
{
    TDataSet count;
    connection().Fill(count, QStringLiteral("select count(*) from Zpapply where JobId=:JobId"),
        {MakeParameter(QStringLiteral("JobId"), id)});
    return count.IsEmpty() ? 0 : count.Fields(0)->AsInteger();
}

// The second expression is empty, whereas the other modules give an EmpId column there, because
// Zpjobs rows carry no employee. Paired criteria such as Beginday1 and Beginday2 bound one column
// on both sides.
TZpjobWhere::TZpjobWhere()
    : TModuleWhere({QStringLiteral("z.Id"), QString()},
        {
            {QStringLiteral("JobName"), TClause::Contains, QStringLiteral("z.JobName")},
            {QStringLiteral("Requirement"), TClause::Contains, QStringLiteral("z.Requirement")},
            {QStringLiteral("InviteWay"), TClause::Contains, QStringLiteral("z.InviteWay")},
            {QStringLiteral("ForDept"), TClause::Contains, QStringLiteral("z.ForDept")},
            {QStringLiteral("Confirmday1"), TClause::DateFrom, QStringLiteral("z.Confirmday")},
            {QStringLiteral("Confirmday2"), TClause::DateTo, QStringLiteral("z.Confirmday")},
            {QStringLiteral("Beginday1"), TClause::DateFrom, QStringLiteral("z.Beginday")},
            {QStringLiteral("Beginday2"), TClause::DateTo, QStringLiteral("z.Beginday")},
            {QStringLiteral("Enday1"), TClause::DateFrom, QStringLiteral("z.Enday")},
            {QStringLiteral("Enday2"), TClause::DateTo, QStringLiteral("z.Enday")},
            {QStringLiteral("Notes"), TClause::Contains, QStringLiteral("z.Notes")},
        })
{
    // Looked up by the names in the list above, so renaming a criterion means renaming it in both
    // places.
    JobNameFld = Criterion(QStringLiteral("JobName"));
    RequirementFld = Criterion(QStringLiteral("Requirement"));
    InviteWayFld = Criterion(QStringLiteral("InviteWay"));
    ForDeptFld = Criterion(QStringLiteral("ForDept"));
    Confirmday1Fld = Criterion(QStringLiteral("Confirmday1"));
    Confirmday2Fld = Criterion(QStringLiteral("Confirmday2"));
    Beginday1Fld = Criterion(QStringLiteral("Beginday1"));
    Beginday2Fld = Criterion(QStringLiteral("Beginday2"));
    Enday1Fld = Criterion(QStringLiteral("Enday1"));
    Enday2Fld = Criterion(QStringLiteral("Enday2"));
    NotesFld = Criterion(QStringLiteral("Notes"));
}
