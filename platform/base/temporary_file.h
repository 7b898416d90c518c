// A temporary file beside the file it is to replace: what is written whole
// before a rename puts it in place.
#pragma once

#include <sys/types.h>

#include <string>

// A new, empty file ".greet-XXXXXX" in the directory's descriptor, made
// exclusively (never through a link) and close-on-exec, readable and
// writable, with mode 0600; its descriptor and name, or -1 with errno set
// when the directory takes no new file.
int MakeTemporaryIn(int directory, std::string& name);

// The permission bits that a file created now gets: 0666 less the umask.
mode_t NewFileMode();
