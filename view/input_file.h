// Reading a display file into the page: in blocks, never whole and never
// mapped, so that only the page since the last "@CLS@" is held.
#pragma once

#include <string>

#include "view/page.h"

// Reads the file at path ("-": standard input) to its end or its 0x1A byte.
// False, with one line naming the file and the reason, when it cannot be
// opened or a read fails part-way.
bool ReadDisplayFile(const std::string& path, Page& page, std::string& message);
