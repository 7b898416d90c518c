// A body run in a child process, its answer handed back as text: for the
// base tests whose rules depend on the account that runs them (a child as
// nobody when the tests run as root) or whose set-up the test process must
// not keep (a lowered limit).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include "tests/support/unprivileged.h"

// The body's text, or "<child failed>" when the child could not be made,
// could not become nobody (asUnprivileged) or ended otherwise.
inline std::string ChildAnswer(const std::function<std::string()>& body, bool asUnprivileged) {
  int ends[2];
  if (pipe(ends) != 0) return "<child failed>";
  pid_t pid = fork();
  if (pid < 0) {
    close(ends[0]);
    close(ends[1]);
    return "<child failed>";
  }
  if (pid == 0) {
    close(ends[0]);
    if (asUnprivileged && !BecomeUnprivileged()) _exit(1);
    std::string text = body();
    for (std::size_t at = 0; at < text.size();) {
      ssize_t n = write(ends[1], text.data() + at, text.size() - at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) _exit(1);
      at += std::size_t(n);
    }
    _exit(0);
  }
  close(ends[1]);
  std::string text;
  char buffer[512];
  for (;;) {
    ssize_t n = read(ends[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, std::size_t(n));
  }
  close(ends[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return "<child failed>";
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "<child failed>";
  return text;
}

// The body run as nobody when the tests run as root (unprivileged.h).
inline std::string AnswerAsNobody(const std::function<std::string()>& body) {
  return ChildAnswer(body, true);
}
