// Text files: lines end with CR LF when written; no end-of-file byte is
// written. Reading takes a line up to CR, 0x1A or the end of the file (a
// lone LF is an ordinary character, unless the file is marked to take it as
// a line end too); 0x1A ends the file and is never consumed. Operations set
// the sticky Runtime.FileResult on failure and do nothing while it holds a
// failure; callers check it with CheckFileResult (platform/base/runtime.h).
//
// Buffers: a device, pipe or terminal has a buffer of 128 bytes, written
// each time it fills. A regular file has one of 64 KiB from the pool (while
// it has one free), which behaves as the 128-byte buffer would wherever
// that can be seen (platform/io/text_buffer.h); a file written in place
// that the program leaves without closing it is settled
// (platform/io/text_settling.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/base/runtime.h"
#include "platform/base/short_string.h"
#include "platform/base/whole_file.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/replace_file.h"
#include "platform/io/text_buffer.h"

enum class TextDevice : std::uint8_t {
  Disk,      // a named file
  Standard,  // empty name: file descriptor 0 or 1
  Console,   // the program's own standard files, bound to the console
};

enum class TextMode : std::uint8_t { Closed, Input, Output };

struct TextFile {
  ShortString<255> Name;  // the whole name, never cut
  TextDevice Device = TextDevice::Disk;
  TextMode Mode = TextMode::Closed;
  bool Bound = false;     // bound to a name (opening an unbound file gives 102)
  int Handle = -1;
  unsigned char Small[SmallTextBuffer] = {};
  TextBuffer Large;   // the pool's buffer in use instead of Small, if any
  int BufferPos = 0;  // input: next byte to read; output: bytes waiting
  int BufferEnd = 0;  // input: bytes in the buffer
  int EndOfFileAt = -1;  // input: the buffer's next 0x1A from BufferPos, or BufferEnd (-1: not looked for)
  bool AtPhysicalEnd = false;
  bool ShowsAtOnce = false;  // standard output on a terminal: no write waits in the buffer
  // A lone LF ends a line as CR and CR LF do (set after AssignText, for
  // files that may have been edited on Linux).
  bool LineFeedEndsLine = false;
  // A file rewritten whole: the replacement its handle writes into, a
  // temporary file that a successful close puts in the file's place
  // (Replacement.Replacing), or the file itself, written in place, and why
  // (Replacement.InPlaceBecause). Asked of the file with TextReplacedWhole.
  WholeFile Replacement;
  // The file RewriteTextExclusive made, which ResetTextExclusive reads back.
  FileIdentity MadeExclusive;
  // The named file as its handle identified it when last opened (kept
  // after the close): which file the run read or wrote, whatever its name
  // leads to since.
  FileIdentity Identity;
  FileOwnership Ownership;  // its owner and mode, from the same look
};

// Binds f to a name; an empty name is the standard input or output.
void AssignText(TextFile& f, std::string_view name);
// Opens an existing file read-only.
void ResetText(TextFile& f);
// Creates the file, or truncates an existing one, for writing.
void RewriteText(TextFile& f);
// RewriteText for a file that this run alone rewrites: refused with 5 when
// the name is a symbolic link, not a regular file, the same file as one of
// `others`, or held by another run (platform/dos/exclusive_file.h).
void RewriteTextExclusive(TextFile& f, const FileIdentity* others, int otherCount);
// RewriteTextExclusive for a trial run: a file with no name at all
// (platform/dos/exclusive_file.h: DosCreateAnonymous), read back as an
// exclusive one is.
void RewriteTextAnonymous(TextFile& f);
// Opens for reading, from its first byte, the file that RewriteTextExclusive
// made for f in this run, through the open file that its lock keeps and
// never by its name again: whatever took the name since is not read. 6
// (invalid handle) when f was not made so.
void ResetTextExclusive(TextFile& f);
// For a file that RewriteTextExclusive made: fails with 32 when its name no
// longer leads to it (platform/dos/exclusive_file.h), so that a run whose
// list another run has taken away writes nothing more from it.
void CheckTextExclusive(TextFile& f);
// RewriteText for a file that must never be seen cut: the writes go to a
// temporary file that a successful close puts in the file's place, never
// over one of `inputs` (platform/dos/replace_file.h), through the look-up
// `ahead` when one was made for it (taken over). The standard output is
// written as it is.
void RewriteTextWhole(TextFile& f, const FileIdentity* inputs = nullptr, int inputCount = 0,
                      LookedUp* ahead = nullptr);
// Whether f, as rewritten whole, goes to a temporary file that its close puts
// in place; otherwise (a device, a second hard link, ...: f.Replacement
// says why) it is written in place.
bool TextReplacedWhole(const TextFile& f);
// Flushes and closes; the standard descriptors are flushed, never closed. A
// file rewritten whole takes its place only when the close succeeded.
void CloseText(TextFile& f);
void FlushText(TextFile& f);

// True at the physical end of the file, or when the next byte is 0x1A.
bool EndOfText(TextFile& f);

// Reads up to capacity bytes of the current line (stops before its line
// end, 0x1A or the end of the file); what is left of the line stays unread.
void ReadText(TextFile& f, char* chars, int capacity, std::uint8_t& length);
template <int N>
void ReadText(TextFile& f, ShortString<N>& s) { ReadText(f, s.Chars, N, s.Length); }

// Skips the rest of the line: through the next CR, and a LF right after it
// (or through a lone LF, where that ends a line).
void SkipLine(TextFile& f);

// While `from` is not at its end (EndOfText) and nothing has failed: ReadText
// of at most capacity bytes, SkipLine, then WriteLine of what was read to
// `to`, a line at a time (one that lies whole in `from`'s buffer is copied
// once, from buffer to buffer). After a failure of the reading nothing of
// that line is written; the failure is left in FileResult.
void CopyLines(TextFile& from, TextFile& to, int capacity);

// The number reader, for a number on the current line: skips bytes 0x00-0x20
// up to the line end, collects at most 32 bytes above 0x20, and reads them
// as a decimal or "$"-hex signed 32-bit number; anything else collected sets
// FileResult to 106. So does a line end reached before any such byte (an
// empty or blank line), which stays unread. The end of the file or a 0x1A
// before any gives 0.
std::int32_t ReadInteger(TextFile& f);

void WriteText(TextFile& f, std::string_view s);
template <int N>
void WriteText(TextFile& f, const ShortString<N>& s) { WriteText(f, s.View()); }
// Decimal, no padding, a leading minus for a negative value.
void WriteInteger(TextFile& f, std::int64_t value);
void WriteLineEnd(TextFile& f);
// The text, then CR LF.
void WriteLine(TextFile& f, std::string_view s);
// A line laid down in place: room in f's large buffer for `length` bytes
// and the CR LF after them, or null where WriteLine must write the line (no
// large buffer, not open for writing, a failure held, or too little room
// left before the buffer's end, where WriteLine writes the buffer out as it
// always does). The line's bytes go at the room; CommitTextLine then adds
// its CR LF and takes it into the stream, as WriteLine would have, and
// hands back the room for a next line as long where the buffer has it (a
// write to f in between takes that room away), else null.
inline char* TextLineRoom(TextFile& f, int length) {
  TextBufferSlot* large = f.Large.Slot;
  if (!large || f.Mode != TextMode::Output || FileFailed() ||
      length + 2 > LargeTextBuffer - f.BufferPos)
    return nullptr;
  return reinterpret_cast<char*>(large->Bytes + f.BufferPos);
}
inline char* CommitTextLine(TextFile& f, int length) {
  TextBufferSlot& large = *f.Large.Slot;
  unsigned char* at = large.Bytes + f.BufferPos;
  at[length] = 0x0D;
  at[length + 1] = 0x0A;
  f.BufferPos += length + 2;
  CommitTextBuffer(large, f.BufferPos);
  return length + 2 <= LargeTextBuffer - f.BufferPos ? reinterpret_cast<char*>(at + length + 2)
                                                     : nullptr;
}
