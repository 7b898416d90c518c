// DOS paths on a Linux file system. '\' and '/' both separate components, a
// drive prefix "X:" is dropped, a leading separator means the root, and each
// component is looked up in its directory: an exact match first, else an
// ASCII case-insensitive one (of several, the first in byte order).
#pragma once

#include <string>
#include <string_view>

// Maps an existing file's DOS path to a host path. Returns a DOS error code:
// 2 when the final file is missing, 3 when a directory on the way is missing
// or is not a directory, 5 when no final component is left ("C:", "\").
[[nodiscard]] int ResolveDosPath(std::string_view dosPath, std::string& hostPath);

// Like ResolveDosPath for a file about to be created: a final component that
// matches nothing keeps the name as written.
[[nodiscard]] int ResolveDosPathForCreate(std::string_view dosPath, std::string& hostPath);
