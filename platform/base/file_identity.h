// Which file a name or a descriptor is: its device and inode, to tell
// whether two of them are the same file whatever names lead to it.
#pragma once

#include <sys/stat.h>

#include <cstdint>

struct FileIdentity {
  bool Exists = false;
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
};

inline FileIdentity IdentifyStatus(const struct stat& st) {
  return {true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

inline bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.Exists && b.Exists && a.Device == b.Device && a.Inode == b.Inode;
}
