// The diagnostic line: which reason and outcome are kept, and the exact
// bytes that reach standard error, once.
#include "platform/base/diagnostic.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/temp_dir.h"

namespace {

// Standard error into a file for the life of the object, then back; Text()
// is everything written to it so far.
class StderrCapture {
 public:
  StderrCapture() {
    fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    int fd = open((dir_ / "stderr").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (saved_ >= 0 && fd >= 0) dup2(fd, STDERR_FILENO);
    if (fd >= 0) close(fd);
  }
  ~StderrCapture() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;
  bool Ready() const { return saved_ >= 0; }
  std::string Text() const {
    std::string text;
    int fd = open((dir_ / "stderr").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "<unreadable>";
    char buffer[512];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
    close(fd);
    return text;
  }

 private:
  TempDir dir_;
  int saved_ = -1;
};

// What one program end writes, from the state that the run left.
std::string WrittenAtTheEnd() {
  StderrCapture capture;
  if (!capture.Ready()) return "<no capture>";
  WriteDiagnostic();
  return capture.Text();
}

TEST(DiagnosticTest, TheLineItsOutcomeAndTheCodaInThatOrder) {
  struct Case {
    const char* Program;
    std::vector<std::string> Lines, Outcomes;
    const char* Coda;
    const char* Written;
  };
  const Case cases[] = {
      {"greet", {"GREET.CFG: No such file or directory"}, {}, "",
       "greet: GREET.CFG: No such file or directory\n"},
      {"greet-view", {"out.ans: Permission denied"}, {}, "", "greet-view: out.ans: Permission denied\n"},
      // The first cause is the one told; a later one is only its consequence.
      {"greet", {"QMDATA.DAT: Disk full", "BULLETIN.ANS: Bad file number"}, {}, "",
       "greet: QMDATA.DAT: Disk full\n"},
      // What was left behind: the last word on it counts.
      {"greet", {"NEWS.ANS: Disk full"}, {"the old file is kept", "NEWS.ANS is cut short"}, "",
       "greet: NEWS.ANS: Disk full; NEWS.ANS is cut short\n"},
      {"greet", {"NEWS.ANS: Disk full"}, {"the old file is kept"}, "ran as bbs",
       "greet: NEWS.ANS: Disk full; the old file is kept (ran as bbs)\n"},
      {"greet", {"NEWS.ANS: Disk full"}, {}, "ran as bbs", "greet: NEWS.ANS: Disk full (ran as bbs)\n"},
      // Nothing to tell: an outcome or a coda alone says nothing.
      {"greet", {}, {"the old file is kept"}, "ran as bbs", ""},
      {"greet", {}, {}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Written);
    ResetDiagnostic();
    Diagnostic.Program = c.Program;
    Diagnostic.Coda = c.Coda;
    for (const std::string& line : c.Lines) SetDiagnostic(line);
    for (const std::string& outcome : c.Outcomes) SetDiagnosticOutcome(outcome);
    EXPECT_EQ(WrittenAtTheEnd(), c.Written);
  }
}

// The end may be reached more than once (an exit handler's own end): the
// line is told once, with its outcome, and not again.
TEST(DiagnosticTest, WrittenOnce) {
  SetDiagnostic("NEWS.ANS: Disk full");
  SetDiagnosticOutcome("the old file is kept");
  StderrCapture capture;
  ASSERT_TRUE(capture.Ready());
  WriteDiagnostic();
  WriteDiagnostic();
  EXPECT_EQ(capture.Text(), "greet: NEWS.ANS: Disk full; the old file is kept\n");
  // What was told is spent: a later line is told alone.
  SetDiagnostic("later");
  WriteDiagnostic();
  EXPECT_EQ(capture.Text(), "greet: NEWS.ANS: Disk full; the old file is kept\ngreet: later\n");
}

// A program's start: a program named otherwise, a line and an outcome kept
// by the run before are all gone.
TEST(DiagnosticTest, TheResetIsAProgramsStart) {
  Diagnostic.Program = "greet-view";
  Diagnostic.Coda = "ran as bbs";
  SetDiagnostic("before");
  SetDiagnosticOutcome("left");
  ResetDiagnostic();
  EXPECT_EQ(WrittenAtTheEnd(), "");
  SetDiagnostic("after");
  EXPECT_EQ(WrittenAtTheEnd(), "greet: after\n");
}

}  // namespace
