#pragma once

#include "EmployeeSet.h"

#include <functional>

class QWidget;

// The profile window's "工资记录明细表" opens the salary window, which lives in
// a library above this one: the program installs the opener at start-up.
using TSalaryOpener = std::function<void(QWidget *owner, const REmployee &employee)>;
// Installs opener and returns the previous one.
TSalaryOpener SetSalaryOpener(TSalaryOpener opener);
// Opens the employee's salary sheets for owner; false when no opener is installed.
bool OpenSalaryOf(QWidget *owner, const REmployee &employee);
// Whether an opener is installed (the profile window offers the sheets only then).
bool HasSalaryOpener();
