// What the fuzz targets share: a scratch directory to run in, whole files of
// bytes, a fresh start of the platform and the report for every input, a
// stage run as a whole program run, the exit codes a run may end with, and
// the text-file reader's rules kept as a plain model to check it against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Stops the fuzzer with a finding: prints what was wrong and aborts.
[[noreturn]] void Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
#define FUZZ_CHECK(condition, ...)       \
  do {                                   \
    if (!(condition)) Fail(__VA_ARGS__); \
  } while (0)

// Makes a directory of the target's own under $TMPDIR (or /tmp) once, to be
// removed at exit. Standard output goes to /dev/null from then on: a run's
// report line and screen are not looked at.
void MakeScratchDirectory();
// The scratch directory as the current directory for a scope: the runs see
// their files there, while the fuzzer's own relative paths (corpus, and the
// artifact of a Fail) keep meaning what they meant.
struct InScratchDirectory {
  InScratchDirectory();
  ~InScratchDirectory();
  InScratchDirectory(const InScratchDirectory&) = delete;
  InScratchDirectory& operator=(const InScratchDirectory&) = delete;
};

// Whole files in the current directory, byte for byte.
void WriteBytes(const std::string& name, std::string_view bytes);
// The file's bytes; false when it cannot be read.
bool ReadBytes(const std::string& name, std::string& bytes);
void RemoveFile(const std::string& name);

// Puts every module back to a program's start as the tests do (ResetReport
// and the layers below it: the large text buffers that a failed run left
// taken included), then takes the driver's first step (PrepareRun). The
// program's own signal handlers count as installed, so that the fuzzer
// keeps its own.
void ResetModuleState();

// Runs the console's start-up and a stage inside RunProgram, as a program
// run: from a fresh state, and closing afterwards every descriptor that the
// run left open (a run that ends with an error leaves its files open; the
// process's end would close them). Returns the exit code; one outside the
// codes a run may end with (0, the DOS codes 2-6 and 12, the run-time's
// 100-106, the critical errors 150-162, 203, 255 for Ctrl-Break and 128 + n
// for a signal) is a finding.
int RunStageAsProgram(void (*stage)());

// The text-file reader over a whole file in memory: a line is what comes
// before the next line end, at most `capacity` bytes of it; a line end is CR
// and a LF right after it, or (lineFeedEnds, the settings files) a lone LF;
// the first 0x1A ends the file, and nothing after it is ever read.
struct ModelText {
  explicit ModelText(std::string_view file, bool lineFeedEnds = false);
  bool AtEnd() const { return Pos == Bytes.size(); }
  std::string ReadLine(std::size_t capacity);
  void SkipLine();
  // The number reader, for a number on the current line: bytes 0x00-0x20
  // skipped up to the line end, then up to 32 bytes above 0x20. `Valid` is
  // false for a token that is no whole number, or a line end before any
  // token (the reader's error 106; the line end stays unread); the end of
  // the file before any token reads as a valid 0.
  struct Number {
    bool Valid = true;
    std::int32_t Value = 0;
  };
  Number ReadNumber();

  std::string_view Bytes;
  std::size_t Pos = 0;
  bool LineFeedEnds = false;

 private:
  // Where the line end at or after `from` begins (Bytes.size() when none).
  std::size_t LineEnd(std::size_t from) const;
};

// What the copy loop takes from a file: lines of at most 255 bytes until the
// end, each line's remainder and line end skipped.
std::vector<std::string> ModelLines(std::string_view file);

// The string operations over bytes: blanks are space and tab; only a-z have
// a case. Centred and Fitted trim both ends and cut to the width; Centred
// puts the odd blank on the right.
std::string ModelTrimRight(std::string s);
std::string ModelUpper(std::string s);
std::string ModelCentred(std::string s, std::size_t width);
std::string ModelFitted(std::string s, std::size_t width);

// An input cut into pieces: numbers of two bytes, little-endian (0 once the
// input has run out), and parts, each after a two-byte length (cut to what
// is left); what follows the last piece taken is Rest.
struct InputParts {
  std::string_view Rest;
  std::uint16_t Number();
  std::string_view Part();
};

// Bytes as "\xNN" escapes for a finding's message.
std::string Escaped(std::string_view bytes);
