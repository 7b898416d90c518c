// DOS file services on POSIX. Every call returns its failure (none on
// success; its code a DOS error code, platform/base/error_codes.h); names are DOS paths, resolved
// through dos_path.h. EINTR is retried, never reported. A pending SIGTERM or SIGHUP ends the
// program before each call; Ctrl-Break is left to the console.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/failure.h"
#include "platform/base/file_identity.h"

// What an open made of, from the look it took at the new descriptor: which
// file, and whether a regular one, handed on so that nobody looks again.
struct OpenedFile {
  FileIdentity Identity;
  bool Regular = false;
  FileOwnership Ownership;
};

// Opens an existing file, through the path walk (no symbolic link of
// another account's is followed: 5). A directory is refused with 5, and so is anything
// but a regular file (a FIFO, a device, a socket) that is opened for
// reading, without waiting on it. Run as root, a file read through a second
// hard link in a directory that another account may write is refused with
// 5 unless SecondLinkTrusted (file_trust.h). The open-mode byte: access in bits 0-2 (0
// read, 1 write, 2 read/write); the sharing bits take no lock, which is what
// deny-none asks.
[[nodiscard]] Failure DosOpen(std::string_view dosPath, std::uint8_t openMode, int& handle,
                              OpenedFile* opened = nullptr);
// Creates a file, or truncates an existing one, for reading and writing; a
// device is opened as it is, a directory refused with 5.
[[nodiscard]] Failure DosCreate(std::string_view dosPath, int& handle,
                                OpenedFile* opened = nullptr);

// The open that every open and create above makes of a name in a
// directory's descriptor (openat): without waiting (a FIFO with no writer, a
// device that blocks), close-on-exec, no controlling terminal, `mode` (0666
// less the umask) for a new file. The descriptor, or -1 with errno set.
int OpenAtNoWait(int directory, const std::string& name, int flags, mode_t mode = 0666);
// The flags that OpenAtNoWait adds, for an open that the path walk makes.
inline constexpr int NoWaitFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
// Then what was opened is checked: a directory is refused with 5 (as DOS
// refuses to open one as a file), and with regularOnly so is anything but a
// regular file; a refused descriptor is closed. What is not a regular file
// waits again on its reads and writes. st receives the file's status.
[[nodiscard]] Failure AdmitOpened(int fd, bool regularOnly, struct stat& st);
// The same check of a descriptor whose status is known already.
[[nodiscard]] Failure AdmitStatus(int fd, bool regularOnly, const struct stat& st);
// The refusal that check makes of a file's status (none when it passes),
// for a caller that has only looked.
[[nodiscard]] Failure StatusRefusal(bool regularOnly, const struct stat& st);
[[nodiscard]] Failure DosRead(int handle, void* buffer, std::size_t count, std::size_t& got);
// A read at a position of the file, which leaves the handle's own position
// where it was.
[[nodiscard]] Failure DosReadAt(int handle, void* buffer, std::size_t count, std::int64_t position,
                                std::size_t& got);
// A write that puts fewer bytes than asked (after retries) reports 101.
[[nodiscard]] Failure DosWrite(int handle, const void* buffer, std::size_t count);
// DosWrite without the termination check: for a buffer whose writes were
// checked as it filled, and for the program's end, which a signal must not
// end again.
[[nodiscard]] Failure DosWriteUnchecked(int handle, const void* buffer, std::size_t count);
[[nodiscard]] Failure DosSeek(int handle, std::int64_t position);
[[nodiscard]] Failure DosFileSize(int handle, std::int64_t& size);
[[nodiscard]] Failure DosClose(int handle);
// Cuts the file at the handle's position: what was written so far is all
// it holds.
[[nodiscard]] Failure DosCutHere(int handle);
// True when the handle is a regular file (not a device, pipe or terminal).
bool DosIsRegularFile(int handle);

// The identity of a file named by a DOS path, and of an open handle.
FileIdentity IdentifyFile(std::string_view dosPath);
FileIdentity IdentifyHandle(int handle);
