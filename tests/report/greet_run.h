// Helpers for the report tests: run directories, running the real greet
// (date pinned, TZ=UTC, standard input from /dev/null, standard output
// captured), running stages in-process, and the fixed parts of a display
// file.
#pragma once

#include <string>
#include <vector>

#include "tests/support/current_dir.h"
#include "tests/support/file_bytes.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged.h"

// Today in every end-to-end run: 10 March 2024, day 45359.
inline constexpr const char* FakeNow = "2024-03-10 12:00:00";
inline constexpr int Today = 45359;

// A program in dir under faketime, with the environment the tests need; as
// nobody when unprivileged and the tests run as root (unprivileged.h).
Command FakeTimeCommand(const std::string& dir, const std::vector<std::string>& args,
                        bool unprivileged = false);
// Runs FakeTimeCommand's program.
RunResult RunInDir(const std::string& dir, const std::vector<std::string>& args,
                   bool unprivileged = false);
RunResult RunGreet(const std::string& dir);

// The faketime wrapper names its semaphore after its own process id, and one
// left behind by a wrapper that was killed makes every later wrapper that
// gets the same id refuse to start: exit code 1 and a line on standard error,
// before anything runs. Such a run is run again (RunUnderFakeTime does, and
// so does RunInDir).
bool FakeTimeRefused(const RunResult& r);
RunResult RunUnderFakeTime(const Command& c);
// The same in a shell command line: runs `command`, again while faketime
// refuses to start; its exit code is the command's.
std::string RetriedUnderFakeTime(const std::string& command);
// Writes a user database with make_users (its own line syntax).
void MakeUsers(const std::string& path, const std::vector<std::string>& lines);

// The nine lines of a GREET.CFG, CR LF after each.
std::string ConfigLines(const std::vector<std::string>& lines);

// The titles of a RunDir's GREET.CFG unless it is given others.
inline constexpr const char* DefaultTitle1 = "New Callers";
inline constexpr const char* DefaultTitle2 = "Welcome aboard";

// A run directory with GREET.CFG, COLORS.CFG (seven empty lines unless
// given) and BBS/DATA/ALLUSERS.DAT. The configuration names "bbs" on line 4
// and NEWUSERS.BBS on line 5.
struct RunDir : TempDir {
  std::string Title1 = DefaultTitle1;
  std::string Title2 = DefaultTitle2;
  std::string Days = "7";
  std::string CallerChoice = "1";
  std::string OriginChoice = "1";
  std::string BbsDirectory = "bbs";
  std::string DisplayName = "NEWUSERS.BBS";
  std::vector<std::string> Colours = std::vector<std::string>(7);
  void WriteConfig() const;
  void WriteColours() const;
  void WriteUsers(const std::vector<std::string>& lines) const;
  std::string UsersPath() const { return *this / "BBS/DATA/ALLUSERS.DAT"; }
  std::string List() const { return ReadFile(*this / "QMDATA.DAT"); }
  std::string Display() const { return ReadFile(*this / "NEWUSERS.BBS"); }
};

// Writes dir's settings and a database of two users: Pat of Lakeview, NY,
// whose first call is today, and Old, who first called 30 days ago.
RunDir& PreparedWithPat(RunDir& dir);
// A run directory without GREET.CFG, and one whose GREET.CFG cannot be read.
void NoConfig(RunDir& dir);
void ConfigUnreadable(RunDir& dir);
// Writes dir's settings, a database of twenty callers who first called
// yesterday (a list under 2 KiB, a display file over it) and
// yesterday's bulletin "yesterday's bulletin".
RunDir& PreparedWithTwentyCallers(RunDir& dir);
// The list that such a run directory gives: Pat alone.
extern const std::string PatList;
// The names of the temporary files (".greet-XXXXXX") that a replacement
// left in dir, each followed by a blank; "" when there are none.
std::string Leftovers(const std::string& dir);

// Pieces of the expected output.
// A title line of GREET.CFG that is all blanks, at the window's full width.
inline const std::string Blank73(73, ' ');
std::string Pad(const std::string& s, std::size_t width);
// A list line with all colour strings empty.
std::string PlainListLine(const std::string& caller, const std::string& origin,
                          const std::string& date);
std::string ClosingLine(int count, int days, const std::string& summaryColour = "");
// The whole display file for a list (QMDATA.DAT's lines, CR LF each) and the
// two titles as the file shows them (73 characters each).
std::string DisplayFileFor(const std::string& title1, const std::string& title2,
                           const std::string& listLines);
// The same with the default titles, centred.
std::string DefaultDisplayFileFor(const std::string& listLines);
std::string Centred(const std::string& s, std::size_t width);

// In-process: runs ConsoleStartup and the stage inside RunProgram in the
// current directory, and returns the exit code it ended with (0 when it
// returned).
int RunStage(void (*stage)());
