// The real greet-view reading its input in 64 KiB blocks: a code or
// directive that a block's end cuts in two does what it does anywhere else,
// and a pipe's 0x1A ends the input at once, however long the pipe stays
// open.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/child_env.h"
#include "tests/support/file_bytes.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "tests/view/view_run.h"

namespace {

// The reader's block.
constexpr std::size_t Block = 65536;

std::string Render(const std::vector<std::string>& args) {
  RunResult r = RunView(args);
  EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
  return r.Stdout;
}

}  // namespace

// Pages up to shift bytes before the first block's end, then the code and a
// last line: the forms show what the same last page shows in a file of its
// own, for every place where the block's end can cut the code.
TEST(InputBlocks, ACodeCutByTheBlocksEnd) {
  TempDir dir;
  // The same name in both, for the web page's title.
  MakeDirs(dir / "long");
  MakeDirs(dir / "short");
  const std::string codes[] = {"@CLS@", "@cls@", "@1F@@CLS@", "@1e@", "@PAUSE@", "@@1E@", "@CL@", "@1\x1A"};
  std::string pages;
  while (pages.size() < Block) pages += "@CLS@@0A@page\r\n";
  for (const std::string& code : codes) {
    for (std::size_t shift = 0; shift <= code.size(); ++shift) {
      SCOPED_TRACE(testing::PrintToString(code) + " " + std::to_string(shift) + " bytes before the end");
      // A page of its own, in the attribute that a file starts with, from
      // the last @CLS@ before the block's end on.
      std::string before = pages.substr(0, pages.rfind("@CLS@", Block - shift - 40));
      std::string last = "@07@@CLS@" + std::string(Block - shift - before.size() - 9, 'y');
      std::string after = "@0B@tail\r\n";
      WriteFile(dir / "long/page.bbs", before + last + code + after);
      WriteFile(dir / "short/page.bbs", last + code + after);
      for (const char* form : {"--ice", "--html"})
        EXPECT_EQ(Render({form, dir / "long/page.bbs"}), Render({form, dir / "short/page.bbs"})) << form;
    }
  }
}

// A writer that keeps the pipe open after the 0x1A: the page is shown at
// once. A viewer that waited for the pipe's end would not answer within the
// bound, and then the pipe is closed.
TEST(InputBlocks, AnEndOfFileByteEndsAPipeLeftOpen) {
  int input[2], output[2];
  ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
  std::string bytes = "@0E@shown\r\n\x1A" "never shown\r\n";
  ASSERT_EQ(write(input[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
  ChildProcess child;
  Command c;
  c.Args = {GREET_VIEW_BINARY, "--text", "-"};
  c.Env = EnvironmentWith({"LC_ALL=C.UTF-8", "ASAN_OPTIONS=" + ChildAsanOptions()});
  c.InputFd = input[0];
  c.StdoutFd = output[1];
  StartProcess(child, c);
  close(input[0]);
  close(output[1]);
  std::string shown;
  bool ended = false;
  pollfd ready{output[0], POLLIN, 0};
  while (!ended && poll(&ready, 1, 10000) == 1) {
    char buffer[256];
    ssize_t got = read(output[0], buffer, sizeof buffer);
    if (got <= 0) ended = true;
    else shown.append(buffer, std::size_t(got));
  }
  close(input[1]);
  close(output[0]);
  RunResult r = FinishProcess(child);
  EXPECT_TRUE(ended) << "still reading after the 0x1A";
  EXPECT_EQ(shown, "shown\n");
  EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
}
