/*
 * Writes and deletes an employee's single probation row in emptrials, using named parameters and
 * an operator right check first. Saving tries an update keyed by EmpId and inserts only when the
 * update did not touch exactly one row.
 */
#include "TrialSet.h"

#include "Database.h"
#include "Error.h"
#include "Operator.h"

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

TDatabase &db()
{
    // With no connection, each statement here raises QmError instead of running.
    if (!TheDatabase)
        throw QmError(S("没有数据库连接"));
    return *TheDatabase;
}

} // namespace

bool TTrialSet::SaveProbation(REmpTrial &trial)
{
    TheOperator->CheckRight(50);
    // One parameter list serves both the update and the insert; the job and the assessor are
    // trimmed before they are stored.
    const TDBParameters params{MakeParameter(S("TryJob"), trial.TryJob.trimmed()),
        MakeParameter(S("TryDate1"), trial.TryDate1), MakeParameter(S("TryDate2"), trial.TryDate2),
        MakeParameter(S("TryWage"), trial.TryWage), MakeParameter(S("TryPlan"), trial.TryPlan),
        MakeParameter(S("TestDate"), trial.TestDate),
        MakeParameter(S("Testman"), trial.Testman.trimmed()),
        MakeParameter(S("TryResult"), trial.TryResult), MakeParameter(S("EmpId"), trial.EmpId)};
    bool stored = db().ExecSQL(S("update emptrials set TryJob=:TryJob,TryDate1=:TryDate1,"
                                 "TryDate2=:TryDate2,TryWage=:TryWage,TryPlan=:TryPlan,"
                                 "TestDate=:TestDate,Testman=:Testman,TryResult=:TryResult "
                                 "where EmpId=:EmpId"),
                      params)
        == 1;
    // An update count of 0, meaning there is no row yet, leads to the insert, and so does any
    // count other than 1.
    if (!stored)
        stored = db().ExecSQL(S("insert into emptrials(TryJob, TryDate1, TryDate2, TryWage, "
                                "TryPlan, TestDate, Testman, TryResult, EmpId)values(:TryJob,"
                                ":TryDate1,:TryDate2,:TryWage,:TryPlan,:TestDate,:Testman,"
                                ":TryResult,:EmpId)"),
                     params)
            == 1;
    // The row is keyed by EmpId, so the probation's id is set to it.
    if (stored)
        trial.TryId = trial.EmpId;
    return stored;
}

bool TTrialSet::DeleteProbation(const REmpTrial &trial)
{
    TheOperator->CheckRight(49);
    // True only when exactly one row was removed.
    return db().ExecSQL(S("delete from emptrials where EmpId=:EmpId"),
               {MakeParameter(S("EmpId"), trial.EmpId)})
        == 1;
}
