// The whole platform put back to a program's start.
#pragma once

// The standard files and signal handlers (ResetProgram), then ResetIo and
// every layer below it.
void ResetPlatform();
