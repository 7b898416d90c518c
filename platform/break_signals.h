// Ctrl-Break (SIGINT) and the termination signals. The handlers only note the
// signal; it is acted on at a console write, a pause or a file operation.
#pragma once

// Installs the handlers for SIGINT, SIGTERM and SIGHUP and ignores SIGPIPE.
void InstallSignalHandlers();

// After a console write, and when a pause ends or is cut short: a noted
// SIGTERM or SIGHUP ends with 128 + its number; a noted SIGINT writes "^C"
// and a line end at the cursor and ends with 255.
void CheckBreak();

// Before a file operation or around a pause: a noted SIGTERM or SIGHUP ends
// the program with 128 + its number (a SIGINT waits for the next console write,
// except in a pause).
void CheckTermination();

// True when a signal is waiting (a pause stops waiting then).
bool SignalPending();

// Forgets noted signals (tests).
void ClearPendingSignals();
