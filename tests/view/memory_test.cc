// greet-view holds only the page since the last "@CLS@": its peak memory on
// a 10 MB file is that page and a few megabytes, never the file. A page
// larger than the memory it may take is a line and exit 1, never an abort.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "tests/view/view_run.h"

#if defined(__SANITIZE_ADDRESS__)
#define GREET_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GREET_ASAN 1
#endif
#endif

namespace {

// The peak resident memory of one run of greet-view, in bytes; -1 when it
// did not end with 0.
long PeakBytes(std::vector<std::string> args) {
  args.insert(args.begin(), GREET_VIEW_BINARY);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return usage.ru_maxrss * 1024L;
}

constexpr long MB = 1024 * 1024;

}  // namespace

TEST(Memory, OnlyTheLastPageIsHeld) {
#ifdef GREET_ASAN
  GTEST_SKIP() << "the sanitizer's own memory would hide the viewer's";
#endif
  TempDir dir;
  std::string bulletin = DataFile("bulletin.bbs");
  std::string pages, page;
  std::string withoutCls = bulletin;
  withoutCls.erase(withoutCls.find("@CLS@"), 5);
  while (pages.size() < 10 * MB) {
    pages += bulletin;
    page += withoutCls;
  }
  WriteFile(dir / "pages.bbs", pages);
  WriteFile(dir / "page.bbs", page);
  // One page of 17 rows a bulletin (its @PAUSE@ line included), 160 bytes a row.
  long pageBytes = long(page.size() / bulletin.size()) * 17 * 160;
  for (const char* form : {"--text", "--html", "--ice"}) {
    SCOPED_TRACE(form);
    long small = PeakBytes({form, DataPath("bulletin.bbs")});
    long many = PeakBytes({form, dir / "pages.bbs"});
    long one = PeakBytes({form, dir / "page.bbs"});
    ASSERT_GT(small, 0);
    ASSERT_GT(many, 0);
    ASSERT_GT(one, 0);
    // Many pages: the last, as small as the bulletin alone.
    EXPECT_LT(many, small + 1 * MB) << many << " vs " << small;
    // One long page: the page and at most 6 MB.
    EXPECT_LT(one, pageBytes + 6 * MB) << one << " for a page of " << pageBytes;
  }
}

// Out of memory (an address-space limit smaller than one long page): exit 1
// with one line, the old output kept and nothing left beside it.
TEST(Memory, OutOfMemoryIsALineAndExit1) {
#ifdef GREET_ASAN
  GTEST_SKIP() << "the sanitizer reserves more address space than any limit would leave";
#endif
  TempDir dir;
  std::string row = "@1E@a row of the long page\r\n";
  std::string page;
  page.reserve(row.size() * 1000000);
  for (int i = 0; i < 1000000; ++i) page += row;
  WriteFile(dir / "long.bbs", page);
  WriteFile(dir / "page.txt", "the old page");
  Command c;
  c.Args = {"sh", "-c", "ulimit -v 60000 && exec \"$0\" --text -o \"$1\" \"$2\"", GREET_VIEW_BINARY,
            dir / "page.txt", dir / "long.bbs"};
  RunResult r = RunProcess(c);
  EXPECT_EQ(r.ExitCode, 1) << r.Status;
  EXPECT_EQ(r.Stderr, "greet-view: out of memory\n");
  EXPECT_EQ(ReadFile(dir / "page.txt"), "the old page");
  EXPECT_EQ(DirectoryNames(dir.Path), (std::vector<std::string>{"long.bbs", "page.txt"}));
}
