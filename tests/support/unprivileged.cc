/*
 * Runs code in forked children that trade root for nobody, so that the test process keeps its own
 * identity. WhyNoUnprivilegedChild tries the change in a child that does nothing else, while
 * RunUnprivileged makes it and then runs the body.
 */
#include "tests/support/unprivileged.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

bool BecomeUnprivileged() {
  if (geteuid() != 0) return true;
  // Groups first: once the user is nobody it may no longer change them.
  return setgroups(0, nullptr) == 0 && setgid(NobodyId) == 0 && setuid(NobodyId) == 0 &&
         geteuid() == NobodyId;
}

int RunUnprivileged(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (!BecomeUnprivileged()) _exit(255);
    // _exit skips the exit handlers and stdio buffers copied from the parent, which would
    // otherwise run or be flushed twice.
    _exit(body() & 0xFF);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string WhyNoUnprivilegedChild() {
  if (geteuid() != 0) return "";
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return std::string("pipe: ") + std::strerror(errno);
  pid_t pid = fork();
  if (pid < 0) return std::string("fork: ") + std::strerror(errno);
  if (pid == 0) {
    close(pipeEnds[0]);
    // errno belongs to the child, so it travels through the pipe; 0 means the change worked.
    int err = BecomeUnprivileged() ? 0 : errno;
    ssize_t ignored = write(pipeEnds[1], &err, sizeof err);
    (void)ignored;
    _exit(0);
  }
  // While the parent held its own write end open, read would wait forever for a child that died
  // without writing.
  close(pipeEnds[1]);
  int err = -1;
  ssize_t got = read(pipeEnds[0], &err, sizeof err);
  close(pipeEnds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (got != sizeof err) return "the test's child ended before it could become nobody";
  if (err == 0) return "";
  return std::string("running as root, and the user nobody (65534) cannot be taken here: ") +
         std::strerror(err);
}
