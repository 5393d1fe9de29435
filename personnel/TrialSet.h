#pragma once

#include "EmployeeSet.h"

// The statements behind an employee's probation (emptrials, at most one row
// per employee, keyed by EmpId).
class TTrialSet
{
public:
    // Needs right 50. Updates the employee's probation or, when there is
    // none, inserts it; on success TryId is EmpId. A wage that is null is
    // stored as NULL. Raises QmError on a database error.
    static bool SaveProbation(REmpTrial &trial);
    // Needs right 49. True when the employee's probation was deleted.
    static bool DeleteProbation(const REmpTrial &trial);
};
