// The display file: its fixed lines, the copy of QMDATA.DAT, the titles,
// standard output, and the names it must not or cannot be created under.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "greet_run.h"
#include "platform/base/runtime.h"
#include "report/report.h"
#include "util/strings.h"

namespace {


// ---- The writer in-process, on a QMDATA.DAT of chosen bytes ----

struct CopyCase {
  const char* Name;
  std::string List;      // QMDATA.DAT as found
  std::string Expected;  // the display file's lines 7 to n + 6
};

// A failing case names itself.
void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.Name; }

const CopyCase CopyCases[] = {
    {"Empty", "", ""},
    {"LastLineWithoutLineEnd", "one\r\ntwo", "one\r\ntwo\r\n"},
    {"LoneLineFeedIsACharacter", "a\nb\r\nc\r\n", "a\nb\r\nc\r\n"},
    {"CarriageReturnWithoutLineFeed", "a\r\rb\r\n", "a\r\n\r\nb\r\n"},
    {"LineOf300IsCutTo255", std::string(300, 'x') + "\r\nnext\r\n",
     std::string(255, 'x') + "\r\nnext\r\n"},
    {"CtrlZInsideALine", "first\r\nab\x1A" "cd\r\nlast\r\n", "first\r\nab\r\n"},
    {"CtrlZAtALineStart", "first\r\n\x1A" "after\r\n", "first\r\n"},
    {"CtrlZFirst", "\x1A" "after\r\n", ""},
};

class WriterCopy : public ::testing::TestWithParam<CopyCase> {};

// The writer reads back only the list that the run itself made: it is made
// here as the scan makes it, holding these bytes, in the same run.
std::string ListBytes;

void MakeListThenWriteDisplayFile() {
  AssignText(Report.NewCallerList, NewCallerListName);
  RewriteTextExclusive(Report.NewCallerList, nullptr, 0);
  WriteText(Report.NewCallerList, ListBytes);
  CloseText(Report.NewCallerList);
  CheckFileResult();
  WriteDisplayFile();
}

TEST_P(WriterCopy, CopiesLineByLine) {
  const CopyCase& c = GetParam();
  TempDir dir;
  InDirectory in(dir.Path);
  Report.Config.DisplayFileName = "OUT.BBS";
  Report.Config.HeaderTitle2 = Blank73;
  Report.UserFilePath = "BBS\\DATA\\ALLUSERS.DAT";
  ListBytes = c.List;
  ASSERT_EQ(RunStage(MakeListThenWriteDisplayFile), 0);
  std::string written = ReadFile("OUT.BBS");
  EXPECT_EQ(written, DisplayFileFor(Blank73, Blank73, c.Expected));
  if (c.List.empty()) {
    EXPECT_EQ(written.size(), 674u);
  }
  EXPECT_EQ(ReadFile("QMDATA.DAT"), c.List);
}

INSTANTIATE_TEST_SUITE_P(Cases, WriterCopy, ::testing::ValuesIn(CopyCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- End to end ----

TEST(DisplayFile, NoNewCallerGivesThirteenLines) {
  RunDir dir;
  dir.Title1 = "abc";
  dir.Title2 = "ab";
  dir.WriteConfig();
  dir.WriteColours();
  dir.WriteUsers({"-", "Old|C|S|||30"});
  ASSERT_EQ(RunGreet(dir.Path).ExitCode, 0);
  const std::string top = " @10@\xDA" + std::string(73, '\xC4') + "@19@\xB7@0F@\r\n";
  const std::string bottom = " @10@\xD4@19@" + std::string(73, '\xCD') + "\xBC@0F@\r\n";
  const std::string expected =
      "@07@@CLS@@0F@\r\n" + top +
      " @10@\xB3@1D@" + std::string(35, ' ') + "abc" + std::string(35, ' ') + "@19@\xBA@0F@\r\n" +
      " @10@\xB3@1C@" + std::string(35, ' ') + "ab" + std::string(36, ' ') + "@19@\xBA@0F@\r\n" +
      bottom +
      "\r\n"
      "\r\n"
      "               There Have Been 0 New Callers In The Last 7 Days\r\n"
      "\r\n" +
      top +
      " @10@\xB3@1A@       Greeter Ver 1.01 - @1D@By Quillmere Systems (555) 010-0100/0199"
      "       @19@\xBA@0F@\r\n" +
      bottom + "@PAUSE@\r\n";
  std::string written = dir.Display();
  EXPECT_EQ(written, expected);
  std::size_t lines = 0;
  for (std::size_t i = written.find("\r\n"); i != std::string::npos; i = written.find("\r\n", i + 2))
    ++lines;
  EXPECT_EQ(lines, 13u);
  EXPECT_EQ(written.size(), 674u + 2 + ClosingLine(0, 7).size());
}

TEST(DisplayFile, Titles) {
  struct Case {
    std::string Line2, Line9, Title1, Title2;
  } cases[] = {
      {"", "", Blank73, Blank73},
      {"  spaced title \t ", "\t centred \t", Centred("spaced title", 73), Centred("centred", 73)},
      {std::string(80, 'a'), "  " + std::string(80, 'b'), std::string(73, 'a'),
       std::string(73, 'b')},
      {std::string(300, 'c'), "x", std::string(73, 'c'), Centred("x", 73)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line2);
    RunDir dir;
    dir.Title1 = c.Line2;
    dir.Title2 = c.Line9;
    ASSERT_EQ(RunGreet(PreparedWithPat(dir).Path).ExitCode, 0);
    EXPECT_EQ(dir.Display(), DisplayFileFor(c.Title1, c.Title2, PatList));
  }
}

// QMDATA.DAT is read back as a text file, where a lone LF is an ordinary
// byte: a record holding one keeps it inside its line of the display file.
TEST(DisplayFile, ALineFeedInARecordStaysInItsLine) {
  RunDir dir;
  dir.WriteConfig();
  dir.WriteColours();
  dir.WriteUsers({"-", "Pat\\x0ASample|Lake\\x0A|Ny|||0"});
  ASSERT_EQ(RunGreet(dir.Path).ExitCode, 0);
  std::string list = PlainListLine("Pat\nSample", "LAKE\n, NY", "03/10/24") + "\r\n" +
                     ClosingLine(1, 7);
  EXPECT_EQ(dir.List(), list);
  EXPECT_EQ(dir.Display(), DefaultDisplayFileFor(list));
}

// An empty name writes the display file to standard output, and nothing else
// goes there: no screen dump follows it.
TEST(DisplayFile, EmptyNameWritesStandardOutput) {
  for (const char* name : {"", "  \t"}) {
    RunDir dir;
    dir.DisplayName = name;
    RunResult r = RunGreet(PreparedWithPat(dir).Path);
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Stdout, DefaultDisplayFileFor(PatList));
    EXPECT_FALSE(FileExists(dir / "NEWUSERS.BBS"));
    EXPECT_EQ(dir.List(), PatList);
  }
}

std::string ReportPlace(const std::string& out) {
  std::size_t at = out.find("Runtime error ");
  return at == std::string::npos ? "" : out.substr(at);
}

// A display file named after its own inputs would destroy them: the create
// step refuses it (5), before anything is truncated.
TEST(DisplayFile, NameOfAnInputIsRefused) {
  const char* names[] = {"QMDATA.DAT", "qmdata.dat", ".\\QMDATA.DAT", "BBS\\DATA\\ALLUSERS.DAT",
                         "bbs/data/../data/allusers.dat", "LINK.BBS", "HARD.BBS"};
  std::string directoryPlace;
  {
    RunDir dir;
    dir.DisplayName = "ADIR";
    MakeDirs(dir / "ADIR");
    RunResult r = RunGreet(PreparedWithPat(dir).Path);
    EXPECT_EQ(r.ExitCode, 5);
    directoryPlace = ReportPlace(r.Stdout);
  }
  for (const char* name : names) {
    SCOPED_TRACE(name);
    RunDir dir;
    dir.DisplayName = name;
    PreparedWithPat(dir);
    ASSERT_EQ(symlink("QMDATA.DAT", (dir / "LINK.BBS").c_str()), 0);
    ASSERT_EQ(link(dir.UsersPath().c_str(), (dir / "HARD.BBS").c_str()), 0);
    std::string users = ReadFile(dir.UsersPath());
    RunResult r = RunGreet(dir.Path);
    EXPECT_EQ(r.ExitCode, 5);
    EXPECT_EQ(dir.List(), PatList);
    EXPECT_EQ(ReadFile(dir.UsersPath()), users);
    // The same failing place as any create that the system refuses.
    EXPECT_EQ(ReportPlace(r.Stdout), directoryPlace);
    EXPECT_NE(r.Stdout.find("Writing "), std::string::npos) << r.Stdout;
  }
}

// `greet > QMDATA.DAT` with an empty name: the copy would read back what it
// appends and never end. It is refused as a name of QMDATA.DAT is; what
// reaches standard output then (the screen and the report line) is what the
// sysop sent into the file. ulimit bounds the file should the copy run away.
TEST(DisplayFile, StandardOutputOntoTheListIsRefused) {
  RunDir dir;
  dir.DisplayName = "";
  PreparedWithPat(dir);
  RunResult r = RunInDir(
      dir.Path, {"sh", "-c", "ulimit -f 1000 && exec \"$0\" > QMDATA.DAT", GREET_BINARY});
  EXPECT_EQ(r.ExitCode, 5);
  std::string list = dir.List();
  EXPECT_LT(list.size(), 4096u);
  EXPECT_EQ(list.find("@PAUSE@"), std::string::npos);
  EXPECT_EQ(ReportPlace(list).substr(0, 21), "Runtime error 005 at ") << list;
}

TEST(DisplayFile, CreateAndWriteFailures) {
  struct Case {
    const char* Name;
    int Code;
  } cases[] = {{"NODIR\\NEW.BBS", 3}, {"ADIR", 5}, {"/dev/full", 101}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    RunDir dir;
    dir.DisplayName = c.Name;
    MakeDirs(dir / "ADIR");
    RunResult r = RunGreet(PreparedWithPat(dir).Path);
    EXPECT_EQ(r.ExitCode, c.Code);
    char line[32];
    std::snprintf(line, sizeof line, "Runtime error %03d at ", c.Code);
    EXPECT_NE(r.Stdout.find(line), std::string::npos) << r.Stdout;
    EXPECT_EQ(dir.List(), PatList);
  }
}

// The whole name is bound, however long; the progress line shows what fits.
TEST(DisplayFile, LongName) {
  RunDir dir;
  std::string sub = "a-rather-long-directory-name-for-the-bbs-display-files/and-one-more-level";
  MakeDirs(dir / sub);
  dir.DisplayName = sub + "/NEWUSERS.BBS";
  ASSERT_GT(dir.DisplayName.size(), 79u);
  RunResult r = RunGreet(PreparedWithPat(dir).Path);
  ASSERT_EQ(r.ExitCode, 0);
  EXPECT_EQ(ReadFile(dir / (sub + "/NEWUSERS.BBS")), DefaultDisplayFileFor(PatList));
  std::string progress = "Writing " + UpperText(Text(dir.DisplayName)).Str();
  EXPECT_NE(r.Stdout.find(progress.substr(0, 54)), std::string::npos) << r.Stdout;
}

TEST(DisplayFile, ScreenShowsTheProgressLines) {
  RunDir dir;
  RunResult r = RunGreet(PreparedWithPat(dir).Path);
  ASSERT_EQ(r.ExitCode, 0);
  for (const char* text : {"Reading Configuration", "Reading Colors",
                           "Reading BBS\\DATA\\ALLUSERS.DAT", "Writing NEWUSERS.BBS"})
    EXPECT_NE(r.Stdout.find(text), std::string::npos) << text << "\n" << r.Stdout;
}

}  // namespace
