// The ends of stop and fatal signals. Everything the handlers touch is
// prepared beforehand in Ends; they call only write, lseek, ftruncate,
// tcgetpgrp, getpgrp, tcsetattr, unlinkat, sigaction, sigprocmask and raise,
// and read what was set up before (the program's name, the signals' names).
#include "platform/base/signal_ends.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/base/diagnostic.h"
#include "platform/base/full_write.h"

SignalEnds Ends;

void ArmTerminalRestore(int fd, std::string_view sequence, const termios* modes) {
  Ends.TerminalArmed = 0;
  Ends.TerminalFd = fd;
  Ends.SequenceLength = sequence.size() < sizeof Ends.Sequence ? sequence.size() : sizeof Ends.Sequence;
  std::memcpy(Ends.Sequence, sequence.data(), Ends.SequenceLength);
  Ends.HasModes = modes != nullptr;
  if (modes) Ends.Modes = *modes;
  Ends.TerminalArmed = 1;
}

void DisarmTerminalRestore() { Ends.TerminalArmed = 0; }

void ArmFileRemoval(int directory, std::string_view name, bool besideOld) {
  Ends.FileArmed = 0;
  if (name.size() >= sizeof Ends.FileName) return;
  Ends.FileDirectory = directory;
  Ends.FileBesideOld = besideOld;
  std::memcpy(Ends.FileName, name.data(), name.size());
  Ends.FileName[name.size()] = '\0';
  Ends.FileArmed = 1;
}

void DisarmFileRemoval() { Ends.FileArmed = 0; }

void ArmPendingWrite(int slot, int fd, const unsigned char* bytes, bool cutAfter) {
  PendingWrite& p = Ends.Pending[slot];
  p.Armed = 0;
  p.Fd = fd;
  p.Bytes = bytes;
  p.Length = 0;
  p.CutAfter = cutAfter;
  p.Armed = 1;
}

void CutHere(int fd) {
  off_t end = lseek(fd, 0, SEEK_CUR);
  // At a fatal signal a cut that fails cannot be helped: the run ends anyway.
  if (end >= 0 && ftruncate(fd, end) != 0) return;
}

void DisarmPendingWrite(int slot) { Ends.Pending[slot].Armed = 0; }

void RestoreTerminalNow() {
  if (!Ends.TerminalArmed) return;
  WriteFully(Ends.TerminalFd, Ends.Sequence, Ends.SequenceLength);
  // A process in the background that sets the modes is stopped by SIGTTOU:
  // the modes are only ever set from the foreground.
  if (Ends.HasModes && tcgetpgrp(Ends.TerminalFd) == getpgrp())
    tcsetattr(Ends.TerminalFd, TCSANOW, &Ends.Modes);
}

void StopSignal(int signal) {
  int savedErrno = errno;
  RestoreTerminalNow();
  struct sigaction stop {}, handler {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(signal, &stop, &handler);
  sigset_t only, previous;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, &previous);
  raise(signal);  // the process stops here until it is continued
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  sigaction(signal, &handler, nullptr);
  errno = savedErrno;
}

namespace {

void Put(char* line, std::size_t& n, std::size_t room, const char* text) {
  while (*text && n < room) line[n++] = *text++;
}

// The program cannot reach its own end, where the diagnostic line is
// written: a fatal signal leaves its line here, made of fixed parts only.
void TellFatalSignal(int signal, bool removed, bool oldKept) {
  if (signal == SIGINT) return;  // Ctrl-C: the person who pressed it knows
  char line[256];
  std::size_t n = 0;
  char number[4] = {char('0' + signal / 10 % 10), char('0' + signal % 10), 0, 0};
  const char* name = sigabbrev_np(signal);
  // A fault of the program's own, as against a signal sent to it.
  bool fault = signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL ||
               signal == SIGABRT || signal == SIGTRAP || signal == SIGSYS;
  Put(line, n, sizeof line, Diagnostic.Program.c_str());
  Put(line, n, sizeof line, fault ? ": internal error: stopped by signal " : ": stopped by signal ");
  Put(line, n, sizeof line, signal < 10 ? number + 1 : number);
  if (name) {
    Put(line, n, sizeof line, " (SIG");
    Put(line, n, sizeof line, name);
    Put(line, n, sizeof line, ")");
  }
  if (fault) Put(line, n, sizeof line, "; please report it");
  if (removed) Put(line, n, sizeof line, "; the unfinished new file was removed");
  if (removed && oldKept) Put(line, n, sizeof line, ", the old one kept");
  Put(line, n, sizeof line, "\n");
  WriteFully(STDERR_FILENO, line, n);
}

}  // namespace

void FatalSignal(int signal) {
  RestoreTerminalNow();
  for (PendingWrite& p : Ends.Pending) {
    if (!p.Armed) continue;
    p.Armed = 0;
    WriteFully(p.Fd, p.Bytes, std::size_t(p.Length));
    if (p.CutAfter) CutHere(p.Fd);
  }
  bool removed = Ends.FileArmed && unlinkat(Ends.FileDirectory, Ends.FileName, 0) == 0;
  TellFatalSignal(signal, removed, Ends.FileBesideOld);
  // Installed with SA_RESETHAND and SA_NODEFER: the default action is back
  // and the signal is not blocked, so this ends the process as it would have.
  raise(signal);
}

HeldSignals HoldEndingSignals() {
  sigset_t ending;
  sigemptyset(&ending);
  for (int s : TerminationSignals) sigaddset(&ending, s);
  for (int s : AsynchronousFatalSignals) sigaddset(&ending, s);
  HeldSignals held;
  held.Held = sigprocmask(SIG_BLOCK, &ending, &held.Previous) == 0;
  return held;
}

void ReleaseEndingSignals(const HeldSignals& held) {
  // A signal that came meanwhile is delivered here, with the file armed.
  if (held.Held) sigprocmask(SIG_SETMASK, &held.Previous, nullptr);
}

void ResetSignalEnds() { Ends = SignalEnds{}; }
