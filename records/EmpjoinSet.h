#pragma once

#include "EmployeeSet.h"
#include "RecordSet.h"

// The joining data of employees with what recruitment knows of them (the
// position applied for, the interviewer and date). Every employee has a
// row, whether or not they have a joining row or an interview: the joins
// are outer ones.
class TEmpjoinSet : public TQuerySet
{
public:
    TEmpjoinSet();

    // The row of employee id; the number of rows (0 or 1).
    int LoadFor(int id);
    // The current row as a joining record (with the department names).
    REmpjoin ReadRecord() const;

    // The employee id (direction 0), the next higher (1) or the next lower
    // (-1) one; true when one came.
    static bool FetchRecord(int id, int direction, REmpjoin &join);
    // Stores the whole joining row (SaveJoinFull).
    static bool StoreJoining(const REmpjoin &join);
    // Needs right 39. Deletes the employee's joining row; true when one went.
    static bool DeleteJoining(const REmpjoin &join);
};
