/*
 * Reads and writes the joining data of employees. selectJoining builds the shared column list and
 * the chain of outer joins from employee through empjoin, the recruitment application Zpapply, its
 * position in Zpjobs and two department lookups. LoadFor and FetchRecord each append their own
 * condition to it, and readRow turns a row of either query into an REmpjoin. The constructor
 * declares the set's fields and captions. Storing is handed to TEmployeeSet; deleting runs here
 * inside a transaction.
 */
#include "EmpjoinSet.h"

#include "Database.h"
#include "EntitySet.h"
#include "Error.h"
#include "FieldLabels.h"
#include "Operator.h"
#include "ZpapplySet.h"

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

QString selectJoining()
{
    // Jobname takes the DeletedPositionName text when the application names a position id above 0
    // that Zpjobs no longer holds. With no application, a.JobId is null, so the condition is not
    // true and the else branch gives the null b.JobName.
    return S("ji.*, e.Id, e.Id as EmpNo, e.Name as EmpName, e.Sex, e.Birthday, e.Idcode, "
             "e.Tel as Linktel, case when a.JobId>0 and b.Id is null then '")
        + DeletedPositionName()
        + S("' else b.JobName end as Jobname, a.Faceman, a.Faceday, d1.Name as JoinDeptName, "
            "d2.Name as DutyDeptName from ((((employee e left join empjoin ji on ji.EmpId=e.Id) "
            "left join Zpapply a on a.EmpId=e.Id) left join Zpjobs b on b.Id=a.JobId) "
            "left join department d1 on d1.Code=ji.JoinDeptId) "
            "left join department d2 on d2.Code=ji.DutyDeptId ");
}

// A null field stays an invalid QVariant, so a missing date or standard reads as empty rather than
// as 0 or as some default date.
QVariant variantOf(const TField *f, bool number)
{
    if (f->IsNull())
        return QVariant();
    return number ? QVariant(f->AsFloat()) : QVariant(f->AsDateTime());
}

REmpjoin readRow(const TDataSet &q)
{
    auto text = [&q](const char *name) {
        return q.FieldByName(QLatin1String(name))->AsString();
    };
    REmpjoin j;
    // The id comes from EmpNo (e.Id), not from ji.EmpId. When an employee has no joining row, the
    // outer join leaves every empjoin column null, but e.Id is always there.
    j.EmpId = q.FieldByName(S("EmpNo"))->AsInteger();
    j.EmpName = text("EmpName");
    j.Code = text("Code");
    j.BankId = text("BankId");
    j.YangBaoId = text("YangBaoId");
    j.YiBaoId = text("YiBaoId");
    // Joindate and the two standards are read as variants, so a null stays distinguishable from a
    // value; the texts come through AsString.
    j.JoinDate = variantOf(q.FieldByName(S("Joindate")), false);
    j.EmployType = text("EmployType");
    j.ComeFrom = text("ComeFrom");
    j.JoinDeptId = text("JoinDeptId");
    j.JoinDeptName = text("JoinDeptName");
    j.JoinDuty = text("JoinDuty");
    j.Joinmarks = text("Joinmarks");
    j.Jointype = text("Jointype");
    j.DutyDeptId = text("DutyDeptId");
    j.DutyName = text("DutyName");
    j.Gangchi = text("Gangchi");
    j.GangchiBZ = variantOf(q.FieldByName(S("GangchiBZ")), true);
    j.Jineng = text("Jineng");
    j.JinengBZ = variantOf(q.FieldByName(S("JinengBZ")), true);
    return j;
}

} // namespace

TEmpjoinSet::TEmpjoinSet()
{
    const TFieldLabels &L = FieldLabels;
    const FieldKind W = FieldKind::WideString;
    // EmpNo, Jointype, the department codes and the salary fields are added with false and without
    // a caption. Only the fields added with true carry a caption.
    AddField(FieldKind::Integer, S("EmpNo"), -1, false);
    AddField(W, S("EmpName"), 30, true, S("姓名"));
    AddField(W, S("Sex"), 4, true, S("性别"));
    AddField(FieldKind::DateTime, S("Birthday"), -1, true, S("出生日期"));
    AddField(W, S("Idcode"), 50, true, S("身份证号"));
    AddField(W, S("Jobname"), 50, true, S("应聘岗位"));
    AddField(W, S("Linktel"), 50, true, S("联系电话"));
    AddField(FieldKind::DateTime, S("Faceday"), -1, true, S("面试日期"));
    AddField(W, S("Faceman"), 50, true, S("面试人"));
    AddField(W, S("Jointype"), 20, false);
    AddField(FieldKind::DateTime, S("Joindate"), -1, true, S("聘用日期"));
    AddField(W, S("EmployType"), 20, true, S("聘用方式"));
    AddField(FieldKind::String, S("JoinDeptId"), 50, false);
    AddField(W, S("JoinDeptName"), 50, true, S("聘用部门"));
    // The duty and code captions come from FieldLabels rather than from fixed text, so they follow
    // the labels the operator set.
    AddField(W, S("JoinDuty"), 50, true, L.DutyName);
    AddField(W, S("Code"), 20, true, L.Code);
    AddField(W, S("ComeFrom"), 50, true, S("来源"));
    AddField(FieldKind::Memo, S("Joinmarks"), -1, true, S("入职描述"));
    AddField(FieldKind::DateTime, S("Dutydate"), -1, true, S("入职日期"));
    AddField(FieldKind::String, S("DutyDeptId"), 50, false);
    AddField(W, S("DutyDeptName"), 50, true, S("部门"));
    AddField(W, S("DutyName"), 50, true, L.DutyName);
    AddField(W, S("BankId"), 50, false);
    AddField(W, S("YangBaoId"), 50, false);
    AddField(W, S("YiBaoId"), 50, false);
    AddField(W, S("Gangchi"), 50, false);
    AddField(FieldKind::Float, S("GangchiBZ"), -1, false);
    AddField(W, S("Jineng"), 50, false);
    AddField(FieldKind::Float, S("JinengBZ"), -1, false);
}

int TEmpjoinSet::LoadFor(int id)
{
    // The where clause follows the trailing space that selectJoining leaves. The id travels as a
    // parameter, not inside the SQL text.
    return Open(S("select ") + selectJoining() + S("where e.Id=:Id"), {MakeParameter(S("Id"), id)});
}

REmpjoin TEmpjoinSet::ReadRecord() const
{
    return readRow(*Query());
}

bool TEmpjoinSet::FetchRecord(int id, int direction, REmpjoin &join)
{
    TRecordSet set;
    // top 1 keeps a single row. The %s in the text is where FetchRow puts its condition on the
    // column e.Id for the given id and direction. When no row comes, join is left untouched.
    if (!Conventions::FetchRow(
            set, S("select top 1 ") + selectJoining() + S("where %s"), S("e.Id"), id, direction))
        return false;
    join = readRow(*set.DataSet());
    return true;
}

bool TEmpjoinSet::StoreJoining(const REmpjoin &join)
{
    return TEmployeeSet::SaveJoinFull(join);
}

bool TEmpjoinSet::DeleteJoining(const REmpjoin &join)
{
    // The right is checked before any transaction is opened or any row is touched.
    TheOperator->CheckRight(39);
    bool deleted = false;
    Conventions::InTransaction([&] {
        // Only the empjoin row goes; the employee row stays. The result is true only when exactly
        // one row was deleted, so an employee without a joining row gives false.
        deleted = TheDatabase->ExecSQL(S("delete from empjoin where EmpId=:EmpId"),
                      {MakeParameter(S("EmpId"), join.EmpId)})
            == 1;
    });
    return deleted;
}
