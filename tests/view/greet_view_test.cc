// The real greet-view on real files: its forms of the fixed bulletin byte for
// byte against the expected files beside it, its command line, its errors
// and exit codes, and -o replacing a file only on success.
//
// tests/view/data/bulletin.bbs is a display file that greet wrote on
// 10 March 2024: a BBS name with "&", handles with "<" and "&", the origin
// column in a lower-case colour code and a blinking count line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/child_env.h"
#include "tests/support/file_bytes.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/replacement_trace.h"
#include "tests/support/shell_quote.h"
#include "tests/support/temp_dir.h"
#include "tests/support/terminal_capture.h"
#include "tests/support/unprivileged.h"
#include "tests/view/view_run.h"

namespace {

const char* const Usage =
    "usage: greet-view [--text | --html | --png] [--ice]\n"
    "                  [--truecolor | --no-truecolor] [-o FILE] FILE\n";

struct FormCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> env;
  const char* expected;
};

void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

const FormCase FormCases[] = {
    {"AnsiUtf8", {}, {}, "bulletin.ansi"},
    {"AnsiOffUtf8", {}, {"LC_ALL=C"}, "bulletin.ascii.ansi"},
    {"AnsiLocaleFromLang", {}, {"LC_ALL=", "LANG=C"}, "bulletin.ascii.ansi"},
    {"AnsiUtf8FromLang", {}, {"LC_ALL=", "LANG=C.UTF-8"}, "bulletin.ansi"},
    {"AnsiIce", {"--ice"}, {}, "bulletin.ice.ansi"},
    // 24-bit colours from COLORTERM or the options: an option beats
    // COLORTERM, and the last of the two options counts.
    {"TrueColourFromColorterm", {}, {"COLORTERM=truecolor"}, "bulletin.truecolor.ansi"},
    {"TrueColourFrom24bit", {}, {"COLORTERM=24bit"}, "bulletin.truecolor.ansi"},
    {"TrueColourIce", {"--ice"}, {"COLORTERM=truecolor"}, "bulletin.truecolor.ice.ansi"},
    {"SixteenColoursForOtherColorterms", {}, {"COLORTERM=yes"}, "bulletin.ansi"},
    {"TrueColourOption", {"--truecolor"}, {}, "bulletin.truecolor.ansi"},
    {"TrueColourOptionIce", {"--truecolor", "--ice"}, {"COLORTERM=yes"}, "bulletin.truecolor.ice.ansi"},
    {"NoTrueColourOverColorterm", {"--no-truecolor"}, {"COLORTERM=truecolor"}, "bulletin.ansi"},
    {"LastOptionWins", {"--truecolor", "--no-truecolor"}, {}, "bulletin.ansi"},
    {"LastOptionWinsOverColorterm", {"--no-truecolor", "--truecolor"}, {"COLORTERM=24bit"},
     "bulletin.truecolor.ansi"},
    {"TrueColourOffUtf8", {"--truecolor"}, {"LC_ALL=C"}, "bulletin.truecolor.ascii.ansi"},
    // The colours are the ANSI form's alone.
    {"TrueColourOnADumbTerminal", {"--truecolor"}, {"TERM=dumb"}, "bulletin.txt"},
    {"TextWithTrueColour", {"--text"}, {"COLORTERM=truecolor"}, "bulletin.txt"},
    {"HtmlWithTrueColour", {"--html", "--truecolor"}, {}, "bulletin.html"},
    {"TextWhateverTheLocale", {"--text"}, {"LC_ALL=C"}, "bulletin.txt"},
    {"TextOnADumbTerminal", {}, {"TERM=dumb"}, "bulletin.txt"},
    {"Html", {"--html"}, {"TERM=dumb"}, "bulletin.html"},
    {"HtmlIce", {"--ice", "--html"}, {}, "bulletin.ice.html"},
};

class Forms : public testing::TestWithParam<FormCase> {};

TEST_P(Forms, ByteForByte) {
  const FormCase& c = GetParam();
  std::vector<std::string> args = c.args;
  args.push_back(DataPath("bulletin.bbs"));
  RunResult r = RunView(args, c.env);
  EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
  EXPECT_EQ(r.Stderr, "");
  EXPECT_EQ(r.Stdout, DataFile(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Bulletin, Forms, testing::ValuesIn(FormCases),
                         [](const testing::TestParamInfo<FormCase>& info) { return info.param.name; });

int OpenForReading(const std::string& path) { return open(path.c_str(), O_RDONLY | O_CLOEXEC); }

}  // namespace

TEST(GreetView, StandardInput) {
  int fd = OpenForReading(DataPath("bulletin.bbs"));
  ASSERT_GE(fd, 0);
  RunResult r = RunView({"-"}, {}, fd);
  close(fd);
  EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
  EXPECT_EQ(r.Stdout, DataFile("bulletin.ansi"));
  fd = OpenForReading(DataPath("bulletin.bbs"));
  r = RunView({"--html", "-"}, {}, fd);
  close(fd);
  std::string html = DataFile("bulletin.html");
  html.replace(html.find("<title>bulletin.bbs</title>"), 27, "<title>standard input</title>");
  EXPECT_EQ(r.Stdout, html);
}

TEST(GreetView, OnlyThePageAfterTheLastCls) {
  TempDir dir;
  WriteFile(dir / "two.bbs", "@1F@@CLS@first page\r\n@PAUSE@\r\n@07@@CLS@\r\n@0E@second\r\n@PAUSE@\r\n");
  RunResult r = RunView({"--text", dir / "two.bbs"});
  EXPECT_EQ(r.Stdout, "\nsecond\n");
  r = RunView({dir / "two.bbs"});
  EXPECT_EQ(r.Stdout, "\x1b[0;37;40m" + std::string(80, ' ') + "\x1b[0m\n\x1b[0;93;40msecond\x1b[0;37;40m" +
                          std::string(74, ' ') + "\x1b[0m\n");
}

TEST(GreetView, APageWithoutRows) {
  TempDir dir;
  WriteFile(dir / "empty.bbs", "@1F@@CLS@\r\n\r\n@PAUSE@\r\n");
  EXPECT_EQ(RunView({dir / "empty.bbs"}).Stdout, "");
  EXPECT_EQ(RunView({"--text", dir / "empty.bbs"}).Stdout, "");
  std::string html = RunView({"--html", dir / "empty.bbs"}).Stdout;
  EXPECT_NE(html.find("<pre>\n</pre>"), std::string::npos) << html;
  WriteFile(dir / "none.bbs", "");
  RunResult r = RunView({dir / "none.bbs"});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Stdout, "");
}

// A long page streams out in blocks: every row arrives, in order.
TEST(GreetView, ALongPageWhole) {
  TempDir dir;
  std::string file, text;
  for (int i = 0; i < 8000; ++i) {
    file += "@0" + std::string(1, "123456789ABCDEF"[i % 15]) + "@line " + std::to_string(i) + "\r\n";
    text += "line " + std::to_string(i) + "\n";
  }
  WriteFile(dir / "long.bbs", file);
  RunResult r = RunView({"--text", dir / "long.bbs"});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_TRUE(r.Stdout == text) << r.Stdout.size() << " bytes, not " << text.size();
  r = RunView({dir / "long.bbs"});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(std::count(r.Stdout.begin(), r.Stdout.end(), '\n'), 8000);
  std::string tail = "\x1b[0;37;40m" + std::string(71, ' ') + "\x1b[0m\n";
  EXPECT_NE(r.Stdout.find("\x1b[0;31;40mline 7998" + tail + "\x1b[0;35;40mline 7999" + tail), std::string::npos);
}

TEST(GreetView, HelpAndVersion) {
  RunResult r = RunView({"--help"});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Stdout.rfind(Usage, 0), 0u) << r.Stdout;
  for (const char* said : {"last @CLS@", "column 80", "--truecolor", "--no-truecolor", "COLORTERM"})
    EXPECT_NE(r.Stdout.find(said), std::string::npos) << said;
  EXPECT_EQ(r.Stderr, "");
  // Whatever else the command line holds; -h as greet's -h.
  EXPECT_EQ(RunView({"--bogus", "--help"}).ExitCode, 0);
  EXPECT_EQ(RunView({"-h"}).Stdout, r.Stdout);
  r = RunView({"--version"});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Stdout, "greet-view " GREET_VERSION "\n");
}

TEST(GreetView, AWrongCommandLineIsExit2WithTheUsage) {
  std::string bbs = DataPath("bulletin.bbs");
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--colour", bbs}, "unknown option '--colour'"},
      {{"-x", bbs}, "unknown option '-x'"},
      {{}, "no display file given"},
      {{"--text"}, "no display file given"},
      {{bbs, bbs}, "one display file only, not 2"},
      {{"--text", "--html", bbs}, "only one of --text, --html and --png"},
      {{"--png", "--text", bbs}, "only one of --text, --html and --png"},
      {{bbs, "-o"}, "-o needs a file name"},
      {{"-o", "a", "-o", "b", bbs}, "-o given twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    RunResult r = RunView(c.args);
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_EQ(r.Stdout, "");
    EXPECT_EQ(r.Stderr, std::string("greet-view: ") + c.message + "\n" + Usage);
  }
  // The same form twice is no conflict; after "--" a name is a file's.
  EXPECT_EQ(RunView({"--text", "--text", bbs}).ExitCode, 0);
  EXPECT_EQ(RunView({"--text", "--", bbs}).Stdout, DataFile("bulletin.txt"));
}

TEST(GreetView, AFileThatCannotBeReadIsExit1AndNothingWritten) {
  TempDir dir;
  MakeDirs(dir / "adir");
  struct Case {
    std::string path;
    const char* reason;
  } cases[] = {
      {dir / "missing.bbs", "No such file or directory"},
      {dir / "adir", "Is a directory"},
      {dir / "nodir/x.bbs", "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    for (const char* form : {"--text", "--html", "--png"}) {
      RunResult r = RunView({form, c.path, "-o", dir / "out"});
      EXPECT_EQ(r.ExitCode, 1);
      EXPECT_EQ(r.Stderr, "greet-view: cannot read " + c.path + ": " + c.reason + "\n");
      EXPECT_FALSE(FileExists(dir / "out"));
    }
    RunResult r = RunView({c.path});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Stdout, "");
  }
}

TEST(GreetView, NoPermissionToRead) {
  TempDir dir;
  WriteFile(dir / "secret.bbs", "hello\r\n");
  ASSERT_EQ(chmod((dir / "secret.bbs").c_str(), 0), 0);
  if (geteuid() == 0) {
    // Root reads any file: greet-view runs as nobody, through a directory open to it.
    std::string why = WhyNoUnprivilegedChild();
    ASSERT_TRUE(why.empty()) << why;
    ASSERT_EQ(chmod(dir.Path.c_str(), 0755), 0);
  }
  Command c;
  c.Args = {GREET_VIEW_BINARY, dir / "secret.bbs"};
  c.Unprivileged = true;
  RunResult r = RunProcess(c);
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Stderr, "greet-view: cannot read " + (dir / "secret.bbs") + ": Permission denied\n");
  EXPECT_EQ(r.Stdout, "");
}

// A read that fails after the first blocks arrived: still nothing written.
// A pseudo-terminal's master end reads what was sent, then fails with EIO
// once the slave end is closed.
TEST(GreetView, AReadErrorPartWay) {
  PseudoTerminal t;
  ASSERT_TRUE(OpenPseudoTerminal(t));
  termios raw{};
  ASSERT_EQ(tcgetattr(t.Slave, &raw), 0);
  cfmakeraw(&raw);
  ASSERT_EQ(tcsetattr(t.Slave, TCSANOW, &raw), 0);
  std::string line = "@0E@a line that arrives before the error\r\n";
  for (int i = 0; i < 20; ++i) ASSERT_EQ(write(t.Slave, line.data(), line.size()), ssize_t(line.size()));
  close(t.Slave);
  t.Slave = -1;
  RunResult r = RunView({"--text", "-"}, {}, t.Master);
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Stderr, "greet-view: cannot read standard input: Input/output error\n");
  EXPECT_EQ(r.Stdout, "");
}

TEST(GreetView, AFailedWriteIsExit1WithOneLine) {
  Command c;
  c.Args = {"sh", "-c", "exec \"$0\" \"$1\" > /dev/full", GREET_VIEW_BINARY, DataPath("bulletin.bbs")};
  RunResult r = RunProcess(c);
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Stderr, "greet-view: cannot write standard output: No space left on device\n");
}

// A reader that goes away (| head) ends greet-view at once: exit 1, no message.
TEST(GreetView, AClosedPipeEndsQuietly) {
  TempDir dir;
  std::string file;
  for (int i = 0; i < 20000; ++i) file += "@1E@a row of the long page\r\n";
  WriteFile(dir / "long.bbs", file);
  Command c;
  c.Args = {"bash", "-c", "\"$0\" \"$1\" 2>\"$2\" | head -c 100 >/dev/null; echo \"${PIPESTATUS[0]}\"",
            GREET_VIEW_BINARY, dir / "long.bbs", dir / "stderr"};
  RunResult r = RunProcess(c);
  EXPECT_EQ(r.Stdout, "1\n");
  EXPECT_EQ(ReadFile(dir / "stderr"), "");
}

TEST(GreetViewOutputFile, WrittenWholeInPlaceOfTheOld) {
  TempDir dir;
  std::string out = dir / "bulletin.html";
  WriteFile(out, std::string(20000, 'o'));  // longer than the new page
  ASSERT_EQ(chmod(out.c_str(), 0640), 0);
  RunResult r = RunView({"--html", DataPath("bulletin.bbs"), "-o", out});
  EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
  EXPECT_EQ(r.Stdout, "");
  EXPECT_EQ(ReadFile(out), DataFile("bulletin.html"));
  struct stat st {};
  ASSERT_EQ(stat(out.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);  // the old file's mode
  EXPECT_EQ(DirectoryNames(dir.Path), std::vector<std::string>{"bulletin.html"});
  // -oFILE and "-o -" (standard output) as well.
  r = RunView({"--text", "-o" + (dir / "b.txt"), DataPath("bulletin.bbs")});
  EXPECT_EQ(ReadFile(dir / "b.txt"), DataFile("bulletin.txt"));
  r = RunView({"--text", "-o", "-", DataPath("bulletin.bbs")});
  EXPECT_EQ(r.Stdout, DataFile("bulletin.txt"));
}

// A link keeps pointing where it did, and its target gets the page; a
// device is written as it is, never replaced by a file (as root, a rename
// over /dev/null would do just that).
TEST(GreetViewOutputFile, ALinksTargetIsReplacedAndADeviceWritten) {
  TempDir dir;
  MakeDirs(dir / "www");
  WriteFile(dir / "www/page.txt", "the old page");
  ASSERT_EQ(symlink("www/page.txt", (dir / "page.txt").c_str()), 0);
  RunResult r = RunView({"--text", DataPath("bulletin.bbs"), "-o", dir / "page.txt"});
  EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
  struct stat st {};
  ASSERT_EQ(lstat((dir / "page.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadFile(dir / "www/page.txt"), DataFile("bulletin.txt"));
  EXPECT_EQ(DirectoryNames(dir / "www"), std::vector<std::string>{"page.txt"});

  r = RunView({"--text", DataPath("bulletin.bbs"), "-o", "/dev/null"});
  EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  r = RunView({"--text", DataPath("bulletin.bbs"), "-o", "/dev/full"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Stderr, "greet-view: cannot write /dev/full: No space left on device\n");
}

TEST(GreetViewOutputFile, ANewFileTakesTheUmask) {
  TempDir dir;
  Command c;
  c.Args = {"sh", "-c", "umask 027; exec \"$0\" --text -o \"$1\" \"$2\"", GREET_VIEW_BINARY,
            dir / "new.txt", DataPath("bulletin.bbs")};
  ASSERT_EQ(RunProcess(c).ExitCode, 0);
  struct stat st {};
  ASSERT_EQ(stat((dir / "new.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(GreetViewOutputFile, AFailureLeavesTheOldFileAndNoTrace) {
  TempDir dir;
  std::string out = dir / "page.html";
  WriteFile(out, "the old page");
  // The input cannot be read.
  RunResult r = RunView({"--html", dir / "missing.bbs", "-o", out});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(ReadFile(out), "the old page");
  // Part-way through the input.
  PseudoTerminal t;
  ASSERT_TRUE(OpenPseudoTerminal(t));
  ASSERT_EQ(write(t.Slave, "text\n", 5), 5);
  close(t.Slave);
  t.Slave = -1;
  r = RunView({"--html", "-", "-o", out}, {}, t.Master);
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(ReadFile(out), "the old page");
  EXPECT_EQ(DirectoryNames(dir.Path), std::vector<std::string>{"page.html"});
  // The name is a directory, or ends in "." or "/" after one: it stays one,
  // and nothing is left beside it or in it.
  MakeDirs(dir / "sub/adir");
  for (const std::string& name : {dir / "sub/adir", dir / "sub/adir/.", dir / "sub/adir/"}) {
    SCOPED_TRACE(name);
    r = RunView({"--text", DataPath("bulletin.bbs"), "-o", name});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Stderr, "greet-view: cannot write " + name + ": Is a directory\n");
    EXPECT_EQ(DirectoryNames(dir / "sub"), std::vector<std::string>{"adir"});
    EXPECT_EQ(DirectoryNames(dir / "sub/adir"), std::vector<std::string>{});
  }
  // Its directory does not exist.
  r = RunView({"--text", DataPath("bulletin.bbs"), "-o", dir / "none/out.txt"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Stderr, "greet-view: cannot write " + (dir / "none/out.txt") + ": No such file or directory\n");
}

struct stat Lstat(const std::string& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st;
}

// A page of many rows, for outputs that must be written in several blocks.
std::string LongPage(int rows) {
  std::string file;
  for (int i = 0; i < rows; ++i) file += "@1E@a row of the long page\r\n";
  return file;
}

// The old file's owner and group stay with the new one (a web server that
// reads the page through its group keeps reading it), as its mode does.
TEST(GreetViewOutputFile, TheOldFilesOwnerAndGroupAreKept) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
  TempDir dir;
  std::string out = dir / "page.html";
  WriteFile(out, "the old page");
  ASSERT_EQ(chown(out.c_str(), NobodyId, NobodyId), 0);
  ASSERT_EQ(chmod(out.c_str(), 0640), 0);
  ino_t before = Lstat(out).st_ino;
  RunResult r = RunView({"--html", DataPath("bulletin.bbs"), "-o", out});
  EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
  EXPECT_EQ(ReadFile(out), DataFile("bulletin.html"));
  struct stat st = Lstat(out);
  EXPECT_NE(st.st_ino, before);
  EXPECT_EQ(st.st_uid, NobodyId);
  EXPECT_EQ(st.st_gid, NobodyId);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// The temporary file's name is short and fixed, whatever the output's: a
// name as long as the file system allows is replaced whole too.
TEST(GreetViewOutputFile, ALongNameIsReplacedWholeToo) {
  TempDir dir;
  std::string out = dir / (std::string(250, 'n') + ".txt");
  WriteFile(out, "the old page");
  RunResult r = RunView({"--text", DataPath("bulletin.bbs"), "-o", out});
  EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
  EXPECT_EQ(ReadFile(out), DataFile("bulletin.txt"));
  EXPECT_EQ(DirectoryNames(dir.Path).size(), 1u);
}

// A link of root's or the viewer's own that leads nowhere keeps leading
// where it did: its target is created, the link stays.
TEST(GreetViewOutputFile, ADanglingLinkGetsItsTargetMade) {
  TempDir dir;
  MakeDirs(dir / "www");
  ASSERT_EQ(symlink("www/page.txt", (dir / "page.txt").c_str()), 0);
  RunResult r = RunView({"--text", DataPath("bulletin.bbs"), "-o", dir / "page.txt"});
  EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
  EXPECT_TRUE(S_ISLNK(Lstat(dir / "page.txt").st_mode));
  EXPECT_EQ(ReadFile(dir / "www/page.txt"), DataFile("bulletin.txt"));
  EXPECT_EQ(DirectoryNames(dir / "www"), std::vector<std::string>{"page.txt"});
}

// A name reached through 40 symbolic links, one after another, is written;
// one more is the system's "too many", and nothing is written.
TEST(GreetViewOutputFile, FortyLinksAreFollowedAndNoMore) {
  TempDir dir;
  WriteFile(dir / "page.txt", "the old page");
  std::string previous = "page.txt";
  for (int i = 1; i <= 41; ++i) {
    std::string link = "link" + std::to_string(i);
    ASSERT_EQ(symlink(previous.c_str(), (dir / link).c_str()), 0);
    previous = link;
  }
  RunResult r = RunView({"--text", DataPath("bulletin.bbs"), "-o", dir / "link41"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Stderr, "greet-view: cannot write " + (dir / "link41") +
                          ": Too many levels of symbolic links\n");
  EXPECT_EQ(ReadFile(dir / "page.txt"), "the old page");
  r = RunView({"--text", DataPath("bulletin.bbs"), "-o", dir / "link40"});
  EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
  EXPECT_EQ(ReadFile(dir / "page.txt"), DataFile("bulletin.txt"));
  EXPECT_EQ(DirectoryNames(dir.Path).size(), 42u);  // no temporary file left
}

// Another account's symbolic link, at the output's name, at a directory on
// the way or at the input's name, is never followed: exit 1 with one line,
// and the file it names is neither written nor read.
TEST(GreetViewOutputFile, AnotherAccountsLinkIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can make a link another account's";
  struct Case {
    const char* Name;
    const char* Link;    // owned by nobody
    const char* Target;
    const char* Input;   // in dir, or "" for the bulletin
    const char* Output;  // in dir
    const char* Line;    // after "greet-view: "
  } cases[] = {
      {"output", "page.txt", "secret/notes", "", "page.txt",
       "cannot write DIR/page.txt: symbolic link DIR/page.txt belongs to another account, not followed"},
      {"dangling output", "page.txt", "secret/none", "", "page.txt",
       "cannot write DIR/page.txt: symbolic link DIR/page.txt belongs to another account, not followed"},
      {"directory on the way", "www", "secret", "", "www/notes",
       "cannot write DIR/www/notes: symbolic link DIR/www belongs to another account, not followed"},
      {"input", "in.bbs", "secret/notes", "in.bbs", "page.txt",
       "cannot read DIR/in.bbs: symbolic link DIR/in.bbs belongs to another account, not followed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    MakeDirs(dir / "secret");
    WriteFile(dir / "secret/notes", "only root may read this");
    ASSERT_EQ(chmod((dir / "secret/notes").c_str(), 0600), 0);
    ASSERT_EQ(symlink((dir / c.Target).c_str(), (dir / c.Link).c_str()), 0);
    ASSERT_EQ(lchown((dir / c.Link).c_str(), NobodyId, NobodyId), 0);
    std::string input = *c.Input ? dir / c.Input : DataPath("bulletin.bbs");
    RunResult r = RunView({"--text", input, "-o", dir / c.Output});
    EXPECT_EQ(r.ExitCode, 1);
    std::string line = c.Line;
    for (std::size_t at; (at = line.find("DIR")) != std::string::npos;) line.replace(at, 3, dir.Path);
    EXPECT_EQ(r.Stderr, "greet-view: " + line + "\n");
    EXPECT_EQ(ReadFile(dir / "secret/notes"), "only root may read this");
    EXPECT_EQ(DirectoryNames(dir / "secret"), std::vector<std::string>{"notes"});
    EXPECT_FALSE(FileExists(dir / "page.txt") && !S_ISLNK(Lstat(dir / "page.txt").st_mode));
  }
}

// The output is never the input, whatever names lead to it (the same name,
// a link, a second hard link, standard input): exit 1 with one line, and
// the display file keeps its bytes.
TEST(GreetViewOutputFile, TheInputIsNeverTheOutput) {
  struct Case {
    const char* Name;
    const char* Output;
    bool FromStandardInput;
  } cases[] = {{"same name", "self.bbs", false},
               {"symbolic link", "link.bbs", false},
               {"hard link", "hard.bbs", false},
               {"standard input", "self.bbs", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    WriteFile(dir / "self.bbs", DataFile("bulletin.bbs"));
    ASSERT_EQ(symlink("self.bbs", (dir / "link.bbs").c_str()), 0);
    ASSERT_EQ(link((dir / "self.bbs").c_str(), (dir / "hard.bbs").c_str()), 0);
    int fd = c.FromStandardInput ? open((dir / "self.bbs").c_str(), O_RDONLY | O_CLOEXEC) : -1;
    RunResult r = RunView({"--text", c.FromStandardInput ? "-" : dir / "self.bbs", "-o", dir / c.Output},
                          {}, fd);
    if (fd >= 0) close(fd);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Stderr, "greet-view: cannot write " + (dir / c.Output) + ": it is the file being read\n");
    EXPECT_EQ(ReadFile(dir / "self.bbs"), DataFile("bulletin.bbs"));
    EXPECT_EQ(DirectoryNames(dir.Path), (std::vector<std::string>{"hard.bbs", "link.bbs", "self.bbs"}));
  }
}

// The same for a descriptor of greet-view's own that is open on the input:
// -o /dev/stdout or /dev/fd/N onto it, or standard output itself (the input
// read from its name or from standard input).
TEST(GreetViewOutputFile, ADescriptorOnTheInputIsNeverTheOutput) {
  struct Case {
    const char* Name;
    const char* Words;  // after greet-view, with $1 the display file
    const char* Shown;
  } cases[] = {
      {"-o /dev/stdout", "--text -o /dev/stdout \"$1\" 1<>\"$1\"", "/dev/stdout"},
      {"-o /dev/fd/5", "--text -o /dev/fd/5 \"$1\" 5<>\"$1\"", "/dev/fd/5"},
      {"standard output", "--text \"$1\" 1<>\"$1\"", "standard output"},
      {"standard input and output", "--text - <\"$1\" 1<>\"$1\"", "standard output"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    WriteFile(dir / "in.bbs", DataFile("bulletin.bbs"));
    Command command = ViewCommand({});
    command.Args = {"sh", "-c", std::string("exec \"$0\" ") + c.Words, GREET_VIEW_BINARY,
                    dir / "in.bbs"};
    RunResult r = RunProcess(command);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Stderr, "greet-view: cannot write " + std::string(c.Shown) +
                            ": it is the file being read\n");
    EXPECT_EQ(ReadFile(dir / "in.bbs"), DataFile("bulletin.bbs"));
  }
}

// No core files from the signals below, in the test's directory or anywhere.
struct NoCoreFiles {
  rlimit Saved{};
  NoCoreFiles() {
    getrlimit(RLIMIT_CORE, &Saved);
    rlimit none{0, Saved.rlim_max};
    setrlimit(RLIMIT_CORE, &none);
  }
  ~NoCoreFiles() { setrlimit(RLIMIT_CORE, &Saved); }
};

// A signal that ends greet-view while the new page is half written (the
// write-signal shim raises it at the temporary file's first write): the
// temporary file is removed, the old page stays, and the signal still ends
// the process. The same signals as greet's own.
TEST(GreetViewOutputFile, AnEndingSignalRemovesTheTemporaryFile) {
  NoCoreFiles noCores;
  TempDir dir;
  WriteFile(dir / "long.bbs", LongPage(5000));
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,
                     SIGTRAP, SIGSYS, SIGXCPU, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF}) {
    SCOPED_TRACE(strsignal(signal));
    WriteFile(dir / "page.txt", "the old page");
    RunResult r = RunView({"--text", dir / "long.bbs", "-o", dir / "page.txt"},
                          {"LD_PRELOAD=" WRITE_SIGNAL_LIBRARY, "GREET_SHIM_WRITE_TEMPORARY=1",
                           "GREET_SHIM_WRITE_AT=1", "GREET_SHIM_WRITE_SIGNAL=" + std::to_string(signal)});
    ASSERT_TRUE(WIFSIGNALED(r.Status)) << r.Status << r.Stderr;
    EXPECT_EQ(WTERMSIG(r.Status), signal);
    // One line, but for Ctrl-C; a fault of the program's own is asked for.
    bool fault = signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL ||
                 signal == SIGABRT || signal == SIGTRAP || signal == SIGSYS;
    std::string told = std::string("greet-view: ") + (fault ? "internal error: " : "") +
                       "stopped by signal " + std::to_string(signal) + " (SIG" +
                       sigabbrev_np(signal) + ")" + (fault ? "; please report it" : "") +
                       "; the unfinished new file was removed, the old one kept\n";
    EXPECT_EQ(r.Stderr, signal == SIGINT ? "" : told);
    EXPECT_EQ(ReadFile(dir / "page.txt"), "the old page");
    EXPECT_EQ(DirectoryNames(dir.Path), (std::vector<std::string>{"long.bbs", "page.txt"}));
  }
}

// A file-size limit makes the write fail ("File too large"): exit 1 with
// one line, the old page kept and no temporary file left, instead of
// SIGXFSZ's end.
TEST(GreetViewOutputFile, AFileSizeLimitIsAFailedWrite) {
  TempDir dir;
  WriteFile(dir / "long.bbs", LongPage(5000));
  WriteFile(dir / "page.txt", "the old page");
  Command c;
  c.Args = {"sh", "-c", "ulimit -f 8 && exec \"$0\" --text -o \"$1\" \"$2\"", GREET_VIEW_BINARY,
            dir / "page.txt", dir / "long.bbs"};
  RunResult r = RunProcess(c);
  EXPECT_EQ(r.ExitCode, 1) << r.Status;
  EXPECT_EQ(r.Stderr, "greet-view: cannot write " + (dir / "page.txt") + ": File too large\n");
  EXPECT_EQ(ReadFile(dir / "page.txt"), "the old page");
  EXPECT_EQ(DirectoryNames(dir.Path), (std::vector<std::string>{"long.bbs", "page.txt"}));
}

// A FIFO at -o is written as it is when it is root's or the viewer's own
// and a reader holds it open. Without a reader greet-view ends at once (an
// open that waited for one could wait for ever), and another account's
// FIFO is refused, read or not: whoever reads it would get the page.
TEST(GreetViewOutputFile, AFifoIsWrittenOnlyWhenItIsOwnAndRead) {
  const char* const others = "a FIFO that belongs to another account (nobody), not written";
  struct Case {
    const char* Name;
    bool Nobodys;
    bool Read;
    const char* Refusal;  // after "cannot write FIFO: "; none when written
  } cases[] = {
      {"own, read", false, true, nullptr},
      {"own, no reader", false, false, "a FIFO with no reader"},
      {"nobody's, read", true, true, others},
      {"nobody's, no reader", true, false, others},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Nobodys && geteuid() != 0) continue;  // only root can give a FIFO away
    TempDir dir;
    std::string fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    if (c.Nobodys) {
      ASSERT_EQ(lchown(fifo.c_str(), NobodyId, NobodyId), 0);
    }
    // The page is small enough for the FIFO's buffer: read after the end.
    int reader = c.Read ? open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    ChildProcess p;
    StartProcess(p, ViewCommand({"--text", "-o", fifo, DataPath("bulletin.bbs")}));
    RunResult r;
    ASSERT_TRUE(FinishProcessWithin(p, 10000, r)) << "greet-view waits to open the FIFO";
    std::string got;
    char block[4096];
    for (ssize_t n; reader >= 0 && (n = read(reader, block, sizeof block)) > 0;) got.append(block, n);
    if (reader >= 0) close(reader);
    if (!c.Refusal) {
      EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
      EXPECT_EQ(got, DataFile("bulletin.txt"));
    } else {
      EXPECT_EQ(r.ExitCode, 1);
      EXPECT_EQ(r.Stderr, "greet-view: cannot write " + fifo + ": " + c.Refusal + "\n");
      EXPECT_EQ(got, "");
    }
    EXPECT_EQ(DirectoryNames(dir.Path), std::vector<std::string>{"fifo"});
  }
}

// A pipe is written as it is: /dev/stdout is the standard output, whatever it is.
TEST(GreetViewOutputFile, StandardOutputIsWrittenAsItIs) {
  Command c;
  c.Args = {"sh", "-c", "\"$0\" --text -o /dev/stdout \"$1\" | cat", GREET_VIEW_BINARY,
            DataPath("bulletin.bbs")};
  RunResult r = RunProcess(c);
  EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
  EXPECT_EQ(r.Stdout, DataFile("bulletin.txt"));
}

// A second hard link at -o where another account can write the directory
// (it owns it, or a write bit for group or others lets it) is refused: that
// account could have linked any file there, a root-only one too, which a
// write in place would change. Where only root and the viewer may write,
// the file is written in place through its links, as before, and nothing
// of its old contents, longer than the page, is left.
TEST(GreetViewOutputFile, ASecondHardLinkWhereAnotherAccountWritesIsRefused) {
  const std::string secret = "only root may read this" + std::string(DataFile("bulletin.html").size(), '.');
  struct Case {
    const char* Name;
    uid_t Owner;  // of www
    mode_t Mode;
    bool Refused;
  } cases[] = {
      {"owned by nobody", NobodyId, 0755, true},
      {"writable by others", 0, 0777, true},
      {"sticky and writable by others, as /tmp", 0, 01777, true},
      {"writable by its group", 0, 0775, true},
      {"only root's", 0, 0755, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a directory away";
    TempDir dir;
    MakeDirs(dir / "www");
    ASSERT_EQ(chown((dir / "www").c_str(), c.Owner, c.Owner), 0);
    ASSERT_EQ(chmod((dir / "www").c_str(), c.Mode), 0);
    WriteFile(dir / "secret", secret);
    ASSERT_EQ(chmod((dir / "secret").c_str(), 0600), 0);
    ASSERT_EQ(link((dir / "secret").c_str(), (dir / "www/new.html").c_str()), 0);
    ino_t before = Lstat(dir / "secret").st_ino;
    RunResult r = RunView({"--html", "-o", dir / "www/new.html", DataPath("bulletin.bbs")});
    if (c.Refused) {
      char mode[8];
      snprintf(mode, sizeof mode, "%04o", unsigned(c.Mode));
      EXPECT_EQ(r.ExitCode, 1);
      EXPECT_EQ(r.Stderr, "greet-view: cannot write " + (dir / "www/new.html") +
                              ": it has 2 hard links and another account can write " +
                              (dir / "www") + " (owner " + (c.Owner ? "nobody" : "root") +
                              ", mode " + mode +
                              "): a link made there may lead to any file, so it is not written "
                              "in place; remove the other links, or write into a directory that "
                              "no other account can write\n");
      EXPECT_EQ(ReadFile(dir / "secret"), secret);
    } else {
      EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
      EXPECT_EQ(ReadFile(dir / "secret"), DataFile("bulletin.html"));
    }
    EXPECT_EQ(Lstat(dir / "secret").st_ino, before);
    EXPECT_EQ(DirectoryNames(dir / "www"), std::vector<std::string>{"new.html"});
  }
}

// A directory of the viewer's own that takes no new file (no write bit):
// the old file is written in place, the same file, and nothing of its old
// contents, longer than the page, is left.
TEST(GreetViewOutputFile, AnOwnDirectoryThatTakesNoNewFileIsWrittenInPlace) {
  std::string why = WhyNoUnprivilegedChild();
  if (!why.empty()) GTEST_SKIP() << why;
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a directory away";
  TempDir dir;
  ASSERT_EQ(chmod(dir.Path.c_str(), 0755), 0);
  MakeDirs(dir / "www");
  WriteFile(dir / "www/page.html", "the old page" + std::string(DataFile("bulletin.html").size(), '.'));
  ASSERT_EQ(chown((dir / "www/page.html").c_str(), NobodyId, NobodyId), 0);
  ASSERT_EQ(chown((dir / "www").c_str(), NobodyId, NobodyId), 0);
  ASSERT_EQ(chmod((dir / "www").c_str(), 0555), 0);
  ino_t before = Lstat(dir / "www/page.html").st_ino;
  Command c = ViewCommand({"--html", "-o", dir / "www/page.html", DataPath("bulletin.bbs")});
  c.Unprivileged = true;
  RunResult r = RunProcess(c);
  EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
  EXPECT_EQ(ReadFile(dir / "www/page.html"), DataFile("bulletin.html"));
  EXPECT_EQ(Lstat(dir / "www/page.html").st_ino, before);
  EXPECT_EQ(DirectoryNames(dir / "www"), std::vector<std::string>{"page.html"});
}

// The sanitizer's leak check cannot run under ptrace: off for the traced run.
std::string NoLeakCheck() { return "ASAN_OPTIONS=" + ChildAsanOptions() + ":detect_leaks=0"; }

// The new page is on the disk before the rename puts it in place, and the
// rename after it: strace shows the temporary file made for the viewer's
// account alone (0600), its fsync before the renameat onto the output, then
// the directory opened and synced.
TEST(GreetViewOutputFile, TheNewFileIsSyncedBeforeItsRename) {
  if (ProgramPath("strace").empty()) GTEST_SKIP() << "strace is not installed";
  TempDir dir;
  WriteFile(dir / "page.txt", "the old page");
  std::string trace = dir / "trace";
  Command c;
  c.Args = {"strace", "-f", "-qq", "-o", trace, "-E", NoLeakCheck(), "-e", "trace=openat,fsync,fdatasync,rename,renameat,renameat2",
            GREET_VIEW_BINARY, "--text", "-o", dir / "page.txt", DataPath("bulletin.bbs")};
  RunResult r = RunProcess(c);
  if (r.ExitCode != 0 && r.Stderr.find("ptrace") != std::string::npos)
    GTEST_SKIP() << "strace cannot trace here: " << r.Stderr;
  ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
  EXPECT_EQ(ReadFile(dir / "page.txt"), DataFile("bulletin.txt"));
  ReplacementTrace steps = ReadReplacementTrace(trace, "page.txt");
  EXPECT_EQ(steps.TemporaryMode, "0600") << ReadFile(trace);
  EXPECT_TRUE(steps.SyncedBeforeRename && steps.Renamed) << ReadFile(trace);
  EXPECT_TRUE(steps.DirectorySynced) << ReadFile(trace);
}

// Random bytes: every form ends normally (the sanitizer build watches).
TEST(GreetView, RandomBytes) {
  TempDir dir;
  unsigned seed = 12345;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16 & 0xFF; };
  std::string bytes;
  for (int i = 0; i < 1 << 18; ++i) {
    unsigned b = next();
    bytes += char(b == 0x1A ? 0x1B : b);  // no end-of-file byte: the whole file is read
    if (i % 997 == 0) bytes += "@" + std::string(1, "0123456789abcdefG@"[next() % 18]) + "F@";
  }
  WriteFile(dir / "random.bin", bytes);
  for (const char* form : {"--text", "--html", "--ice"}) {
    RunResult r = RunView({form, dir / "random.bin"});
    EXPECT_EQ(r.ExitCode, 0) << form << r.Stderr;
    EXPECT_FALSE(r.Stdout.empty()) << form;
  }
  WriteFile(dir / "random-small.bin", bytes.substr(0, 20000));
  RunResult r = RunView({"--png", dir / "random-small.bin", "-o", dir / "random.png"});
  EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
}

namespace {

// A colour code that the end of the file cuts short ("@1" and no more) is
// text: the caller sees it as it stands, in every form.
TEST(GreetView, ACodeCutShortByTheEndIsShownAsText) {
  TempDir dir;
  WriteFile(dir / "cut.bbs", "x@1");
  RunResult text = RunView({"--text", dir / "cut.bbs"});
  EXPECT_EQ(text.ExitCode, 0);
  EXPECT_EQ(text.Stdout, "x@1\n");
  RunResult ansi = RunView({dir / "cut.bbs"});
  EXPECT_EQ(ansi.Stdout, "\x1b[0;37;40mx@1" + std::string(77, ' ') + "\x1b[0m\n");
  EXPECT_NE(RunView({"--html", dir / "cut.bbs"}).Stdout.find(">x@1<"), std::string::npos);
}

// The refusal of a picture on a terminal is for standard output only: with
// -o the picture is written to its file, and nothing to the terminal.
TEST(GreetView, APictureWithAnOutputFileIsWrittenFromATerminal) {
  TempDir dir;
  PseudoTerminal t;
  ASSERT_TRUE(OpenPseudoTerminal(t));
  Command c;
  c.Args = {GREET_VIEW_BINARY, "--png", "-o", dir / "out.png", DataPath("bulletin.bbs")};
  c.Env = EnvironmentWith({"TERM=xterm", "LC_ALL=C.UTF-8", "ASAN_OPTIONS=" + ChildAsanOptions()});
  c.StdoutFd = t.Slave;
  RunResult r = RunProcess(c);
  EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
  EXPECT_EQ(r.Stderr, "");
  ASSERT_TRUE(FileExists(dir / "out.png"));
  EXPECT_EQ(ReadFile(dir / "out.png"), RunView({"--png", DataPath("bulletin.bbs")}).Stdout);
  int sent = -1;
  ASSERT_EQ(ioctl(t.Master, FIONREAD, &sent), 0);
  EXPECT_EQ(sent, 0);
}

}  // namespace

namespace {

// Only the environment and the options choose the colours: a terminal as
// standard output gets the bytes that a pipe gets.
class GreetViewOnATerminal : public TerminalCapture {};

TEST_F(GreetViewOnATerminal, TheSameBytesAsAPipe) {
  struct Case {
    std::vector<std::string> Set;
    const char* Expected;
  } cases[] = {
      {{}, "bulletin.ansi"},
      {{"COLORTERM=truecolor"}, "bulletin.truecolor.ansi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Expected);
    std::vector<std::string> set = {"TERM=xterm", "LC_ALL=C.UTF-8", "ASAN_OPTIONS=" + ChildAsanOptions()};
    set.insert(set.end(), c.Set.begin(), c.Set.end());
    Command command;
    command.Args = {GREET_VIEW_BINARY, DataPath("bulletin.bbs")};
    command.Env = EnvironmentWith(set, {"LANG=", "LC_", "COLORTERM="});
    command.StdoutFd = terminal_.Slave;
    RunResult r = RunProcess(command);
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(Sent(), DataFile(c.Expected));
  }
}

}  // namespace
