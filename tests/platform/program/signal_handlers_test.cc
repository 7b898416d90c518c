// The signal handlers that InstallSignalHandlers puts in place: what a
// signal ignored at start keeps, and what a fatal signal does before its
// default action. Each case runs in a child process, which the signal may end.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/dos/replace_file.h"
#include "platform/program/program.h"
#include "tests/support/current_dir.h"
#include "tests/support/file_bytes.h"

namespace {

// Runs body in a child and gives how it ended (waitpid's status).
template <typename Body>
int InChild(Body body) {
  pid_t pid = fork();
  if (pid == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

#ifndef GREET_NO_FATAL_HANDLERS
// A fatal signal while a replacement is half written: the temporary file
// goes, the old file stays whole, and the signal still ends the process.
TEST(SignalHandlers, AFatalSignalRemovesTheTemporaryFileAndStillEnds) {
  ScratchDir dir;
  WriteFile("NEWUSERS.BBS", "yesterday's bulletin");
  for (int signal : {SIGUSR1, SIGSEGV, SIGABRT}) {
    SCOPED_TRACE(strsignal(signal));
    int status = InChild([signal] {
      InstallSignalHandlers();
      WholeFile file;
      if (DosCreateReplacing("NEWUSERS.BBS", nullptr, nullptr, 0, file)) _exit(3);
      if (write(file.Fd, "half", 4) != 4) _exit(4);
      raise(signal);
      _exit(5);  // not reached
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(ReadFile("NEWUSERS.BBS"), "yesterday's bulletin");
    EXPECT_EQ(DirectoryNames("."), std::vector<std::string>{"NEWUSERS.BBS"});
  }
}
#endif

// Ignored when greet starts (nohup, a background job): still ignored.
TEST(SignalHandlers, ASignalIgnoredAtStartStaysIgnored) {
  for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGUSR1}) {
    SCOPED_TRACE(strsignal(signal));
    int status = InChild([signal] {
      std::signal(signal, SIG_IGN);
      InstallSignalHandlers();
      struct sigaction now {};
      sigaction(signal, nullptr, &now);
      _exit(now.sa_handler == SIG_IGN ? 0 : 1);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

// Installing blocks the handled signals only while it sets them: a signal
// blocked before stays blocked, and none of the handled ones stays blocked.
TEST(SignalHandlers, TheSignalMaskIsTheOneFoundAtStart) {
  int status = InChild([] {
    std::signal(SIGHUP, SIG_IGN);  // found ignored: set, then put back
    sigset_t blocked, now;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR2);
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
    InstallSignalHandlers();
    sigprocmask(SIG_SETMASK, nullptr, &now);
    if (!sigismember(&now, SIGUSR2)) _exit(1);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGSEGV, SIGTSTP, SIGWINCH})
      if (sigismember(&now, signal)) _exit(2);
    _exit(0);
  });
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
