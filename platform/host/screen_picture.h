// The screen picture: the emulated screen as text, for a standard output
// that is not a terminal.
#pragma once

#include <string>

// Rows 1 to the last row with a visible character, CP437 converted to
// UTF-8, trailing blanks removed, each row ending in LF.
std::string ScreenDumpText();
