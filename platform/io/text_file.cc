// The text-file rules: lines, the number reader, CR LF, over the DOS file
// services and the text buffers. Every operation does nothing while
// Runtime.FileResult holds a failure, so that the first failure of a line
// is the one reported.
#include "platform/io/text_file.h"

#include <unistd.h>

#include <charconv>
#include <cstring>

#include "platform/base/error_codes.h"
#include "platform/base/runtime.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/exclusive_file.h"
#include "platform/dos/replace_file.h"
#include "platform/dos/standard_output.h"
#include "platform/io/console.h"
#include "platform/io/text_buffer.h"
#include "platform/io/text_settling.h"

namespace {

constexpr int CarriageReturn = 0x0D;
constexpr int LineFeed = 0x0A;
constexpr int EndOfFileByte = 0x1A;
constexpr int NoByte = -1;  // the physical end of the file, or a failed read

unsigned char* BufferOf(TextFile& f) { return f.Large.Slot ? f.Large.Slot->Bytes : f.Small; }

int BufferSizeOf(const TextFile& f) { return f.Large.Slot ? LargeTextBuffer : SmallTextBuffer; }

// Checks that f may be read; sets the code otherwise.
bool ReadyForInput(TextFile& f) {
  if (FileFailed()) return false;
  if (f.Mode == TextMode::Input) return true;
  SetFileResult(f.Mode == TextMode::Output ? FileNotOpenForInput : FileNotOpen);
  return false;
}

bool ReadyForOutput(TextFile& f) {
  if (FileFailed()) return false;
  if (f.Mode == TextMode::Output) return true;
  SetFileResult(f.Mode == TextMode::Input ? FileNotOpenForOutput : FileNotOpen);
  return false;
}

// Refills an empty buffer; false at the physical end or on a failed read.
bool Refill(TextFile& f) {
  if (f.AtPhysicalEnd || FileFailed()) return false;
  f.BufferPos = 0;
  f.BufferEnd = 0;
  f.EndOfFileAt = -1;
  std::size_t got = 0;
  if (Failure failure = DosRead(f.Handle, BufferOf(f), std::size_t(BufferSizeOf(f)), got)) {
    SetFileFailure(failure);
    return false;
  }
  if (got == 0) {
    f.AtPhysicalEnd = true;
    return false;
  }
  f.BufferEnd = static_cast<int>(got);
  return true;
}

// The next byte without taking it, refilling the buffer when it is empty.
int PeekByte(TextFile& f) {
  if (f.BufferPos == f.BufferEnd && !Refill(f)) return NoByte;
  return BufferOf(f)[f.BufferPos];
}

void TakeByte(TextFile& f) { ++f.BufferPos; }

bool EndsLine(const TextFile& f, int b) {
  return b == CarriageReturn || (b == LineFeed && f.LineFeedEndsLine);
}

// How many of the n bytes from the read position come before the first
// that stops a line's text: a line end or 0x1A. Where the buffer's next 0x1A
// lies is looked up once, not for every line.
int TextBefore(TextFile& f, int n) {
  const unsigned char* buffer = BufferOf(f);
  const unsigned char* p = buffer + f.BufferPos;
  if (f.EndOfFileAt < f.BufferPos) {
    const void* eof = std::memchr(p, EndOfFileByte, std::size_t(f.BufferEnd - f.BufferPos));
    f.EndOfFileAt = eof ? int(static_cast<const unsigned char*>(eof) - buffer) : f.BufferEnd;
  }
  if (f.EndOfFileAt - f.BufferPos < n) n = f.EndOfFileAt - f.BufferPos;
  if (const void* cr = std::memchr(p, CarriageReturn, std::size_t(n)))
    n = int(static_cast<const unsigned char*>(cr) - p);
  if (f.LineFeedEndsLine)
    if (const void* lf = std::memchr(p, LineFeed, std::size_t(n)))
      n = int(static_cast<const unsigned char*>(lf) - p);
  return n;
}

// The small buffer: writes out the bytes waiting in it.
void WriteBuffer(TextFile& f) {
  int count = f.BufferPos;
  f.BufferPos = 0;
  if (count == 0) return;
  Failure failure = f.Device == TextDevice::Standard
                        ? WriteStandardOutput(f.Small, static_cast<std::size_t>(count))
                        : DosWrite(f.Handle, f.Small, static_cast<std::size_t>(count));
  ActOnStoppedWrite(failure);
  SetFileFailure(failure);
}

// A large buffer's writes go through the standard output's device, not the handle.
bool ToStandardOutput(const TextFile& f) { return f.Device == TextDevice::Standard; }

// Closes what is open before a file is opened again.
void CloseIfOpen(TextFile& f) {
  if (f.Mode != TextMode::Closed) CloseText(f);
}

// `regular`: whether handle is a regular file, when the opener has looked.
void StartMode(TextFile& f, TextMode mode, int handle, const bool* regular = nullptr) {
  f.Mode = mode;
  f.Handle = handle;
  f.BufferPos = 0;
  f.BufferEnd = 0;
  f.EndOfFileAt = -1;
  f.AtPhysicalEnd = false;
  // What goes to the console is seen as it is written; a redirected standard
  // output gets whole buffers, as a file does.
  f.ShowsAtOnce = mode == TextMode::Output && f.Device == TextDevice::Standard && isatty(handle);
  ReleaseTextBuffer(f.Large);
  // The standard output's bytes go where the terminal view sends them.
  int target = mode == TextMode::Output && f.Device == TextDevice::Standard
                   ? StandardOutputDescriptor()
                   : handle;
  if (f.ShowsAtOnce || !(regular && target == handle ? *regular : DosIsRegularFile(target))) return;
  f.Large = TakeTextBuffer();
  // A temporary file is removed after a failure: it owes nothing.
  if (f.Large.Slot && mode == TextMode::Output && !TextReplacedWhole(f))
    StartSettling(f.Large.Slot->Index, target, f.Large.Slot->Bytes, ToStandardOutput(f));
}

// Reads the collected bytes of a number: an optional sign, then decimal
// digits or "$" and hexadecimal digits, within the signed 32-bit range.
bool ParseInteger(const char* text, int length, std::int32_t& value) {
  int i = 0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') {
    negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < length && text[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == length) return false;
  // The magnitude may reach 2^31 only for a negative value; hexadecimal
  // values are held to the same range, so $80000000 does not fit.
  const std::uint64_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
  std::uint64_t magnitude = 0;
  for (; i < length; ++i) {
    char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      return false;
    }
    magnitude = magnitude * base + digit;
    if (magnitude > limit) return false;
  }
  value = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                   : static_cast<std::int32_t>(magnitude);
  return true;
}

// How a file is made for output.
enum class Creation { Plain, Exclusive, Anonymous, Whole };

// Opens f in a mode: the standard descriptor for an empty name, else an
// existing file read-only (input; an exclusive one through what made it) or
// a created or truncated one (output).
void OpenText(TextFile& f, TextMode mode, Creation creation = Creation::Plain,
              const FileIdentity* others = nullptr, int otherCount = 0, LookedUp* ahead = nullptr) {
  if (FileFailed()) return;
  if (!f.Bound) return SetFileResult(FileNotBound);
  CloseIfOpen(f);
  if (FileFailed()) return;
  if (f.Device != TextDevice::Disk) {
    // Standard output that the program was started without is no file to
    // write: its bytes would vanish into the null device standing in for it.
    if (mode == TextMode::Output && f.Device == TextDevice::Standard &&
        StandardDevice.OutputClosedAtStart)
      return SetFileResult(DosInvalidHandle);
    return StartMode(f, mode, mode == TextMode::Input ? STDIN_FILENO : STDOUT_FILENO);
  }
  int handle = -1;
  Failure failure;
  // The file as it is open, for the writers that must never write over it.
  OpenedFile opened;
  if (mode == TextMode::Input && creation == Creation::Exclusive) {
    failure = DosReopenExclusive(f.MadeExclusive, handle, &opened);
  } else if (mode == TextMode::Input) {
    // Read-only, compatibility sharing: text files ignore RecordOpenMode.
    failure = DosOpen(f.Name.View(), 0x00, handle, &opened);
  } else if (creation == Creation::Exclusive) {
    failure = DosCreateExclusive(f.Name.View(), others, otherCount, handle, &opened);
  } else if (creation == Creation::Anonymous) {
    failure = DosCreateAnonymous(handle, &opened);
  } else if (creation == Creation::Whole) {
    failure = DosCreateReplacing(f.Name.View(), ahead, others, otherCount, f.Replacement);
    handle = f.Replacement.Fd;
    opened = {f.Replacement.Identity, f.Replacement.Regular, {}};
  } else {
    failure = DosCreate(f.Name.View(), handle, &opened);
  }
  if (failure) return SetFileFailure(failure);
  StartMode(f, mode, handle, &opened.Regular);
  f.Identity = opened.Identity;
  f.Ownership = opened.Ownership;
  if (mode != TextMode::Output ||
      (creation != Creation::Exclusive && creation != Creation::Anonymous))
    return;
  f.MadeExclusive = f.Identity;
  // The old bytes are written over. A file whose end a settling write
  // owes is cut there at every end; one without (no large buffer free) is
  // truncated now, as it always was.
  if (f.Large.Slot && Settles(f.Large.Slot->Index)) {
    CutAtEnd(f.Large.Slot->Index);
  } else {
    SetFileFailure(DosCutHere(handle));
  }
}

}  // namespace

void AssignText(TextFile& f, std::string_view name) {
  ReleaseTextBuffer(f.Large);
  // A replacement that a failed run left behind goes (its temporary file, its descriptors).
  DosAbandonReplacing(f.Replacement);
  f = TextFile{};
  f.Name = name;
  f.Device = name.empty() ? TextDevice::Standard : TextDevice::Disk;
  f.Bound = true;
}

void ResetText(TextFile& f) { OpenText(f, TextMode::Input); }

void RewriteText(TextFile& f) { OpenText(f, TextMode::Output); }

void RewriteTextExclusive(TextFile& f, const FileIdentity* others, int otherCount) {
  OpenText(f, TextMode::Output, Creation::Exclusive, others, otherCount);
}

void RewriteTextAnonymous(TextFile& f) { OpenText(f, TextMode::Output, Creation::Anonymous); }

void ResetTextExclusive(TextFile& f) { OpenText(f, TextMode::Input, Creation::Exclusive); }

void CheckTextExclusive(TextFile& f) {
  if (!FileFailed()) SetFileFailure(DosCheckExclusive(f.MadeExclusive));
}

void RewriteTextWhole(TextFile& f, const FileIdentity* inputs, int inputCount, LookedUp* ahead) {
  OpenText(f, TextMode::Output, Creation::Whole, inputs, inputCount, ahead);
}

bool TextReplacedWhole(const TextFile& f) { return f.Replacement.Replacing; }

void FlushText(TextFile& f) {
  if (!ReadyForOutput(f)) return;
  if (f.Device == TextDevice::Console) return FlushConsole();
  if (f.Large.Slot)
    return FlushTextBuffer(*f.Large.Slot, f.BufferPos, f.Handle, ToStandardOutput(f));
  WriteBuffer(f);
}

void CloseText(TextFile& f) {
  if (FileFailed()) return;
  if (f.Mode == TextMode::Closed) return SetFileResult(FileNotOpen);
  if (f.Mode == TextMode::Output) FlushText(f);
  // The old bytes beyond the new end go (after a failed write they already went).
  if (f.Large.Slot) CutWhereWritesEnd(*f.Large.Slot, f.Handle);
  // Closed even when the last bytes could not be written; that failure is kept.
  TextDevice device = f.Device;
  int handle = f.Handle;
  bool replaces = f.Replacement.Fd >= 0 && f.Replacement.Fd == handle;
  f.Mode = TextMode::Closed;
  f.Handle = -1;
  f.BufferPos = 0;
  f.BufferEnd = 0;
  ReleaseTextBuffer(f.Large);
  if (device != TextDevice::Disk) return;
  if (!replaces) return SetFileFailure(DosClose(handle));
  // The replacement closes its own handle, after putting it on the disk.
  if (!FileFailed()) return SetFileFailure(DosFinishReplacing(f.Replacement));
  DosAbandonReplacing(f.Replacement);
}

bool EndOfText(TextFile& f) {
  if (!ReadyForInput(f)) return true;
  int b = PeekByte(f);
  return b == NoByte || b == EndOfFileByte;
}

void ReadText(TextFile& f, char* chars, int capacity, std::uint8_t& length) {
  length = 0;
  if (!ReadyForInput(f)) return;
  int n = 0;
  while (n < capacity) {
    if (f.BufferPos == f.BufferEnd && !Refill(f)) break;
    int span = f.BufferEnd - f.BufferPos;
    if (span > capacity - n) span = capacity - n;
    int text = TextBefore(f, span);
    std::memcpy(chars + n, BufferOf(f) + f.BufferPos, std::size_t(text));
    n += text;
    f.BufferPos += text;
    if (text < span) break;  // at a line end or 0x1A
  }
  length = static_cast<std::uint8_t>(n);
}

void SkipLine(TextFile& f) {
  if (!ReadyForInput(f)) return;
  const unsigned char* at = BufferOf(f) + f.BufferPos;
  if (f.BufferEnd - f.BufferPos >= 2 && at[0] == CarriageReturn) {
    // Mostly the line's text was read up to its CR.
    f.BufferPos += at[1] == LineFeed ? 2 : 1;
    return;
  }
  for (;;) {
    if (f.BufferPos == f.BufferEnd && !Refill(f)) return;
    int span = f.BufferEnd - f.BufferPos;
    int text = BufferOf(f)[f.BufferPos] == CarriageReturn ? 0 : TextBefore(f, span);
    f.BufferPos += text;
    if (text == span) continue;
    int b = BufferOf(f)[f.BufferPos];
    if (b == EndOfFileByte) return;  // never consumed
    TakeByte(f);
    if (b == CarriageReturn && PeekByte(f) == LineFeed) TakeByte(f);
    return;
  }
}

namespace {

// 16 bytes of a text, handled together.
using Chunk = unsigned char __attribute__((vector_size(16)));

int SumOfBytes(Chunk c) {
  unsigned char bytes[16];
  std::memcpy(bytes, &c, 16);
  int sum = 0;
  for (unsigned char b : bytes) sum += b;
  return sum;
}

// n bytes copied from `from` to `to`; the CRs among them, counted as they
// are copied, 16 bytes at a time.
int CopyCountingCarriageReturns(unsigned char* to, const unsigned char* from, int n) {
  const Chunk crs = Chunk{} + CarriageReturn;
  int count = 0;
  int i = 0;
  while (n - i >= 16) {
    // A byte of each column of chunks counts at most 255 of them.
    int end = n - i < 255 * 16 ? i + (n - i) / 16 * 16 : i + 255 * 16;
    Chunk counts = {};
#pragma GCC unroll 4
    for (; i < end; i += 16) {
      Chunk bytes;
      std::memcpy(&bytes, from + i, 16);
      std::memcpy(to + i, &bytes, 16);
      counts -= reinterpret_cast<Chunk>(bytes == crs);  // 0xFF, that is -1, where a CR is
    }
    count += SumOfBytes(counts);
  }
  for (; i < n; ++i) count += (to[i] = from[i]) == CarriageReturn;
  return count;
}

}  // namespace

// The lines from the read position that the line rule leaves as they stand
// (text of at most `capacity` bytes, no 0x1A, CR LF, all before `limit`),
// copied into `to`'s large buffer as one block, each byte looked at once,
// as it is copied; committed together. The first line's length is found,
// and the lines after it are taken to be as long, as the lines of a list
// mostly are: they run on while each has its CR LF where the length puts
// it, and the copy counts the block's CRs to show that they have no other.
// Where one has, the block ends before it. Copies nothing where the first
// line is none of these lines, or does not fit whole in `to`'s buffer: the
// line rule and WriteLine take it.
static void CopyVerbatimLines(TextFile& from, TextFile& to, int capacity, int limit) {
  const unsigned char* in = BufferOf(from) + from.BufferPos;
  int left = limit - from.BufferPos;
  int room = LargeTextBuffer - to.BufferPos;
  int span = left < capacity + 1 ? left : capacity + 1;
  const void* cr = std::memchr(in, CarriageReturn, std::size_t(span));
  if (!cr) return;
  int length = int(static_cast<const unsigned char*>(cr) - in);
  int size = length + 2;
  int most = left < room ? left : room;
  int lines = 0, bytes = 0;
  const unsigned char lineEnd[2] = {CarriageReturn, LineFeed};
  while (bytes + size <= most && std::memcmp(in + bytes + length, lineEnd, 2) == 0) {
    bytes += size;
    ++lines;
  }
  if (lines == 0) return;
  TextBufferSlot& out = *to.Large.Slot;
  if (CopyCountingCarriageReturns(out.Bytes + to.BufferPos, in, bytes) != lines) {
    // A CR within a line: the lines before it are copied already.
    bytes = size;
    while (!std::memchr(in + bytes, CarriageReturn, std::size_t(length))) bytes += size;
  }
  from.BufferPos += bytes;
  to.BufferPos += bytes;
  CommitTextBuffer(out, to.BufferPos);
}

// The lines that lie whole in `from`'s buffer (text, CR and one more byte,
// no 0x1A before the CR), copied from buffer to buffer, each once: as one
// block where `to` has a large buffer (CopyVerbatimLines), the others one
// after another; those left (across the buffer's end, or longer than
// `capacity`) are CopyLineRead's.
static void CopyBufferedLines(TextFile& from, TextFile& to, int capacity) {
  if (from.LineFeedEndsLine || from.BufferPos == from.BufferEnd) return;
  TextBefore(from, 0);  // where the buffer's next 0x1A lies
  const unsigned char* buffer = BufferOf(from);
  int limit = from.EndOfFileAt;
  while (!FileFailed() && from.BufferPos < limit) {
    if (to.Large.Slot && to.Mode == TextMode::Output) {
      CopyVerbatimLines(from, to, capacity, limit);
      if (from.BufferPos == limit) return;
    }
    const unsigned char* line = buffer + from.BufferPos;
    int span = limit - from.BufferPos;
    if (span > capacity + 1) span = capacity + 1;
    const void* cr = std::memchr(line, CarriageReturn, std::size_t(span));
    if (!cr) return;
    int text = int(static_cast<const unsigned char*>(cr) - line);
    if (from.BufferPos + text + 1 >= from.BufferEnd) return;
    from.BufferPos += text + (line[text + 1] == LineFeed ? 2 : 1);
    WriteLine(to, std::string_view(reinterpret_cast<const char*>(line), std::size_t(text)));
  }
}

// Any other line: read as ReadText and SkipLine read it, then written. After
// a failure of the reading nothing of the line is written.
static void CopyLineRead(TextFile& from, TextFile& to, int capacity) {
  char bytes[255];
  std::uint8_t length = 0;
  ReadText(from, bytes, capacity < 255 ? capacity : 255, length);
  SkipLine(from);
  if (FileFailed()) return;
  WriteLine(to, std::string_view(bytes, length));
}

void CopyLines(TextFile& from, TextFile& to, int capacity) {
  while (!FileFailed()) {
    CopyBufferedLines(from, to, capacity);
    if (FileFailed() || EndOfText(from)) return;
    CopyLineRead(from, to, capacity);
  }
}

std::int32_t ReadInteger(TextFile& f) {
  if (!ReadyForInput(f)) return 0;
  for (;;) {
    int b = PeekByte(f);
    if (b == NoByte || b == EndOfFileByte || b > 0x20) break;
    // The number must stand on this line: an empty line is no number, and
    // the next line is not searched for one.
    if (EndsLine(f, b)) {
      SetFileResult(InvalidNumber);
      return 0;
    }
    TakeByte(f);
  }
  char text[32];
  int length = 0;
  while (length < static_cast<int>(sizeof text)) {
    int b = PeekByte(f);
    if (b == NoByte || b <= 0x20) break;
    text[length++] = static_cast<char>(b);
    TakeByte(f);
  }
  if (FileFailed() || length == 0) return 0;
  std::int32_t value = 0;
  if (!ParseInteger(text, length, value)) {
    SetFileResult(InvalidNumber);
    return 0;
  }
  return value;
}

void WriteText(TextFile& f, std::string_view s) {
  if (!ReadyForOutput(f)) return;
  if (f.Device == TextDevice::Console) return ConsoleWrite(s);
  unsigned char* buffer = BufferOf(f);
  TextBufferSlot* large = f.Large.Slot;
  if (large && s.size() <= std::size_t(LargeTextBuffer - f.BufferPos)) {
    // Room for all of it: one copy.
    if (!s.empty()) std::memcpy(buffer + f.BufferPos, s.data(), s.size());
    f.BufferPos += int(s.size());
    return CommitTextBuffer(*large, f.BufferPos);
  }
  int size = BufferSizeOf(f);
  while (!s.empty()) {
    if (large && f.BufferPos == size) {
      WriteCommitted(*large, f.BufferPos, f.Handle, ToStandardOutput(f));
      if (FileFailed() || TextBufferClosed(*large)) return;
    }
    int room = size - f.BufferPos;
    int n = s.size() < static_cast<std::size_t>(room) ? static_cast<int>(s.size()) : room;
    std::memcpy(buffer + f.BufferPos, s.data(), static_cast<std::size_t>(n));
    f.BufferPos += n;
    s.remove_prefix(static_cast<std::size_t>(n));
    if (large) {
      CommitTextBuffer(*large, f.BufferPos);
    } else if (f.BufferPos == SmallTextBuffer) {
      WriteBuffer(f);
      if (FileFailed()) return;
    }
  }
  if (f.ShowsAtOnce) WriteBuffer(f);
}

void WriteInteger(TextFile& f, std::int64_t value) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  WriteText(f, std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void WriteLineEnd(TextFile& f) { WriteText(f, "\r\n"); }

void WriteLine(TextFile& f, std::string_view s) {
  if (char* room = TextLineRoom(f, int(s.size()))) {
    if (!s.empty()) std::memcpy(room, s.data(), s.size());
    CommitTextLine(f, int(s.size()));
    return;
  }
  WriteText(f, s);
  WriteLineEnd(f);
}
