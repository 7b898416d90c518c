// DOS paths on a Linux file system. '\' and '/' both separate components, a
// drive prefix "X:" is dropped, a leading separator means the root, and each
// component is looked up in its directory: an exact match first, else an
// ASCII case-insensitive one (of several, the first in byte order). The
// look-up is the path walk (platform/base/path_walk.h): one name at a time,
// through no symbolic link that another account owns.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/failure.h"
#include "platform/base/path_walk.h"

// A DOS walk's own option: a final file that does not exist is no failure,
// as a create makes it.
inline constexpr WalkFlags WalkForCreate = WalkFlags(1u << 8);

// Walks a DOS path to its final directory and name, ignoring case where
// no exact name matches and from the root when the path says so; `flags`
// adds WalkNoFollowFinal (a final symbolic link is not followed) and
// WalkForCreate, and with finalOpen the walk's last step opens the file
// (WalkPath). Returns the failure, whose code is a DOS error code: none
// when the final file exists, or (WalkForCreate) when it does not but its
// directory does; 2 when the final file is missing; 3 when a directory on
// the way is missing or is not a directory, or a symbolic link leads
// nowhere or round in a loop; 5 when a symbolic link is owned by another
// account, or no final component is left ("C:", "\"). Without a failure
// the walked directory is open (CloseWalk).
[[nodiscard]] Failure WalkDosPath(std::string_view dosPath, WalkFlags flags, WalkedPath& walked,
                                  int finalOpen = -1);

// The host path of an existing file (the walk's directory and name joined;
// a final symbolic link is left as it is), for comparisons and messages;
// the same codes.
[[nodiscard]] Failure ResolveDosPath(std::string_view dosPath, std::string& hostPath);

// Like ResolveDosPath for a file about to be created: a final component that
// matches nothing keeps the name as written.
[[nodiscard]] Failure ResolveDosPathForCreate(std::string_view dosPath, std::string& hostPath);

// Part number `part` (from 0) of a DOS path as written: its drive dropped,
// up to its first NUL; "" when it has fewer parts.
std::string DosPathPart(std::string_view dosPath, int part);

// The file of a DOS path as a person knows it, for messages: the host path
// as far as the look-up finds it (from the current directory's own path
// when relative), then the rest as `asWritten` reads (the same path before
// its letters were upper-cased).
std::string ShownDosPath(std::string_view dosPath, std::string_view asWritten);
