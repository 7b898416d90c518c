// The composition root: how a program starts on the platform and how it ends.
#include "platform/program/program.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/base/diagnostic.h"
#include "platform/base/file_trust.h"
#include "platform/base/full_write.h"
#include "platform/base/owner_identity.h"
#include "platform/base/path_walk.h"
#include "platform/base/runtime.h"
#include "platform/base/temporary_file.h"
#include "platform/base/signal_ends.h"
#include "platform/base/signal_notes.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/exclusive_file.h"
#include "platform/dos/standard_output.h"
#include "platform/host/terminal_view.h"
#include "platform/io/text_settling.h"

TextFile StandardInput;
TextFile StandardOutput;
ProgramState ProgramSetUp;

namespace {

void WriteReportLine(const std::string& line) {
  // Byte by byte, straight to the descriptor: nothing buffered may be lost or
  // reordered with what the terminal view wrote before it.
  for (char c : line) WriteFully(STDOUT_FILENO, &c, 1);
}

void BindStandardFiles() {
  StandardInput = TextFile{};
  StandardInput.Device = TextDevice::Console;
  StandardInput.Mode = TextMode::Input;
  StandardInput.Handle = STDIN_FILENO;
  StandardInput.Bound = true;
  StandardOutput = TextFile{};
  StandardOutput.Device = TextDevice::Console;
  StandardOutput.Mode = TextMode::Output;
  StandardOutput.Handle = STDOUT_FILENO;
  StandardOutput.Bound = true;
}

void CloseStandardFiles() {
  // A failure kept from before the end would make the closes do nothing.
  TakeFileResult();
  if (StandardInput.Mode != TextMode::Closed) CloseText(StandardInput);
  TakeFileResult();
  if (StandardOutput.Mode != TextMode::Closed) CloseText(StandardOutput);
  TakeFileResult();
}

}  // namespace

void ReserveStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // open gives the lowest free descriptor, which is this one.
    int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) close(opened);
    if (fd == STDOUT_FILENO) NoteOutputClosedAtStart();
  }
}

namespace {

enum class Action { End, Note, Ignore, Stop, Fatal };

struct SignalAction {
  int Signal;
  Action What;
};

// The terminations and the faults are the lists the viewer hands to the
// fatal-signal handler too (signal_ends.h); between them, the signals
// greet handles its own way.
constexpr SignalAction OwnWay[] = {
    {SIGCONT, Action::Note},   {SIGWINCH, Action::Note}, {SIGPIPE, Action::Ignore},
    {SIGXFSZ, Action::Ignore}, {SIGTSTP, Action::Stop},
};
constexpr std::size_t ActionCount =
    std::size(TerminationSignals) + std::size(OwnWay) + std::size(FaultSignals);

constexpr std::array<SignalAction, ActionCount> MakeActions() {
  std::array<SignalAction, ActionCount> all{};
  std::size_t n = 0;
  for (int s : TerminationSignals) all[n++] = {s, Action::End};
  for (const SignalAction& a : OwnWay) all[n++] = a;
  for (int s : FaultSignals) all[n++] = {s, Action::Fatal};
  return all;
}

constexpr std::array<SignalAction, ActionCount> Actions = MakeActions();
static_assert(Actions.size() <= HandledSignalCount);

#ifdef GREET_NO_FATAL_HANDLERS
constexpr bool FatalHandlers = false;
#else
constexpr bool FatalHandlers = true;
#endif

}  // namespace

void InstallSignalHandlers() {
  if (ProgramSetUp.SignalHandlersInstalled) return;
  ProgramSetUp.SignalHandlersInstalled = true;
  // One call per signal sets the action and returns the one found; a signal
  // found ignored gets that back. Blocked meanwhile, such a signal cannot
  // reach the handler, and putting SIG_IGN back drops it if it came.
  sigset_t handled, before;
  sigemptyset(&handled);
  for (const SignalAction& a : Actions)
    if (a.What != Action::Fatal || FatalHandlers) sigaddset(&handled, a.Signal);
  bool blocked = sigprocmask(SIG_BLOCK, &handled, &before) == 0;
  int i = 0;
  for (const SignalAction& a : Actions) {
    int slot = i++;
    if (a.What == Action::Fatal && !FatalHandlers) continue;
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    switch (a.What) {
      case Action::End:
        // Not restarted: a write to a pipe or a terminal that does not
        // drain returns, and is given up (full_write.h); every other call
        // that a signal interrupts is retried where it is made.
        action.sa_handler = NoteSignal;
        break;
      case Action::Note:
        action.sa_handler = NoteSignal;
        // Restarted system calls keep file operations whole; a pause is
        // woken anyway (ppoll is never restarted).
        action.sa_flags = SA_RESTART;
        break;
      case Action::Ignore: action.sa_handler = SIG_IGN; break;
      case Action::Stop:
        action.sa_handler = StopSignal;
        action.sa_flags = SA_RESTART;
        break;
      case Action::Fatal:
        action.sa_handler = FatalSignal;
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        break;
    }
    struct sigaction& found = ProgramSetUp.Previous[slot];
    if (sigaction(a.Signal, &action, &found) != 0) continue;
    if (found.sa_handler == SIG_IGN && action.sa_handler != SIG_IGN) {
      sigaction(a.Signal, &found, nullptr);
      continue;
    }
    ProgramSetUp.Replaced[slot] = action.sa_handler != SIG_IGN || found.sa_handler != SIG_IGN;
  }
  if (blocked) sigprocmask(SIG_SETMASK, &before, nullptr);
  // The end's ticks interrupt a write as the end signals do.
  struct sigaction tick {};
  sigemptyset(&tick.sa_mask);
  tick.sa_handler = EndTick;
  ProgramSetUp.TickReplaced = sigaction(EndTickSignal(), &tick, &ProgramSetUp.PreviousTick) == 0;
  if (ProgramSetUp.TickReplaced) PrepareEndTicks();
}

void UninstallSignalHandlers() {
  if (!ProgramSetUp.SignalHandlersInstalled) return;
  int i = 0;
  for (const SignalAction& a : Actions) {
    int slot = i++;
    if (ProgramSetUp.Replaced[slot]) sigaction(a.Signal, &ProgramSetUp.Previous[slot], nullptr);
    ProgramSetUp.Replaced[slot] = false;
  }
  if (ProgramSetUp.TickReplaced) {
    RemoveEndTicks();
    // Ignored first, which drops a tick still pending.
    struct sigaction ignore {};
    sigemptyset(&ignore.sa_mask);
    ignore.sa_handler = SIG_IGN;
    sigaction(EndTickSignal(), &ignore, nullptr);
    sigaction(EndTickSignal(), &ProgramSetUp.PreviousTick, nullptr);
    ProgramSetUp.TickReplaced = false;
  }
  ProgramSetUp.SignalHandlersInstalled = false;
}

RunIdentity TakeRunIdentity() {
  RunIdentity identity;
  FixRunDirectory();
  if (geteuid() != 0) return identity;
  if (RunDirectoryDescriptor() < 0 ||
      !WalkedDirectoryStatus(RunDirectoryDescriptor(), identity.Directory)) {
    identity.Outcome = {OwnerTaken::Failed, errno, "root"};
    identity.Unseen = true;
    return identity;
  }
  identity.Outcome = TakeRunDirectoryOwner(identity.Directory);
  return identity;
}

namespace {

ExitProcedure BeforeScreenEnd = nullptr;

void EndScreenInChain() {
  Runtime.ExitHandler = BeforeScreenEnd;
  EndTerminalView();
}

}  // namespace

void ChainScreenEnd() {
  BeforeScreenEnd = Runtime.ExitHandler;
  Runtime.ExitHandler = EndScreenInChain;
}

int RunProgram(void (*body)()) {
  ClearRunEnd();
  // Fixed for the run: every file is looked up from where it started, with
  // the account it started as.
  FixRunDirectory();
  FixRunAccount();

  RunEndStep([body] {
    InstallSignalHandlers();
    BindStandardFiles();
    body();
  });
  // What a file written in place would hold had the program stopped here
  // with 128-byte buffers: before anything else of the end is written.
  SettleTextFiles();
  RunExitChain();
  // A file not rewritten to its end keeps its old contents.
  RemoveArmedTemporary();
  ReleaseHeldLocks();
  RunEndStep(CloseStandardFiles);
  // Unless the exit chain ended it already (ChainScreenEnd).
  RunEndStep(EndTerminalView);
  if (Runtime.RunErrorRaised)
    WriteReportLine(RunErrorReportLine(Runtime.ExitCode, Runtime.RunErrorPlace));
  // Standard output keeps exactly the bytes it always had; why the run
  // ended so is told on standard error, last.
  WriteDiagnostic();
  ReleaseRunDirectory();
  ReleaseRunAccount();
  return Runtime.ExitCode;
}

void LeaveSignalHandlers() { ProgramSetUp.SignalHandlersInstalled = true; }

void ResetProgram() {
  StandardInput = TextFile{};
  StandardOutput = TextFile{};
  UninstallSignalHandlers();
  ProgramSetUp = ProgramState{};
}
