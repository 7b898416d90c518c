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

// Who owns a file and who may write it, as the look that identified it saw.
struct FileOwnership {
  std::uint32_t Owner = 0;
  std::uint32_t Group = 0;
  std::uint32_t Mode = 0;  // the permission bits
  std::uint64_t Links = 0;
};

inline FileOwnership OwnershipOf(const struct stat& st) {
  return {static_cast<std::uint32_t>(st.st_uid), static_cast<std::uint32_t>(st.st_gid),
          static_cast<std::uint32_t>(st.st_mode & 07777), static_cast<std::uint64_t>(st.st_nlink)};
}

inline bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.Exists && b.Exists && a.Device == b.Device && a.Inode == b.Inode;
}
