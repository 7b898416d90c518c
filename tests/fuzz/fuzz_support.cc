// The fuzz targets' shared pieces: scratch directory, files, fresh state,
// stage runs, exit codes and the model of the text-file reader.
#include "tests/fuzz/fuzz_support.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/io/console.h"
#include "platform/program/program.h"
#include "report/report.h"
#include "tests/support/program_run.h"

namespace {

// Empty until the directory exists, which is how a second MakeScratchDirectory call knows to
// return at once.
std::string ScratchPath;
// Both descriptors stay open for the life of the process, so that changing over needs no path; -1
// means not opened yet, which Fail and InScratchDirectory test for.
int ScratchDirectory = -1;
int StartingDirectory = -1;

}  // namespace

void Fail(const char* format, ...) {
  // The fuzzer writes the input out relative to where it was started.
  if (StartingDirectory >= 0 && fchdir(StartingDirectory) != 0)
    std::fputs("(the current directory is still the scratch directory)\n", stderr);
  std::fputs("fuzz check failed: ", stderr);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  std::abort();
}

namespace {

// Runs from atexit, with the overload that reports errors by value so that nothing is thrown
// during exit. std::abort runs no exit handlers, so the directory and its files stay behind after
// a Fail.
void RemoveScratchDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(ScratchPath, ignored);
}

void ChangeDirectory(int fd) {
  if (fchdir(fd) != 0) {
    std::fputs("fuzz support: cannot change the current directory\n", stderr);
    std::abort();
  }
}

}  // namespace

void MakeScratchDirectory() {
  if (!ScratchPath.empty()) return;
  const char* base = std::getenv("TMPDIR");
  // An unset and an empty TMPDIR both fall back to /tmp. mkdtemp writes the real name over the six
  // X's in this same buffer, so it must be writable, and pattern holds the final path afterwards.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/greet-fuzz-XXXXXX";
  if (!mkdtemp(pattern.data())) Fail("cannot make a scratch directory from %s", pattern.c_str());
  ScratchPath = pattern;
  std::atexit(RemoveScratchDirectory);
  ScratchDirectory = open(ScratchPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  StartingDirectory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (ScratchDirectory < 0 || StartingDirectory < 0) Fail("cannot open %s", ScratchPath.c_str());
  // Only descriptor 1 is redirected; standard error is left alone, so the messages of Fail still
  // come out.
  int null = open("/dev/null", O_WRONLY);
  if (null < 0 || dup2(null, STDOUT_FILENO) < 0) Fail("cannot send standard output to /dev/null");
  close(null);
}

// Needs MakeScratchDirectory first. Scopes do not nest: the destructor goes to the starting
// directory, not to the one that was current before, so an inner scope's end would also end the
// outer one's effect.
InScratchDirectory::InScratchDirectory() {
  if (ScratchDirectory < 0) Fail("no scratch directory made");
  ChangeDirectory(ScratchDirectory);
}

InScratchDirectory::~InScratchDirectory() { ChangeDirectory(StartingDirectory); }

void WriteBytes(const std::string& name, std::string_view bytes) {
  // A new file each time: rewriting one in place makes some file systems
  // (ext4) write it out to the disk at its close.
  unlink(name.c_str());
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  // The flush brings buffered write errors out here, where they can still be reported; the
  // destructor's close would drop them. A failed open is caught here too, as the stream is then
  // already in a failed state.
  if (!out.flush()) Fail("cannot write %s", name.c_str());
}

// On success the old contents of bytes are replaced; when the file cannot be opened they are left
// untouched.
bool ReadBytes(const std::string& name, std::string& bytes) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

void RemoveFile(const std::string& name) { unlink(name.c_str()); }

void ResetModuleState() {
  ResetReport();
  LeaveSignalHandlers();
  // The stages run without the driver: its first step, as it takes it.
  PrepareRun();
}

namespace {

constexpr int WatchedDescriptors = 128;

// F_GETFD changes nothing and fails for a number that is not open. Descriptors from 128 up go
// unnoticed, so RunStageAsProgram does not close those.
void NoteOpenDescriptors(bool open[WatchedDescriptors]) {
  for (int fd = 0; fd < WatchedDescriptors; ++fd) open[fd] = fcntl(fd, F_GETFD) >= 0;
}

// The codes a run may end with: 0, the DOS codes 2-6 and 12, the run-time's
// 100-106, the critical errors 150-162, 203, 255 for Ctrl-Break and 128 + n
// for a signal.
bool IsDocumentedExitCode(int code) {
  // The last range is 129 to 192, signals 1 to 64: SIGTERM, 15, gives 143, while a bare 128 is
  // refused.
  return code == 0 || (code >= 2 && code <= 6) || code == 12 || (code >= 100 && code <= 106) ||
         (code >= 150 && code <= 162) || code == 203 || code == 255 ||
         (code > 128 && code < 128 + 65);
}

}  // namespace

int RunStageAsProgram(void (*stage)()) {
  bool openBefore[WatchedDescriptors];
  NoteOpenDescriptors(openBefore);
  ResetModuleState();
  int code = RunAsProgram([stage] {
    ConsoleStartup();
    stage();
  });
  bool openAfter[WatchedDescriptors];
  NoteOpenDescriptors(openAfter);
  // Many inputs run in one process, so descriptors left open would add up until open fails. What
  // was open before the run, such as the two directory descriptors, is kept.
  for (int fd = 0; fd < WatchedDescriptors; ++fd)
    if (openAfter[fd] && !openBefore[fd]) close(fd);
  FUZZ_CHECK(IsDocumentedExitCode(code), "undocumented exit code %d", code);
  return code;
}

// Without a 0x1A, find gives npos and substr keeps the whole file. Bytes is a view, so the
// caller's buffer must outlive the model.
ModelText::ModelText(std::string_view file, bool lineFeedEnds)
    : Bytes(file.substr(0, file.find('\x1A'))), LineFeedEnds(lineFeedEnds) {}

std::size_t ModelText::LineEnd(std::size_t from) const {
  std::size_t end = Bytes.find_first_of(LineFeedEnds ? std::string_view("\r\n") : "\r", from);
  return end == std::string_view::npos ? Bytes.size() : end;
}

// Stops before the line end, or inside the line when capacity is reached, so SkipLine must follow
// to get to the next line. With "abcdef\r\n" and capacity 4 it returns "abcd" with Pos at 4;
// SkipLine then moves Pos to 8.
std::string ModelText::ReadLine(std::size_t capacity) {
  std::size_t end = LineEnd(Pos);
  std::size_t n = end - Pos < capacity ? end - Pos : capacity;
  std::string line(Bytes.substr(Pos, n));
  Pos += n;
  return line;
}

void ModelText::SkipLine() {
  std::size_t end = LineEnd(Pos);
  if (end == Bytes.size()) {
    Pos = Bytes.size();
    return;
  }
  // A LF is swallowed only after a CR, so "\n\n" under LineFeedEnds is two line ends with an empty
  // line between them.
  Pos = end + 1;
  if (Bytes[end] == '\r' && Pos < Bytes.size() && Bytes[Pos] == '\n') ++Pos;
}

ModelText::Number ModelText::ReadNumber() {
  auto byte = [this](std::size_t i) { return static_cast<unsigned char>(Bytes[i]); };
  Number n;
  while (Pos < Bytes.size() && byte(Pos) <= 0x20) {
    // Without LineFeedEnds a lone LF is just another blank and the search goes on past it.
    if (Bytes[Pos] == '\r' || (LineFeedEnds && Bytes[Pos] == '\n')) {
      n.Valid = false;  // an empty or blank line holds no number
      return n;
    }
    ++Pos;
  }
  // A longer token is cut at 32 bytes and its rest stays for the next read. Pos moves past the
  // token even when it turns out to be invalid.
  std::size_t start = Pos;
  while (Pos < Bytes.size() && Pos - start < 32 && byte(Pos) > 0x20) ++Pos;
  std::string_view token = Bytes.substr(start, Pos - start);
  // The loop above stops at a byte over 0x20 or at the end, so an empty token means the end of the
  // file.
  if (token.empty()) return n;
  // The sign comes before the '$': "-$10" is -16, while "$-10" is invalid because the digits may
  // not start with a sign.
  bool negative = token[0] == '-';
  if (token[0] == '-' || token[0] == '+') token.remove_prefix(1);
  int base = 10;
  if (!token.empty() && token[0] == '$') {
    base = 16;
    token.remove_prefix(1);
  }
  // from_chars takes no sign and no prefix for an unsigned value, and says
  // when the digits stop early or overflow.
  std::uint64_t magnitude = 0;
  auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), magnitude, base);
  // The negative side reaches one further: -2147483648 passes and 2147483648 does not. Hexadecimal
  // gets no wrap-around either, so "$80000000" is invalid but "-$80000000" is the lowest value.
  std::uint64_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
  if (token.empty() || error != std::errc() || end != token.data() + token.size() ||
      magnitude > limit) {
    n.Valid = false;
    return n;
  }
  // Negated in 64 bits, since the magnitude 0x80000000 has no positive 32-bit counterpart.
  n.Value = static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                               : static_cast<std::int64_t>(magnitude));
  return n;
}

// A last line without a line end counts, but a line end at the very end starts no further line:
// "a\r\nb" gives two lines, "a\r\n" one and an empty file none.
std::vector<std::string> ModelLines(std::string_view file) {
  ModelText model(file);
  std::vector<std::string> lines;
  while (!model.AtEnd()) {
    lines.push_back(model.ReadLine(255));
    model.SkipLine();
  }
  return lines;
}

namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

std::string Trimmed(const std::string& s) {
  std::size_t front = 0;
  while (front < s.size() && Blank(s[front])) ++front;
  std::size_t back = s.size();
  while (back > front && Blank(s[back - 1])) --back;
  return s.substr(front, back - front);
}

}  // namespace

std::string ModelTrimRight(std::string s) {
  while (!s.empty() && Blank(s.back())) s.pop_back();
  return s;
}

std::string ModelUpper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

std::string ModelCentred(std::string s, std::size_t width) {
  // Cutting first keeps the unsigned subtractions below from wrapping. "abc" in width 8 gets 2
  // blanks before and 3 after.
  s = Trimmed(s).substr(0, width);
  std::size_t before = (width - s.size()) / 2;
  return std::string(before, ' ') + s + std::string(width - before - s.size(), ' ');
}

std::string ModelFitted(std::string s, std::size_t width) {
  // The cut comes after the trim, so a blank inside the text can end up last: "ab cd" in width 3
  // gives "ab ".
  s = Trimmed(s).substr(0, width);
  return s + std::string(width - s.size(), ' ');
}

// The bytes 34 12 give 0x1234; a lone last byte 34 gives 0x0034.
std::uint16_t InputParts::Number() {
  std::uint16_t value = 0;
  for (int i = 0; i < 2 && !Rest.empty(); ++i) {
    value = std::uint16_t(value | static_cast<unsigned char>(Rest[0]) << (8 * i));
    Rest.remove_prefix(1);
  }
  return value;
}

std::string_view InputParts::Part() {
  std::size_t length = Number();
  std::string_view part = Rest.substr(0, length);
  // Moves on by what was really taken, not by length, because remove_prefix past the end is
  // undefined. After the length 5 with only "ab" left, the part is "ab" and Rest is empty.
  Rest.remove_prefix(part.size());
  return part;
}

std::string Escaped(std::string_view bytes) {
  std::string out;
  // Taken as unsigned char so that 0xFF prints as \xFF and not sign-extended. The backslash is
  // escaped as well, which keeps the text unambiguous.
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += char(c);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}
