#pragma once

#include <functional>

// Ending the program and starting it again, after a restore or a data
// clearing left everything read so far stale. The program installs what
// closes its main window and starts the new instance; tests install a
// recorder. Without a handler nothing happens.
using RestartHandler = std::function<void()>;
// Installs handler (nullptr removes it) and returns the previous one.
RestartHandler SetRestartHandler(RestartHandler handler);
void RestartProgram();
