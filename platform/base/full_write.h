// Writing the whole of a buffer to a descriptor: the one write loop of the
// program's writers, the signal handlers' included.
#pragma once

#include <cstddef>

// Writes all count bytes, retrying a write that a signal interrupted
// (async-signal-safe). Returns 0, or the errno of the write that failed; a
// write that takes nothing and reports nothing gives ENOSPC.
int WriteFully(int fd, const void* bytes, std::size_t count);
