// Text files: buffered line input and output over the DOS file services.
// Every operation does nothing while Runtime.FileResult holds a failure, so that the
// first failure of a line is the one reported.
#include "platform/io/text_file.h"

#include <unistd.h>

#include <charconv>
#include <cstring>

#include "platform/base/error_codes.h"
#include "platform/base/runtime.h"
#include "platform/base/signal_notes.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/exclusive_file.h"
#include "platform/dos/replace_file.h"
#include "platform/dos/standard_output.h"
#include "platform/io/console.h"

namespace {

constexpr int CarriageReturn = 0x0D;
constexpr int LineFeed = 0x0A;
constexpr int EndOfFileByte = 0x1A;
constexpr int NoByte = -1;  // the physical end of the file, or a failed read

// Checks that f may be read; sets the code otherwise.
bool ReadyForInput(TextFile& f) {
  if (Runtime.FileResult != 0) return false;
  if (f.Mode == TextMode::Input) return true;
  SetFileResult(f.Mode == TextMode::Output ? FileNotOpenForInput : FileNotOpen);
  return false;
}

bool ReadyForOutput(TextFile& f) {
  if (Runtime.FileResult != 0) return false;
  if (f.Mode == TextMode::Output) return true;
  SetFileResult(f.Mode == TextMode::Input ? FileNotOpenForOutput : FileNotOpen);
  return false;
}

// The next byte without taking it, refilling the buffer when it is empty.
int PeekByte(TextFile& f) {
  if (f.BufferPos < f.BufferEnd) return f.Buffer[f.BufferPos];
  if (f.AtPhysicalEnd || Runtime.FileResult != 0) return NoByte;
  f.BufferPos = 0;
  f.BufferEnd = 0;
  std::size_t got = 0;
  if (int code = DosRead(f.Handle, f.Buffer, sizeof f.Buffer, got)) {
    SetFileResult(code);
    return NoByte;
  }
  if (got == 0) {
    f.AtPhysicalEnd = true;
    return NoByte;
  }
  f.BufferEnd = static_cast<int>(got);
  return f.Buffer[0];
}

void TakeByte(TextFile& f) { ++f.BufferPos; }

bool EndsLine(const TextFile& f, int b) {
  return b == CarriageReturn || (b == LineFeed && f.LineFeedEndsLine);
}

// Writes out the bytes waiting in the buffer.
void WriteBuffer(TextFile& f) {
  int count = f.BufferPos;
  f.BufferPos = 0;
  if (count == 0) return;
  int code;
  if (f.Device == TextDevice::Standard) {
    CheckTermination();
    code = WriteStandardOutput(f.Buffer, static_cast<std::size_t>(count));
  } else {
    code = DosWrite(f.Handle, f.Buffer, static_cast<std::size_t>(count));
  }
  SetFileResult(code);
}

// Closes what is open before a file is opened again.
void CloseIfOpen(TextFile& f) {
  if (f.Mode != TextMode::Closed) CloseText(f);
}

void StartMode(TextFile& f, TextMode mode, int handle) {
  f.Mode = mode;
  f.Handle = handle;
  f.BufferPos = 0;
  f.BufferEnd = 0;
  f.AtPhysicalEnd = false;
  // What goes to the console is seen as it is written; a redirected standard
  // output gets whole buffers, as a file does.
  f.ShowsAtOnce = mode == TextMode::Output && f.Device == TextDevice::Standard && isatty(handle);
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
enum class Creation { Plain, Exclusive, Whole };

// Opens f in a mode: the standard descriptor for an empty name, else an
// existing file read-only (input) or a created or truncated one (output).
void OpenText(TextFile& f, TextMode mode, Creation creation = Creation::Plain,
              const FileIdentity* others = nullptr, int otherCount = 0) {
  if (Runtime.FileResult != 0) return;
  if (!f.Bound) return SetFileResult(FileNotBound);
  CloseIfOpen(f);
  if (Runtime.FileResult != 0) return;
  if (f.Device != TextDevice::Disk) {
    // Standard output that the program was started without is no file to
    // write: its bytes would vanish into the null device standing in for it.
    if (mode == TextMode::Output && f.Device == TextDevice::Standard &&
        StandardDevice.OutputClosedAtStart)
      return SetFileResult(DosInvalidHandle);
    return StartMode(f, mode, mode == TextMode::Input ? STDIN_FILENO : STDOUT_FILENO);
  }
  int handle = -1;
  int code;
  if (mode == TextMode::Input)  // read-only, compatibility sharing: text files ignore RecordOpenMode
    code = DosOpen(f.Name.View(), 0x00, handle);
  else if (creation == Creation::Exclusive)
    code = DosCreateExclusive(f.Name.View(), others, otherCount, handle);
  else if (creation == Creation::Whole)
    code = DosCreateReplacing(f.Name.View(), handle);
  else
    code = DosCreate(f.Name.View(), handle);
  if (code != DosOk) return SetFileResult(code);
  StartMode(f, mode, handle);
  f.ReplacesWhole = creation == Creation::Whole && PendingReplacement.Active;
}

}  // namespace

void AssignText(TextFile& f, std::string_view name) {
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

void RewriteTextWhole(TextFile& f) { OpenText(f, TextMode::Output, Creation::Whole); }

void FlushText(TextFile& f) {
  if (!ReadyForOutput(f)) return;
  if (f.Device == TextDevice::Console) return FlushConsole();
  WriteBuffer(f);
}

void CloseText(TextFile& f) {
  if (Runtime.FileResult != 0) return;
  if (f.Mode == TextMode::Closed) return SetFileResult(FileNotOpen);
  if (f.Mode == TextMode::Output) FlushText(f);
  // Closed even when the last bytes could not be written; that failure is kept.
  TextDevice device = f.Device;
  int handle = f.Handle;
  bool replaces = f.ReplacesWhole;
  f.Mode = TextMode::Closed;
  f.Handle = -1;
  f.BufferPos = 0;
  f.BufferEnd = 0;
  f.ReplacesWhole = false;
  if (device != TextDevice::Disk) return;
  SetFileResult(DosClose(handle));
  if (!replaces) return;
  if (Runtime.FileResult == 0)
    SetFileResult(DosFinishReplacing());
  else
    DosAbandonReplacing();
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
    int b = PeekByte(f);
    if (b == NoByte || EndsLine(f, b) || b == EndOfFileByte) break;
    chars[n++] = static_cast<char>(b);
    TakeByte(f);
  }
  length = static_cast<std::uint8_t>(n);
}

void SkipLine(TextFile& f) {
  if (!ReadyForInput(f)) return;
  for (;;) {
    int b = PeekByte(f);
    if (b == NoByte || b == EndOfFileByte) return;
    TakeByte(f);
    if (b == CarriageReturn) {
      if (PeekByte(f) == LineFeed) TakeByte(f);
      return;
    }
    if (EndsLine(f, b)) return;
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
  if (Runtime.FileResult != 0 || length == 0) return 0;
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
  while (!s.empty()) {
    int room = static_cast<int>(sizeof f.Buffer) - f.BufferPos;
    int n = s.size() < static_cast<std::size_t>(room) ? static_cast<int>(s.size()) : room;
    std::memcpy(f.Buffer + f.BufferPos, s.data(), static_cast<std::size_t>(n));
    f.BufferPos += n;
    s.remove_prefix(static_cast<std::size_t>(n));
    if (f.BufferPos == static_cast<int>(sizeof f.Buffer)) {
      WriteBuffer(f);
      if (Runtime.FileResult != 0) return;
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
