#pragma once

#include "BatchUpdate.h"

class TEmployeeSet;

// Batch updates of the main window's employee list. Each changed row is
// stored as the profile window stores that part of an employee (right 9, a
// name and an archive number required): personal data and joining columns
// with the employee, the custom columns with them, the account and wage
// grades with the salary data. The present department and post belong to
// the post moves, and the computed and dismissal columns to their own
// windows, so a batch does not change them.
TBatchHandler EmployeeBatchHandler(TEmployeeSet &set);
