/*
 * Keeps one interview application per employee in table Zpapply and finds each row through its
 * EmpId. The module spec lists applications through outer joins to the employee, empjoin and
 * position tables. Storing and deleting are handed to TZpapplySet's own statements.
 * StoreApplication picks update or insert from the record's Id, refuses a second application for
 * the same employee, and on success sets Id to EmpId, the same value the list query shows as Id.
 */
#include "ZpapplySet.h"

#include "Database.h"
#include "Error.h"
#include "FieldLabels.h"
#include "Operator.h"

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Each query in this file gets its connection here, so a missing connection raises a QmError
// before any statement runs.
TDatabase &connection()
{
    if (!TheDatabase)
        throw QmError(S("没有数据库连接"));
    return *TheDatabase;
}

// The application under the alias z, with Id as its key, joined so that an
// application is found whatever became of its employee and position.
QString selectApplications()
{
    // The derived table copies EmpId into Id, so z.Id always equals z.EmpId. The case gives the
    // deleted-position name only when a position was chosen but its row is gone: JobId 5 with no
    // Zpjobs row 5 yields that name, while JobId 0 yields zj.JobName, which is null when no
    // position has Id 0.
    return S("z.*, e.Name as EmpName, ej.Code as EmpCode, case when z.JobId>0 and zj.Id is null "
             "then '")
        + DeletedPositionName()
        + S("' else zj.JobName end as JobName from (((select Zpapply.*, Zpapply.EmpId as Id from "
            "Zpapply) z left join employee e on e.Id=z.EmpId) left join empjoin ej on "
            "ej.EmpId=z.EmpId) left join Zpjobs zj on zj.Id=z.JobId ");
}

const QStringList &columns()
{
    // The nine columns that are bound as parameters and written on insert and update. EmpId is
    // added separately, because the update selects the row by it instead of setting it.
    static const QStringList c{QStringLiteral("JobId"), QStringLiteral("Faceday"),
        QStringLiteral("Faceman"), QStringLiteral("FaceContent"), QStringLiteral("FaceResult"),
        QStringLiteral("Checkman"), QStringLiteral("Checkday"), QStringLiteral("CheckWords"),
        QStringLiteral("Notes")};
    return c;
}

// True when the employee already has an application row; StoreApplication uses this to refuse a
// second one on insert.
bool exists(int empId)
{
    TDataSet probe;
    connection().Fill(probe, QStringLiteral("select EmpId from Zpapply where EmpId=:EmpId"),
        {MakeParameter(QStringLiteral("EmpId"), empId)});
    return !probe.IsEmpty();
}

void declareFields(TQuerySet &set)
{
    set.AddField(FieldKind::Integer, QStringLiteral("Id"), -1, false);
    set.AddField(FieldKind::Integer, QStringLiteral("EmpId"), -1, false);
    set.AddField(FieldKind::WideString, QStringLiteral("EmpName"), 50, true, S("应聘人"));
    set.AddField(FieldKind::WideString, QStringLiteral("EmpCode"), 50, true, FieldLabels.Code);
    set.AddField(FieldKind::Integer, QStringLiteral("JobId"), -1, true, QString());
    // JobName is filled by the list query's case expression, so a lost position shows the
    // deleted-position name here.
    set.AddField(FieldKind::WideString, QStringLiteral("JobName"), 50, true, S("应聘岗位"));
    set.AddField(FieldKind::DateTime, QStringLiteral("Faceday"), -1, true, S("面试日期"));
    set.AddField(FieldKind::WideString, QStringLiteral("Faceman"), 50, true, S("面试人"));
    set.AddField(FieldKind::Memo, QStringLiteral("FaceContent"), -1, true, S("面试内容"));
    set.AddField(FieldKind::Memo, QStringLiteral("FaceResult"), -1, true, S("面试结果"));
    set.AddField(FieldKind::WideString, QStringLiteral("Checkman"), 50, true, S("审核人"));
    set.AddField(FieldKind::DateTime, QStringLiteral("Checkday"), -1, true, S("审核日期"));
    set.AddField(FieldKind::WideString, QStringLiteral("CheckWords"), 50, true, S("审核意见"));
    set.AddField(FieldKind::Memo, QStringLiteral("Notes"), -1, true, S("备注"));
}

// Rights 37 and 38 are the same numbers that StoreApplication and DeleteApplication check
// themselves.
TModuleSpec<RZpapply> makeSpec()
{
    TModuleSpec<RZpapply> spec;
    spec.Name = QStringLiteral("Apply");
    spec.ListCaption = S("面试");
    spec.EditCaption = S("面试");
    spec.NewRight = 37;
    spec.SaveRight = 37;
    spec.DeleteRight = 38;
    spec.DeleteQuestion = S("\r\n确定要删除面试记录吗?\t");
    spec.DeleteFailed = S("没有成功撤消该记录");
    spec.SaveFailed = S("\r保存失败, 记录不存在或被删除\t");
    spec.CloseQuestion = S("\r面试信息已修改, 是否保存?\t\t");
    spec.NeighbourAfterDelete = false;
    spec.Writes = {QStringLiteral("Zpapply"), QStringLiteral("Id"), columns(),
        S("没有返回Zpapply的成功标记.")};
    spec.Layout.integer(QStringLiteral("Id"), &RZpapply::Id)
        .integer(QStringLiteral("EmpId"), &RZpapply::EmpId)
        .text(QStringLiteral("EmpCode"), &RZpapply::EmpCode)
        .text(QStringLiteral("EmpName"), &RZpapply::EmpName)
        .integer(QStringLiteral("JobId"), &RZpapply::JobId)
        .text(QStringLiteral("JobName"), &RZpapply::JobName)
        .date(QStringLiteral("Faceday"), &RZpapply::Faceday)
        .text(QStringLiteral("Faceman"), &RZpapply::Faceman)
        .text(QStringLiteral("FaceContent"), &RZpapply::FaceContent)
        .text(QStringLiteral("FaceResult"), &RZpapply::FaceResult)
        .text(QStringLiteral("Checkman"), &RZpapply::Checkman)
        .date(QStringLiteral("Checkday"), &RZpapply::Checkday)
        .text(QStringLiteral("CheckWords"), &RZpapply::CheckWords)
        .text(QStringLiteral("Notes"), &RZpapply::Notes);
    // The where clause starts with 1=1, so the criteria text put in for %s can always begin with a
    // connective or be empty. Rows are ordered by employee.
    spec.ListSql = S("select ") + selectApplications() + S("where 1=1 %s order by z.EmpId");
    spec.FetchSql = S("select top 1 ") + selectApplications() + S("where %s");
    spec.KeyExpression = QStringLiteral("z.Id");
    spec.DeclareFields = declareFields;
    spec.MakeWhere = [] {
        return std::make_unique<TZpapplyWhere>();
    };
    // Storing goes through StoreApplication, which finds the row by EmpId rather than by a
    // generated key.
    spec.Store = TZpapplySet::StoreApplication;
    // The id handed over is read as EmpId; this holds because the list gives each application its
    // EmpId as its Id.
    spec.DeleteById = [](int empId) {
        RZpapply application;
        application.EmpId = empId;
        return TZpapplySet::DeleteApplication(application);
    };
    return spec;
}

} // namespace

QString DeletedPositionName()
{
    return S("(岗位已删除)");
}

const TModuleSpec<RZpapply> &ZpapplyModule()
{
    static const TModuleSpec<RZpapply> spec = makeSpec();
    return spec;
}

// An employee id of zero or below returns false without a query. Otherwise one load filtered on
// EmpId runs, and the loaded row is read into application; when nothing is found, application is
// left as it was.
bool TZpapplySet::LoadApplication(int empId, RZpapply &application)
{
    if (empId <= 0)
        return false;
    TZpapplySet set;
    TZpapplyWhere where;
    where.EmpIdFld->SetValue(empId);
    if (set.Load(where) <= 0)
        return false;
    set.ReadRecord(application);
    return true;
}

bool TZpapplySet::StoreApplication(RZpapply &application)
{
    // The right check and RequireEmployee both come before any statement runs.
    TheOperator->CheckRight(37);
    ModuleRows::RequireEmployee(application.EmpId);
    const TModuleSpec<RZpapply> &spec = ZpapplyModule();
    // The parameters are the nine columns taken from application through the layout, plus EmpId,
    // which both statements need.
    TDBParameters params = spec.Layout.parameters(application, columns());
    params.append(MakeParameter(QStringLiteral("EmpId"), application.EmpId));
    TDatabase &db = connection();
    static const QString insertSql
        = QStringLiteral("insert into Zpapply(JobId, Faceday, Faceman, FaceContent, FaceResult, "
                         "Checkman, Checkday, CheckWords, Notes, EmpId)values(:JobId,:Faceday,"
                         ":Faceman,:FaceContent,:FaceResult,:Checkman,:Checkday,:CheckWords,"
                         ":Notes,:EmpId)");
    bool stored = false;
    if (application.Id <= 0) {
        // When a row already exists for the employee, the insert throws before running; the
        // message names the employee and nothing is written.
        if (exists(application.EmpId))
            throw QmError(S("%1已有面试记录, 不能再建立一份; 请修改原有的面试记录.")
                              .arg(application.EmpName));
        stored = db.ExecSQL(insertSql, params) == 1;
    } else {
        // The update matches on EmpId, not on Id, so it reaches the employee's row whatever
        // application.Id holds; it counts as success only when exactly one row changes.
        stored = db.ExecSQL(QStringLiteral("update Zpapply set JobId=:JobId, Faceday=:Faceday, "
                                           "Faceman=:Faceman, FaceContent=:FaceContent, "
                                           "FaceResult=:FaceResult, Checkman=:Checkman, "
                                           "Checkday=:Checkday, CheckWords=:CheckWords, "
                                           "Notes=:Notes where EmpId=:EmpId"),
                     params)
            == 1;
        // Deleted meanwhile: what was typed is stored again rather than lost.
        if (!stored)
            stored = db.ExecSQL(insertSql, params) == 1;
    }
    // Id becomes EmpId only on success; for example, EmpId 42 gives Id 42, matching the list
    // query. On failure Id is left unchanged, so a retry takes the same branch.
    if (stored)
        application.Id = application.EmpId;
    return stored;
}

bool TZpapplySet::DeleteApplication(const RZpapply &application)
{
    TheOperator->CheckRight(38);
    // Deletes by EmpId and returns true only when exactly one row went, so a row that is already
    // gone gives false.
    return connection().ExecSQL(QStringLiteral("delete from Zpapply where EmpId=:Id"),
               {MakeParameter(QStringLiteral("Id"), application.EmpId)})
        == 1;
}

// JobName searches the position's name through the list join's alias zj, while the other criteria
// search Zpapply's own columns. Paired day criteria bound a date on both sides.
TZpapplyWhere::TZpapplyWhere()
    : TModuleWhere({QStringLiteral("z.Id"), QStringLiteral("z.EmpId")},
        {
            {QStringLiteral("JobId"), TClause::IntegerEquals, QStringLiteral("z.JobId")},
            {QStringLiteral("JobName"), TClause::Contains, QStringLiteral("zj.JobName")},
            {QStringLiteral("Faceday1"), TClause::DateFrom, QStringLiteral("z.Faceday")},
            {QStringLiteral("Faceday2"), TClause::DateTo, QStringLiteral("z.Faceday")},
            {QStringLiteral("Faceman"), TClause::TextEquals, QStringLiteral("z.Faceman")},
            {QStringLiteral("FaceContent"), TClause::Contains, QStringLiteral("z.FaceContent")},
            {QStringLiteral("FaceResult"), TClause::Contains, QStringLiteral("z.FaceResult")},
            {QStringLiteral("Checkman"), TClause::TextEquals, QStringLiteral("z.Checkman")},
            {QStringLiteral("Checkday1"), TClause::DateFrom, QStringLiteral("z.Checkday")},
            {QStringLiteral("Checkday2"), TClause::DateTo, QStringLiteral("z.Checkday")},
            {QStringLiteral("CheckWords"), TClause::Contains, QStringLiteral("z.CheckWords")},
            {QStringLiteral("Notes"), TClause::Contains, QStringLiteral("z.Notes")},
        })
{
    // Looked up by the names in the list above, so a renamed criterion must change in both places.
    JobIdFld = Criterion(QStringLiteral("JobId"));
    JobNameFld = Criterion(QStringLiteral("JobName"));
    Faceday1Fld = Criterion(QStringLiteral("Faceday1"));
    Faceday2Fld = Criterion(QStringLiteral("Faceday2"));
    FacemanFld = Criterion(QStringLiteral("Faceman"));
    FaceContentFld = Criterion(QStringLiteral("FaceContent"));
    FaceResultFld = Criterion(QStringLiteral("FaceResult"));
    CheckmanFld = Criterion(QStringLiteral("Checkman"));
    Checkday1Fld = Criterion(QStringLiteral("Checkday1"));
    Checkday2Fld = Criterion(QStringLiteral("Checkday2"));
    CheckWordsFld = Criterion(QStringLiteral("CheckWords"));
    NotesFld = Criterion(QStringLiteral("Notes"));
}
