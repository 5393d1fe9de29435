/*
 * Describes the post-move module as data and keeps the employee's present post in step with the
 * moves. makeSpec gathers the SQL, field declarations, find panel, written columns and member
 * layout into one spec, which PostmoveModule builds once and the generic module code drives
 * listing, fetching and editing from. Storing and deleting go through storeMove and deleteMove,
 * each inside one transaction. When the employee's latest move changes, they rewrite the empjoin
 * row through applyLatestMove or, with no move left, restore the post held since joining.
 */
#include "PostmoveSet.h"

#include "Database.h"
#include "Error.h"
#include "FieldLabels.h"

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// EmpCode and EmpName come from the joined tables, so they are read for the list but never
// written; Writes leaves them out.
const QString SelectList = QStringLiteral(
    "select p.*, ej.Code as EmpCode, e.Name as EmpName from postmove p, employee e, empjoin ej ");

// The employee's latest move: by date (a move without one counts as the
// oldest), then by id.
const QString LatestMove = QStringLiteral(
    "select top 1 Id, DeptId2, Duty2, MoveDate from postmove where EmpId=:EmpId "
    "order by case when MoveDate is null then 0 else 1 end desc, MoveDate desc, Id desc");

// Copies a move's after-values into empjoin as the present post, with the move date as the duty
// date.
const QString UpdatePost
    = QStringLiteral("update empjoin set DutyDeptId=:DeptId, DutyName=:DutyName, "
                     "DutyDate=:DutyDate where EmpId=:EmpId ");
// Back to the post held before the first move: the one taken on joining.
const QString UpdatePostSinceJoining
    = QStringLiteral("update empjoin set DutyDeptId=:DeptId, DutyName=:DutyName, DutyDate=JoinDate "
                     "where EmpId=:EmpId ");

// Returns the id of the employee's latest move by the LatestMove order, or 0 when the employee has
// none.
int latestMoveId(TDatabase &db, int empId)
{
    TDataSet latest;
    db.Fill(latest, LatestMove, {MakeParameter(QStringLiteral("EmpId"), empId)});
    return latest.IsEmpty() ? 0 : latest.FieldByName(QStringLiteral("Id"))->AsInteger();
}

TDatabase &database()
{
    // Every store and delete goes through here, so a missing connection throws before any
    // transaction starts.
    if (!TheDatabase)
        throw QmError(QStringLiteral("没有数据库连接"));
    return *TheDatabase;
}

// Makes the employee's latest move the present post; false when the
// employee has no move left.
bool applyLatestMove(TDatabase &db, int empId)
{
    TDataSet latest;
    db.Fill(latest, LatestMove, {MakeParameter(QStringLiteral("EmpId"), empId)});
    if (latest.IsEmpty())
        return false;
    const TDBParameters post{MakeParameter(QStringLiteral("DeptId"),
                                 latest.FieldByName(QStringLiteral("DeptId2"))->Value()),
        MakeParameter(
            QStringLiteral("DutyName"), latest.FieldByName(QStringLiteral("Duty2"))->Value()),
        MakeParameter(
            QStringLiteral("DutyDate"), latest.FieldByName(QStringLiteral("MoveDate"))->Value()),
        MakeParameter(QStringLiteral("EmpId"), empId)};
    // Exactly one empjoin row must change; an employee with no such row, or several, makes this
    // throw out of the transaction lambda.
    if (db.ExecSQL(UpdatePost, post) != 1)
        throw QmError(S("更新empjoin失败, 没有返回成功的标志."));
    return true;
}

bool storeMove(RPostmove &move)
{
    ModuleRows::RequireEmployee(move.EmpId);
    const TModuleSpec<RPostmove> &spec = PostmoveModule();
    TDatabase &db = database();
    // Works on a copy of the key so that the record's Id is set only after the transaction has
    // returned.
    int id = move.Id;
    Conventions::InTransaction(
        [&] {
            // A latest move re-dated before another one hands the present
            // post on to the move that is now the latest.
            const bool wasLatest = id > 0 && latestMoveId(db, move.EmpId) == id;
            // A failed store throws the spec's failure message rather than returning false.
            if (!Conventions::TryStoreRow(
                    spec.Writes, id, spec.Layout.parameters(move, spec.Writes.columns), {}, &db))
                throw QmError(spec.Writes.failMessage);
            // The second check catches a new or re-dated move that is the latest after storing; an
            // edit to an older move that stays older leaves empjoin alone.
            if (wasLatest || latestMoveId(db, move.EmpId) == id)
                applyLatestMove(db, move.EmpId);
        },
        &db);
    // Only once committed: a rolled-back move keeps being new.
    move.Id = id;
    // Failures surface as exceptions, so a normal return is always true.
    return true;
}

bool deleteMove(int id)
{
    TDatabase &db = database();
    bool deleted = false;
    Conventions::InTransaction(
        [&] {
            TDataSet move;
            // The before-values are read ahead of the delete because they are needed to restore
            // the post when no move is left.
            db.Fill(move, QStringLiteral("select EmpId, DeptId1, Duty1 from postmove where Id=:Id"),
                {MakeParameter(QStringLiteral("Id"), id)});
            // An id that no longer exists deletes nothing and returns false, without raising an
            // error.
            if (move.IsEmpty())
                return;
            const int empId = move.FieldByName(QStringLiteral("EmpId"))->AsInteger();
            // Must be known before the row is gone, since afterwards latestMoveId reports a
            // different move or 0.
            const bool wasLatest = latestMoveId(db, empId) == id;
            // If anything other than one row is deleted, the lambda ends with deleted still false
            // and empjoin untouched.
            if (db.ExecSQL(QStringLiteral("delete from postmove where Id=:Id"),
                    {MakeParameter(QStringLiteral("Id"), id)})
                != 1)
                return;
            deleted = true;
            // Deleting an older move changes nothing else; deleting the latest one hands the post
            // to the move that is now latest, when one remains.
            if (!wasLatest || applyLatestMove(db, empId))
                return;
            // With no move left, the deleted move's before-department and duty return, dated from
            // the joining date already in empjoin.
            db.ExecSQL(UpdatePostSinceJoining,
                {MakeParameter(QStringLiteral("DeptId"),
                     move.FieldByName(QStringLiteral("DeptId1"))->Value()),
                    MakeParameter(QStringLiteral("DutyName"),
                        move.FieldByName(QStringLiteral("Duty1"))->Value()),
                    MakeParameter(QStringLiteral("EmpId"), empId)});
        },
        &db);
    return deleted;
}

// Field names follow the postmove columns and the EmpCode and EmpName aliases of the list SQL.
void declareFields(TQuerySet &set)
{
    set.AddField(FieldKind::Integer, QStringLiteral("Id"), -1, false, QStringLiteral("Id"));
    set.AddField(FieldKind::Integer, QStringLiteral("EmpId"), -1, false);
    set.AddField(FieldKind::WideString, QStringLiteral("EmpCode"), 50, true, FieldLabels.Code);
    set.AddField(FieldKind::WideString, QStringLiteral("EmpName"), 50, true, S("姓名"));
    set.AddField(FieldKind::DateTime, QStringLiteral("MoveDate"), -1, true, S("调动日期"));
    set.AddField(FieldKind::WideString, QStringLiteral("DeptId1"), 50, false, S("调前部门Id"));
    set.AddField(FieldKind::WideString, QStringLiteral("DeptName1"), 250, true, S("调前部门"));
    set.AddField(FieldKind::WideString, QStringLiteral("DeptId2"), 50, false, S("调后部门Id"));
    set.AddField(FieldKind::WideString, QStringLiteral("DeptName2"), 250, true, S("调后部门"));
    set.AddField(FieldKind::WideString, QStringLiteral("Duty1"), 50, true, DutyCaption(S("调前")));
    set.AddField(FieldKind::WideString, QStringLiteral("Duty2"), 50, true, DutyCaption(S("调后")));
    set.AddField(FieldKind::WideString, QStringLiteral("Sanctionman"), 50, true, S("批准人"));
    set.AddField(FieldKind::WideString, QStringLiteral("MoveReason"), 250, true, S("调动原因"));
    set.AddField(FieldKind::Memo, QStringLiteral("MoveNote"), -1, true, S("备注"));
    // Columns as wide as their usual contents, not as their sizes.
    for (const auto &[name, chars] : std::initializer_list<std::pair<const char *, int>>{
             {"EmpCode", 12}, {"EmpName", 10}, {"DeptName1", 16}, {"DeptName2", 16}, {"Duty1", 10},
             {"Duty2", 10}, {"Sanctionman", 10}, {"MoveReason", 16}, {"MoveNote", 24}})
        set.FieldByName(QLatin1String(name))->SetDisplayWidth(chars);
}

// Most keys name a clause of TPostmoveWhere, with MoveDate1 and MoveDate2 bounding p.MoveDate from
// below and above; the trailing numbers are pick-list indices, the same ones the editor uses.
QVector<TFindItem> findPanel()
{
    return {
        {QStringLiteral("MoveDate1"), S("调职日期"), TFindControl::Date},
        {QStringLiteral("MoveDate2"), S("截止日期"), TFindControl::Date},
        {QStringLiteral("EmpCode"), FieldLabels.Code},
        {QStringLiteral("EmpName"), S("职员姓名")},
        {QStringLiteral("Dept1"), S("调前部门")},
        {QStringLiteral("Dept2"), S("调后部门")},
        {QStringLiteral("Duty1"), DutyCaption(S("调前")), TFindControl::PickList, 2},
        {QStringLiteral("Duty2"), DutyCaption(S("调后")), TFindControl::PickList, 2},
        {QStringLiteral("MoveReason"), S("调动原因"), TFindControl::PickList, 10},
        {QStringLiteral("Sanctionman"), S("批准人"), TFindControl::PickList, 9},
        {QStringLiteral("MoveNote"), S("备    注")},
    };
}

TModuleSpec<RPostmove> makeSpec()
{
    TModuleSpec<RPostmove> spec;
    spec.Name = QStringLiteral("Postmove");
    spec.ListCaption = S("调职查询");
    spec.EditCaption = S("调职");
    spec.ListTag = 1;
    spec.FrameTag = 32;
    spec.ListReportGroup = 3;
    spec.RecordReportGroup = 11;
    spec.NewRight = 13;
    spec.SaveRight = 13;
    spec.DeleteRight = 14;
    spec.FrameDeleteRight = 14;
    // The \r and \t around these texts match the padding RejectEntry adds around its own messages.
    spec.DeleteQuestion = S("\r确定要删除记录吗?\t");
    spec.DeleteFailed = S("没有成功删除该记录");
    spec.SaveFailed = S("\r\n保存操作失败,原因不确定.\t");
    spec.CloseQuestion = S("\r调职信息已修改, 是否保存?\t\t");
    spec.NeighbourAfterDelete = true;
    spec.FindPanel = findPanel;
    spec.BatchFields = {QStringLiteral("MoveDate"), QStringLiteral("Duty1"),
        QStringLiteral("Duty2"), QStringLiteral("Sanctionman"), QStringLiteral("MoveReason"),
        QStringLiteral("MoveNote")};

    // Table, key column, written columns, failure message and EmpId; storeMove takes the parameter
    // values of exactly these columns from Layout.
    spec.Writes = {QStringLiteral("postmove"), QStringLiteral("Id"),
        {QStringLiteral("EmpId"), QStringLiteral("MoveDate"), QStringLiteral("DeptId1"),
            QStringLiteral("DeptId2"), QStringLiteral("DeptName1"), QStringLiteral("DeptName2"),
            QStringLiteral("Duty1"), QStringLiteral("Duty2"), QStringLiteral("Sanctionman"),
            QStringLiteral("MoveReason"), QStringLiteral("MoveNote")},
        S("没有返回postmove的成功标记."), QStringLiteral("EmpId")};
    // Maps each column name to its RPostmove member with a converter for its kind; storeMove
    // builds its write parameters from this map.
    spec.Layout.integer(QStringLiteral("Id"), &RPostmove::Id)
        .integer(QStringLiteral("EmpId"), &RPostmove::EmpId)
        .text(QStringLiteral("EmpCode"), &RPostmove::EmpCode)
        .text(QStringLiteral("EmpName"), &RPostmove::EmpName)
        .date(QStringLiteral("MoveDate"), &RPostmove::MoveDate)
        .text(QStringLiteral("DeptId1"), &RPostmove::DeptId1)
        .text(QStringLiteral("DeptId2"), &RPostmove::DeptId2)
        .text(QStringLiteral("DeptName1"), &RPostmove::DeptName1)
        .text(QStringLiteral("DeptName2"), &RPostmove::DeptName2)
        .text(QStringLiteral("Duty1"), &RPostmove::Duty1)
        .text(QStringLiteral("Duty2"), &RPostmove::Duty2)
        .text(QStringLiteral("Sanctionman"), &RPostmove::Sanctionman)
        .text(QStringLiteral("MoveReason"), &RPostmove::MoveReason)
        .text(QStringLiteral("MoveNote"), &RPostmove::MoveNote);
    // Rows in the order they were recorded.
    spec.ListSql
        = SelectList + QStringLiteral("where p.EmpId=e.Id and ej.EmpId=e.Id %s order by p.Id");
    // Same three-table join as the list, but at most one row; the %s receives the condition that
    // selects the record.
    spec.FetchSql = QStringLiteral("select top 1 p.*, ej.Code as EmpCode, e.Name as EmpName ")
        + QStringLiteral(
            "from postmove p, employee e, empjoin ej where p.EmpId=e.Id and e.Id=ej.EmpId and %s");
    spec.KeyExpression = QStringLiteral("p.Id");
    spec.Style = TPostStyle::StoreFirst;
    spec.DeclareFields = declareFields;
    // Each call makes a fresh criteria object, so separate lists do not share filter state.
    spec.MakeWhere = [] {
        return std::make_unique<TPostmoveWhere>();
    };
    spec.Store = storeMove;
    spec.DeleteById = deleteMove;
    return spec;
}

} // namespace

const TModuleSpec<RPostmove> &PostmoveModule()
{
    // A function-local static, built once on the first call and then shared by the editor, the set
    // and everything else that asks for the spec.
    static const TModuleSpec<RPostmove> spec = makeSpec();
    return spec;
}

// The Criterion lookups below use the same keys as these clauses, and the find panel uses them
// too.
TPostmoveWhere::TPostmoveWhere()
    : TModuleWhere({QStringLiteral("p.Id"), QStringLiteral("p.EmpId")},
        {
            {QStringLiteral("MoveDate1"), TClause::DateFrom, QStringLiteral("p.MoveDate")},
            {QStringLiteral("MoveDate2"), TClause::DateTo, QStringLiteral("p.MoveDate")},
            {QStringLiteral("Dept1"), TClause::Contains, QStringLiteral("p.DeptName1")},
            {QStringLiteral("Dept2"), TClause::Contains, QStringLiteral("p.DeptName2")},
            {QStringLiteral("Duty1"), TClause::Contains, QStringLiteral("p.Duty1")},
            {QStringLiteral("Duty2"), TClause::Contains, QStringLiteral("p.Duty2")},
            {QStringLiteral("Sanctionman"), TClause::TextEquals, QStringLiteral("p.Sanctionman")},
            {QStringLiteral("MoveReason"), TClause::Contains, QStringLiteral("p.MoveReason")},
            {QStringLiteral("MoveNote"), TClause::Contains, QStringLiteral("p.MoveNote")},
        })
{
    MoveDate1Fld = Criterion(QStringLiteral("MoveDate1"));
    MoveDate2Fld = Criterion(QStringLiteral("MoveDate2"));
    Dept1Fld = Criterion(QStringLiteral("Dept1"));
    Dept2Fld = Criterion(QStringLiteral("Dept2"));
    Duty1Fld = Criterion(QStringLiteral("Duty1"));
    Duty2Fld = Criterion(QStringLiteral("Duty2"));
    SanctionmanFld = Criterion(QStringLiteral("Sanctionman"));
    MoveReasonFld = Criterion(QStringLiteral("MoveReason"));
    MoveNoteFld = Criterion(QStringLiteral("MoveNote"));
}
