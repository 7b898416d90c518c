// A text attribute as an ANSI SGR sequence: the one colour formula that the
// terminal view and everything else that shows cells in colour use.
#pragma once

#include <cstdint>
#include <string>

// Appends "ESC[0;<fg>;<bg>m": the foreground 30-37 or, bright, 90-97; the
// background 40-47 and SGR 5 for the blink bit. With iceColours the blink bit
// makes the background bright instead (100-107) and nothing blinks.
void AppendSgrColours(std::string& out, std::uint8_t attribute, bool iceColours = false);
