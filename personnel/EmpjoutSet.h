#pragma once

#include "EmployeeSet.h"

// The statements behind dismissals (empjout) and their link from the
// employee (employee.JoutId). An employee is dismissed through the link
// once the dismissal date has passed; undoing a dismissal removes the link,
// the dismissal and the return recorded against it, all or nothing.
class TEmpjoutSet
{
public:
    // Needs right 22. Updates a stored dismissal (Id > 0), or inserts a new
    // one and links the employee to it in one transaction: an employee who
    // is already linked to a dismissal keeps that link, and the new row is
    // not kept. On success a new dismissal's Id is set. Raises QmError on a
    // database error (after rolling back).
    static bool SaveDismissal(REmpjout &dismissal);
    // Needs right 23. Unlinks the employee and deletes the dismissal (Id)
    // with its return row; false, with nothing changed, when no employee is
    // linked to it.
    static bool DeleteDismissal(const REmpback &dismissal);
    // The whole stored dismissal id, with the employee's code and name and
    // the department's name; false when there is no such row.
    static bool LoadDismissal(int id, REmpjout &dismissal);
};
