/*
 * Keeps one process-wide restart handler in a function-local static; SetRestartHandler swaps it,
 * and RestartProgram calls it only when one is set.
 */
#include "Restart.h"

namespace {

RestartHandler &restartHandler()
{
    static RestartHandler handler;
    return handler;
}

} // namespace

RestartHandler SetRestartHandler(RestartHandler handler)
{
    RestartHandler previous = std::move(restartHandler());
    restartHandler() = std::move(handler);
    return previous;
}

void RestartProgram()
{
    if (restartHandler())
        restartHandler()();
}
