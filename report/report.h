// The report generator: the driver's shared state and its stages, each a
// procedure without arguments that either completes or ends the program.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/base/short_string.h"
#include "platform/io/record_file.h"
#include "platform/io/text_file.h"
#include "platform/program/program.h"
#include "report/command_line.h"
#include "report/user_record.h"
#include "util/calendar.h"
#include "vevede/vevede.h"

struct ProgramConfig {
  ShortString<255> HeaderTitle1;
  ShortString<255> BbsDirectory;
  ShortString<255> DisplayFileName;
  std::int16_t DaysWindow = 0;
  ShortString<255> CallerFieldChoice;
  ShortString<255> OriginFieldChoice;
  ShortString<255> HeaderTitle2;
};

struct ColourSet {
  ShortString<255> CallerColour;
  ShortString<255> OriginColour;
  ShortString<255> DateColour;
  ShortString<255> FromLabelColour;
  ShortString<255> FirstCalledLabelColour;
  ShortString<255> OnLabelColour;
  ShortString<255> SummaryColour;
};

// The file that the run is working on, which a failure's line names.
enum class Concern : std::uint8_t {
  None,
  Screen,         // standard output: the status window and the reports
  Config,         // GREET.CFG
  Colours,        // COLORS.CFG
  UserFile,       // the user database
  NewCallerList,  // QMDATA.DAT
  DisplayFile,    // the bulletin
};

// The run's own files as their opens identified them (the display file as
// its look-up found it, or the standard output it goes to): made once, as
// each is opened, for the scan and the display writer alike, which never
// write one of them over another.
struct RunFiles {
  FileIdentity Config;   // GREET.CFG
  FileIdentity Colours;  // COLORS.CFG
  FileIdentity UserFile;
  FileIdentity List;  // QMDATA.DAT, as its create made it
  FileIdentity Display;
};
using RunFileSet = std::array<FileIdentity, 4>;
// What QMDATA.DAT must never be: the database, the settings, the display file.
inline RunFileSet ListOthers(const RunFiles& f) {
  return {f.UserFile, f.Config, f.Colours, f.Display};
}
// What the bulletin must never be written over: the list and what the run reads.
inline RunFileSet DisplayInputs(const RunFiles& f) {
  return {f.List, f.UserFile, f.Config, f.Colours};
}

// What the stages share: each reads what the stages before it left here.
struct ReportState {
  // A run, a check that writes nothing (--check), or a trial run whose
  // bulletin goes to standard output (--dry-run).
  RunMode Mode = RunMode::Run;
  ProgramConfig Config;
  ColourSet Colours;
  // Wide on purpose: a database of more than 32,767 records is read to its end.
  std::int64_t NewCallerCount = 0;
  std::int64_t RecordNumber = 0;
  ShortString<255> UserFilePath;
  RecordFile UserFile;
  ShortString<255> ProgressText;
  // QMDATA.DAT: the scan binds, writes and closes it; the display file writer reads it back.
  TextFile NewCallerList;
  RunFiles Files;
  // The display file's look-up, made by the scan and handed to its create,
  // and what it found there (kept after the create took the look over).
  LookedUp DisplayLookUp;
  bool DisplayLookedAt = false;
  int DisplayLookCode = 0;  // the look's DOS code (2: no such file yet)
  struct stat DisplayStatus {};
  WindowDef StatusWindow;
  // For the line on standard error: what the run is working on, the
  // settings file whose existence test failed (None when none did), lines 4
  // and 5 of GREET.CFG as written (trimmed, not upper-cased), whether line
  // 5 was read, and whether the bulletin is being written in its own place
  // (a device, a second hard link: not replaced whole).
  Concern Concerning = Concern::None;
  Concern MissingSettings = Concern::None;
  Failure SettingsFailure;  // the existence test's failure
  // A settings file that opened but that another account could have
  // changed, and its owner and mode: refused, never obeyed.
  Concern UntrustedSettings = Concern::None;
  FileOwnership UntrustedOwnership;
  ShortString<255> BbsDirectoryLine;
  ShortString<255> DisplayFileLine;
  bool DisplayNameRead = false;
  bool DisplayInPlace = false;
  bool DisplayBegun = false;    // made: its temporary file, or the file in place, written
  bool DisplayWritten = false;  // closed whole: a later end leaves today's
  ExitProcedure PreviousExitHandler = nullptr;  // what StartDiagnosis displaced
};

extern ReportState Report;

// The report of a program's start: the record as above (numbers 0, texts
// empty, files unbound), then the window manager's reset and those below.
void ResetReport();

// The program's own name and version, as the status window's title and the
// bulletin's credit line show them.
inline constexpr std::string_view BannerVersion = "Greeter Ver 1.01";

// The fixed file names, in the current directory.
inline constexpr const char* ConfigFileName = "GREET.CFG";
inline constexpr const char* ColourFileName = "COLORS.CFG";
inline constexpr const char* NewCallerListName = "QMDATA.DAT";
inline constexpr const char* UserFileSuffix = "DATA\\ALLUSERS.DAT";
inline constexpr std::uint32_t UserRecordSize = UserRecordBytes;

// The driver's first step: the user database's open mode, the count of new
// callers at 0 and the scan's first record, 1 (record 0 is the sysop's).
void PrepareRun();
// Runs the driver's steps, PrepareRun, then the stages from the status
// window to EndRun.
void RunDriver();
// Attribute 0x07, then exit code 0 through the exit chain.
[[noreturn]] void EndRun();
// The same end with another exit code, for a run that wrote nothing (a
// settings file refused): no report line, and a scheduler sees the failure.
[[noreturn]] void EndRunWith(int exitCode);
// A progress line: text centred to width at column 2, row `row` of the console window.
void ShowProgress(int row, const ShortString<255>& text, std::uint8_t width);
// Binds f to GREET.CFG or COLORS.CFG and opens it for reading, the open
// being the existence test. Returns 0, or the DOS code of a failed test (2
// missing, 3 a dangling or looping link, 4 no handle left, 5 a directory or
// no permission), which the caller reports itself (and keeps in
// Report.SettingsFailure). A file that opens but
// that another account could have changed (SettingsTrusted) ends the run
// at once with 5, before any file that it names is opened.
Failure OpenSettingsFile(TextFile& f, const char* name);
// One line of at most 255 characters, then the rest of it and its line end.
void ReadSettingsLine(TextFile& f, ShortString<255>& line);
// The end that both missing-file reports share once their texts are on the
// screen: the console flushed, the 4-second pause, and the end with the
// failed test's code.
[[noreturn]] void EndMissingFileReport(int refused);

// Chains the handler that, at the program's end, gives the diagnostic line
// (platform/base/diagnostic.h) for every end but success and Ctrl-C: which
// file or cause, why, and what became of the bulletin. Chained before the
// window manager, so that it runs last of the chain and sees the end that
// counts.
void StartDiagnosis();
// The run's identity as TakeRunIdentity left it (platform/program): a
// refusal's or a failure's one line told at once, and the account that greet
// became named at the end of every later failure's line. Returns 0, or the
// exit code (5) that ends the run before anything is read.
int TellRunIdentity(const RunIdentity& identity);

void PrepareStatusWindow();
void OpenStatusWindow();
void ReadConfiguration();
void ReadColours();
void ScanUsers();
// The display file that line 5 names, looked up once (by the scan, or the
// check): the look-up is handed to its create, and what it found kept for
// the line that a failure ends with.
void LookUpDisplayFile();
void WriteDisplayFile();
// --check: the stages' reads and rules without a write, and what a run would
// do, told on standard output (report/check.cc).
void CheckRun();
// Whether a record is a new caller's: first call not later than today, and
// at most DaysWindow days back; a negative window selects nobody. Compared
// as whole numbers, without wrap-around.
inline bool IsNewCaller(UserBytes r) {
  std::int32_t first = FirstCallDay(r);
  return first <= TodayDay && TodayDay - first <= Report.Config.DaysWindow;
}

// "MM/DD/YY" and four spaces.
ShortString<255> FormatDayText(std::uint16_t day);
inline constexpr int DayTextLength = 12;
// The same 12 characters, written at out. The texts of the days last
// written are kept by day (new callers share few days), so that a list
// line's date is mostly one copy, made here; report/day_text.cc makes the
// others. A slot holds its day + 1: the zeroes of a program's start stand
// for no day.
struct DayTexts {
  static constexpr int Slots = 64;
  std::uint32_t DayAfter[Slots];
  char Digits[Slots][8];  // MM/DD/YY
};
extern DayTexts RecentDayTexts;
void WriteNewDayText(char* out, std::uint16_t day);
inline void WriteDayText(char* out, std::uint16_t day) {
  int slot = day % DayTexts::Slots;
  if (RecentDayTexts.DayAfter[slot] != day + 1u) return WriteNewDayText(out, day);
  std::memcpy(out, RecentDayTexts.Digits[slot], 8);
  std::memcpy(out + 8, "    ", 4);
}
