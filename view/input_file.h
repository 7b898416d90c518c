// Reading a display file into the page: in blocks, never whole and never
// mapped, so that only the page since the last "@CLS@" is held.
#pragma once

#include <string>

#include "platform/base/file_identity.h"
#include "view/page.h"

// Reads the file at path ("-": standard input; /dev/stdin and the like:
// that descriptor) to its end or its 0x1A byte. A path is walked through
// trusted symbolic links only (platform/base/path_walk.h). False, with one
// line naming the file and the reason, when it cannot be opened or a read
// fails part-way. identity: the file read, as its descriptor identified it.
bool ReadDisplayFile(const std::string& path, Page& page, FileIdentity& identity,
                     std::string& message);
