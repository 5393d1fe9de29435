/*
 * Stores, deletes and loads dismissal rows in empjout and keeps employee.JoutId pointing at an
 * employee's dismissal. Saving a new dismissal and deleting one each run inside committedIf, which
 * begins a transaction, runs the statements and commits only when they report success; any other
 * outcome or an exception rolls everything back. Updating a stored dismissal is a single statement
 * and runs without a transaction. Every statement goes through db(), which raises QmError when no
 * database is connected.
 */
#include "EmpjoutSet.h"

#include "Database.h"
#include "EntitySet.h"
#include "Error.h"
#include "Operator.h"

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

TDatabase &db()
{
    if (!TheDatabase)
        throw QmError(S("没有数据库连接"));
    return *TheDatabase;
}

// Shared by the insert and the update. The id is passed separately because an insert uses a
// freshly allocated one. An empty department code goes in as null, and the reason and approver
// texts are trimmed.
TDBParameters dismissalParameters(const REmpjout &d, int id)
{
    return {MakeParameter(S("EmpId"), d.EmpId), MakeParameter(S("OutDutyDate"), d.OutDutyDate),
        MakeParameter(S("OutDeptId"), d.OutDeptId.isEmpty() ? QVariant() : QVariant(d.OutDeptId)),
        MakeParameter(S("OutDuty"), d.OutDuty), MakeParameter(S("Disdate"), d.Disdate),
        MakeParameter(S("Distype"), d.Distype.trimmed()),
        MakeParameter(S("Disman"), d.Disman.trimmed()), MakeParameter(S("Dismarks"), d.Dismarks),
        MakeParameter(S("Id"), id)};
}

// Runs work in a transaction that is committed only when work says so; an
// error rolls back and is raised again.
bool committedIf(const std::function<bool()> &work)
{
    TDatabase &d = db();
    d.BeginTrans();
    bool done = false;
    try {
        done = work();
    } catch (...) {
        try {
            d.RollbackTrans();
        } catch (...) {
            // The error that led here says more than a failed rollback would.
        }
        throw;
    }
    if (done)
        d.CommitTrans();
    else
        d.RollbackTrans();
    return done;
}

} // namespace

bool TEmpjoutSet::SaveDismissal(REmpjout &dismissal)
{
    TheOperator->CheckRight(22);
    // A nonzero Id takes the update path. It is true only when exactly one row changed, so a
    // dismissal deleted meanwhile gives false.
    if (dismissal.Id != 0) {
        return db().ExecSQL(S("update empjout set EmpId=:EmpId, OutDutyDate=:OutDutyDate, "
                              "OutDeptId=:OutDeptId, OutDuty=:OutDuty, Disdate=:Disdate, "
                              "Distype=:Distype, Disman=:Disman, Dismarks=:Dismarks where Id=:Id"),
                   dismissalParameters(dismissal, dismissal.Id))
            == 1;
    }
    int id = 0;
    const bool stored = committedIf([&] {
        // NextId is called inside the transaction. When the link below fails, the inserted row is
        // rolled back and dismissal.Id keeps its old value.
        id = Conventions::NextId(S("empjout"), S("Id"));
        if (db().ExecSQL(S("insert into empjout(EmpId, OutDutyDate, OutDeptId, OutDuty, Disdate, "
                           "Distype, Disman, Dismarks, Id)values(:EmpId,:OutDutyDate,:OutDeptId,"
                           ":OutDuty,:Disdate,:Distype,:Disman,:Dismarks,:Id)"),
                dismissalParameters(dismissal, id))
            != 1)
            return false;
        // A return recorded against an id that was used before belongs to
        // a dismissal that no longer exists.
        db().ExecSQL(
            S("delete from empback where JoutId=:JoutId"), {MakeParameter(S("JoutId"), id)});
        // Because of the JoutId-is-null condition, an employee who is already linked gives zero
        // rows here. That returns false and rolls the insert back.
        return db().ExecSQL(S("update employee set JoutId=:JoutId where Id=:Id and JoutId is null"),
                   {MakeParameter(S("JoutId"), id), MakeParameter(S("Id"), dismissal.EmpId)})
            == 1;
    });
    if (stored)
        dismissal.Id = id;
    return stored;
}

bool TEmpjoutSet::DeleteDismissal(const REmpback &dismissal)
{
    TheOperator->CheckRight(23);
    const TDBParameters id{MakeParameter(S("JoutId"), dismissal.Id)};
    return committedIf([&] {
        // Unlinking comes first. When no employee holds this JoutId, nothing below runs and the
        // transaction is rolled back.
        if (db().ExecSQL(S("update employee set JoutId=null where JoutId=:JoutId"), id) != 1)
            return false;
        db().ExecSQL(S("delete from empback where JoutId=:JoutId"), id);
        return db().ExecSQL(S("delete from empjout where Id=:JoutId"), id) == 1;
    });
}

bool TEmpjoutSet::LoadDismissal(int id, REmpjout &dismissal)
{
    // The left joins keep the dismissal row when its employee, joining row or department is
    // missing; the names taken from those tables then read as empty.
    TDataSet row;
    db().Fill(row,
        S("select d.*, e.Name as EmpName, ej.Code as EmpCode, a.Name as OutDeptName "
          "from ((empjout d left join employee e on e.Id=d.EmpId) "
          "left join empjoin ej on ej.EmpId=d.EmpId) "
          "left join department a on a.Code=d.OutDeptId where d.Id=:Id"),
        {MakeParameter(S("Id"), id)});
    if (row.IsEmpty())
        return false;
    auto text = [&row](const char *name) {
        return row.FieldByName(QLatin1String(name))->AsString();
    };
    auto date = [&row](const char *name) {
        const TField *f = row.FieldByName(QLatin1String(name));
        return f->IsNull() ? QVariant() : QVariant(f->AsDateTime());
    };
    // The fields are gathered in a local record and assigned only at the end, so a false result
    // leaves the caller's dismissal untouched.
    REmpjout d;
    d.Id = id;
    d.EmpId = row.FieldByName(S("EmpId"))->AsInteger();
    d.EmpCode = text("EmpCode");
    d.EmpName = text("EmpName");
    d.OutDutyDate = date("OutDutyDate");
    d.OutDeptId = text("OutDeptId");
    d.OutDeptName = text("OutDeptName");
    d.OutDuty = text("OutDuty");
    d.Disdate = date("Disdate");
    d.Distype = text("Distype");
    d.Disman = text("Disman");
    d.Dismarks = text("Dismarks");
    dismissal = d;
    return true;
}
