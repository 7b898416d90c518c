// Running a body in-process as a whole program run, for the tests and the
// fuzz targets that link the whole platform.
#pragma once

#include <functional>

// Runs body inside RunProgram: signal handlers, standard files bound to the
// console, then the body, then the program's end (the exit chain, the
// report line). Returns the exit code, 0 when the body returned. probe, if
// given, runs first in the exit chain, before the handlers that the body
// chained in (the window manager's releases the windows).
int RunAsProgram(const std::function<void()>& body, const std::function<void()>& probe = nullptr);
