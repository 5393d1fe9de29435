/*
 * Keeps one process-wide salary opener in a function-local static that starts empty. Installing an
 * opener swaps it in, and opening calls it only when one is set.
 */
#include "SalaryOpener.h"

#include <utility>

namespace {

TSalaryOpener &opener()
{
    static TSalaryOpener instance;
    return instance;
}

} // namespace

TSalaryOpener SetSalaryOpener(TSalaryOpener value)
{
    return std::exchange(opener(), std::move(value));
}

bool OpenSalaryOf(QWidget *owner, const REmployee &employee)
{
    if (!opener())
        return false;
    opener()(owner, employee);
    return true;
}

bool HasSalaryOpener()
{
    return bool(opener());
}
