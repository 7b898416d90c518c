// What greet does with bad input and unusual command lines, through the real
// binary in a complete run directory: its exit code, the files it leaves
// (as they were, or the ones a good run writes), and what it shows on a
// pipe, in a tmux pane of a given size, or on a pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "greet_run.h"
#include "screen_support.h"
#include "tests/support/child_env.h"
#include "tests/support/terminal_capture.h"

namespace {

// Runs a table of cases through one parameterised test. Each case begins with a complete run
// directory that holds the files of an earlier run, applies its Change, runs greet in one of the
// three places, and then has its exit code, screen and files compared. AsTheyWere asks for the old
// contents and the same set of file names, Written for the contents of a good run. Two further
// tests cover answers to --version and --help that cannot be written.
enum class Where { Pipe, Pane, Pty };
enum class Files { AsTheyWere, Written };

// Columns and Rows count only for a pane and Term only for the pseudo-terminal, where it must not
// be null because a string is built from it. The other cases fill them with 0 and nullptr.
struct BadInputCase {
  const char* Name;
  void (*Change)(RunDir&);  // made to the complete run directory
  std::vector<std::string> Args;
  Where On;
  int Columns, Rows;   // of the pane
  const char* Term;    // TERM on the pseudo-terminal
  bool Unprivileged;   // run as nobody when the tests run as root
  int ExitCode;
  Files Leaves;
  std::string Shows;   // a text the screen holds
  bool ShowsOnly;      // ... and nothing else
};

// GoogleTest finds this by its name and argument type and prints the case's name in place of its
// raw bytes.
void PrintTo(const BadInputCase& c, std::ostream* os) { *os << c.Name; }

// Texts that no run writes, so a file that was rewritten cannot pass for one left alone.
const std::string OldList = "the list of an earlier run\r\n";
const std::string OldDisplay = "the display file of an earlier run\r\n";

const std::string GoodList =
    "  Pat Sample            From LAKEVIEW, NY          First Called on 03/10/24    \r\n"
    "\r\n" +
    ClosingLine(1, 7);

// BadInputCases copies this text, Usage and ReportLines while the program's globals are being
// initialised, in the order they stand in the file, so they have to stay above the table.
const std::string GoodScreen = StatusWindowDump(
    {ProgressLine("Reading Configuration"), ProgressLine("Reading Colors", 53),
     ProgressLine("Reading BBS\\DATA\\ALLUSERS.DAT"), ProgressLine("Writing NEWUSERS.BBS")});

const std::string Usage =
    "Usage: greet [--check | --dry-run | --help | --version]\n"
    "Writes the BBS's bulletin of new callers: reads the user database that\n"
    "GREET.CFG names, picks the callers whose first call lies within the last\n"
    "N days, and writes them to the display file that GREET.CFG names.\n"
    "\n"
    "Start it in its run directory. It reads GREET.CFG (nine lines of settings)\n"
    "and COLORS.CFG (seven colour strings) there, rewrites QMDATA.DAT (the list\n"
    "of new callers) there, and rewrites the display file.\n"
    "\n"
    "  --check      read the set-up and say what a run would do; write nothing\n"
    "  --dry-run    write tonight's bulletin to standard output, and no file\n"
    "  -h, --help   print this text and exit\n"
    "  --version    print the version and exit\n"
    "\n"
    "Both end with the exit code that a run would end with. Arguments that do\n"
    "not begin with '-' are ignored; an unknown option ends with 64. See\n"
    "greet(1) for the files line by line, the screen, and the exit codes.\n";

void Unchanged(RunDir&) {}
// The name exists but cannot be read as a file, which gives exit code 5 where a missing file gives
// 2.
void ColoursADirectory(RunDir& dir) {
  std::filesystem::remove(dir / "COLORS.CFG");
  MakeDirs(dir / "COLORS.CFG");
}
void ConfigWithLineFeeds(RunDir& dir) {
  std::string file = ReadFile(dir / "GREET.CFG");
  // Erases only the CR of each pair, so "a\r\nb" becomes "a\nb"; the loop ends when no pair is
  // left.
  for (std::size_t at; (at = file.find("\r\n")) != std::string::npos;) file.erase(at, 1);
  WriteFile(dir / "GREET.CFG", file);
}
// The configuration was already written before Change is called, so it is written a second time
// with the empty value. Reading a number from it ends in run-time error 106, Pascal's invalid
// numeric format.
void EmptyLineSix(RunDir& dir) {
  dir.Days = "";
  dir.WriteConfig();
}

const std::string ReportLines =
    "VEVEDE unit run-time error 01\nInvalid co-ordinates in DefineWindow";

const BadInputCase BadInputCases[] = {
    {"NoConfig", NoConfig, {}, Where::Pipe, 0, 0, nullptr, false, 2, Files::AsTheyWere,
     "GREET.CFG not found in current directory!", false},
    {"ColoursADirectory", ColoursADirectory, {}, Where::Pipe, 0, 0, nullptr, false, 5,
     Files::AsTheyWere, "COLORS.CFG NOT FOUND!", false},
    {"ConfigUnreadable", ConfigUnreadable, {}, Where::Pipe, 0, 0, nullptr, true, 5,
     Files::AsTheyWere, "GREET.CFG not found in current directory!", false},
    {"Pane60x25", Unchanged, {}, Where::Pane, 60, 25, nullptr, false, 1, Files::AsTheyWere,
     ReportLines, false},
    {"Pane80x14", Unchanged, {}, Where::Pane, 80, 14, nullptr, false, 1, Files::AsTheyWere,
     ReportLines, false},
    {"ConfigWithLineFeeds", ConfigWithLineFeeds, {}, Where::Pipe, 0, 0, nullptr, false, 0,
     Files::Written, GoodScreen, true},
    {"EmptyLineSix", EmptyLineSix, {}, Where::Pipe, 0, 0, nullptr, false, 106, Files::AsTheyWere,
     "Runtime error 106 at ", false},
    {"Help", Unchanged, {"--help"}, Where::Pty, 0, 0, "xterm", false, 0, Files::AsTheyWere, Usage,
     true},
    {"ShortHelp", Unchanged, {"-h"}, Where::Pty, 0, 0, "xterm", false, 0, Files::AsTheyWere, Usage,
     true},
    {"Version", Unchanged, {"--version"}, Where::Pty, 0, 0, "xterm", false, 0, Files::AsTheyWere,
     "greet " GREET_VERSION " (Greeter Ver 1.01)\n", true},
    // Unknown options are refused before anything is read (CommandLine below).
    {"AbbreviatedVersion", Unchanged, {"--ver"}, Where::Pipe, 0, 0, nullptr, false, 64,
     Files::AsTheyWere, "", true},
    {"HelpInCapitals", Unchanged, {"-H"}, Where::Pipe, 0, 0, nullptr, false, 64,
     Files::AsTheyWere, "", true},
    // --help wins over anything else on the line.
    {"HelpAndMore", Unchanged, {"--help", "x", "--bogus"}, Where::Pipe, 0, 0, nullptr, false, 0,
     Files::AsTheyWere, Usage, true},
    {"HelpWithAValue", Unchanged, {"--help=1"}, Where::Pipe, 0, 0, nullptr, false, 64,
     Files::AsTheyWere, "", true},
    // Words are ignored, as a BBS event's node number always was.
    {"Words", Unchanged, {"node1", "-", "7"}, Where::Pipe, 0, 0, nullptr, false, 0,
     Files::Written, GoodScreen, true},
    {"OptionsEnded", Unchanged, {"--", "-N1"}, Where::Pipe, 0, 0, nullptr, false, 0,
     Files::Written, GoodScreen, true},
    {"DumbTerminal", Unchanged, {}, Where::Pty, 0, 0, "dumb", false, 0, Files::Written,
     GoodScreen, true},
};

// Collects paths relative to dir, subdirectories included. Names only: changed contents do not
// show here, which is why the test compares the list and the display file separately.
std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    names.insert(entry.path().lexically_relative(dir).string());
  names.erase("rc");      // the pane's exit code
  names.erase("stderr");  // and its standard error
  return names;
}

class BadInput : public TerminalCapture, public ::testing::WithParamInterface<BadInputCase> {
 protected:
  // greet's command line run on the pseudo-terminal's slave end, TERM set to
  // term: its exit code, and in screen everything it sent there.
  int RunOnTerminal(const RunDir& dir, const std::vector<std::string>& args, const char* term,
                    std::string& screen) {
    Command greet = FakeTimeCommand(dir.Path, args);
    greet.Env = PinnedEnvironment({"TERM=" + std::string(term), "LC_ALL=C.UTF-8"});
    // Only standard output goes to the pseudo-terminal. What arrived there is collected by Sent
    // once the run is over.
    greet.StdoutFd = terminal_.Slave;
    RunResult r = RunUnderFakeTime(greet);
    screen = Sent();
    return r.ExitCode;
  }
};

TEST_P(BadInput, ExitCodeFilesAndScreen) {
  const BadInputCase& c = GetParam();
  if (c.Unprivileged) {
    std::string why = WhyNoUnprivilegedChild();
    if (!why.empty()) GTEST_SKIP() << why;
  }
  // Owns the run directory in every case; a pane is started only for Where::Pane.
  PaneRun pane;
  RunDir& dir = pane.Dir;
  dir.WriteConfig();
  dir.WriteColours();
  dir.WriteUsers({"-", "Pat Sample|Lakeview|Ny|||0"});
  WriteFile(dir / "QMDATA.DAT", OldList);
  WriteFile(dir / "NEWUSERS.BBS", OldDisplay);
  c.Change(dir);
  if (c.Unprivileged) {
    // Lets the unprivileged child work in a directory that belongs to the user running the tests.
    ASSERT_EQ(chmod(dir.Path.c_str(), 0777), 0);
  }
  // Taken after Change, so that a file the case removed or replaced is not counted as greet's
  // doing.
  std::set<std::string> before = Names(dir.Path);

  std::vector<std::string> args = {GREET_BINARY};
  args.insert(args.end(), c.Args.begin(), c.Args.end());
  int exitCode = -1;
  std::string screen;
  if (c.On == Where::Pipe) {
    RunResult r = RunInDir(dir.Path, args, c.Unprivileged);
    exitCode = r.ExitCode;
    screen = r.Stdout;
  } else if (c.On == Where::Pane) {
    pane.Start(c.Columns, c.Rows);
    // The prompt coming back shows that the run is over; only then is the exit code read, and a
    // missing number would make stoi throw.
    ASSERT_TRUE(pane.WaitForPrompt()) << CapturePane(pane.Session);
    exitCode = std::stoi(pane.ExitCode());
    screen = CapturePane(pane.Session);
  } else {
    exitCode = RunOnTerminal(dir, args, c.Term, screen);
    // Holds for the xterm cases too: help and version are plain text even on a capable terminal.
    EXPECT_EQ(screen.find('\x1b'), std::string::npos) << "an escape sequence was sent";
  }

  EXPECT_EQ(exitCode, c.ExitCode);
  if (c.ShowsOnly)
    EXPECT_EQ(screen, c.Shows);
  else
    EXPECT_NE(screen.find(c.Shows), std::string::npos) << screen;
  if (c.Leaves == Files::AsTheyWere) {
    EXPECT_EQ(dir.List(), OldList);
    EXPECT_EQ(dir.Display(), OldDisplay);
    EXPECT_EQ(Names(dir.Path), before);
  } else {
    EXPECT_EQ(dir.List(), GoodList);
    EXPECT_EQ(dir.Display(), DefaultDisplayFileFor(GoodList));
  }
}

// The names become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, BadInput, ::testing::ValuesIn(BadInputCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A typo among the options ends with 64 and one line before anything is
// read or written: no screen (not even the missing GREET.CFG's report and
// its pause), and the run directory as it was, byte for byte and name for
// name.
TEST(CommandLine, AnUnknownOptionIsRefusedBeforeAnythingIsTouched) {
  const std::vector<std::vector<std::string>> typos = {
      {"--verison"}, {"-V"}, {"--HELP"}, {"-N1"}, {"node1", "--dry-rum"}, {"-hV"}};
  for (bool withConfig : {true, false}) {
    for (const auto& typo : typos) {
      SCOPED_TRACE(typo.back() + (withConfig ? "" : " without GREET.CFG"));
      RunDir dir;
      PreparedWithPat(dir);
      WriteFile(dir / "QMDATA.DAT", OldList);
      WriteFile(dir / "NEWUSERS.BBS", OldDisplay);
      if (!withConfig) NoConfig(dir);
      std::set<std::string> before = Names(dir.Path);
      std::vector<std::string> args = {GREET_BINARY};
      args.insert(args.end(), typo.begin(), typo.end());
      RunResult r = RunInDir(dir.Path, args);
      EXPECT_EQ(r.ExitCode, 64);
      EXPECT_EQ(r.Stderr, "greet: unknown option '" + typo.back() + "'; see greet --help\n");
      EXPECT_EQ(r.Stdout, "");
      EXPECT_EQ(Names(dir.Path), before);
      EXPECT_EQ(dir.List(), OldList);
      EXPECT_EQ(dir.Display(), OldDisplay);
    }
  }
}

// The text that was asked for cannot be written (a full disk, standard
// output closed): exit code 1, after one line on standard error.
TEST(CommandLine, AnAnswerThatCannotBeWrittenEndsWith1) {
  for (const char* redirect : {">/dev/full", ">&-"}) {
    SCOPED_TRACE(redirect);
    RunDir dir;
    RunResult r = RunInDir(dir.Path, {"sh", "-c",
                                      std::string("exec env -u LD_PRELOAD ") + GREET_BINARY +
                                          " --version " + redirect});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Stderr.rfind("greet: cannot write standard output: ", 0), 0u) << r.Stderr;
  }
}

// --help into a pipe whose reader has gone: a failed write (1) and its
// line, never an end by SIGPIPE.
TEST(CommandLine, HelpIntoAPipeWithoutReaderEndsWith1) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  close(ends[0]);
  Command greet;
  greet.Args = {GREET_BINARY, "--help"};
  greet.Env = PinnedEnvironment();
  greet.StdoutFd = ends[1];
  RunResult r = RunProcess(greet);
  close(ends[1]);
  ASSERT_TRUE(WIFEXITED(r.Status)) << "ended by signal " << WTERMSIG(r.Status);
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Stderr, "greet: cannot write standard output: Broken pipe\n");
}

}  // namespace
