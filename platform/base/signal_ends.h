// What a stop or fatal signal does before its default action, from inside
// the handler and with async-signal-safe calls only: the terminal is put
// back (with what the terminal view handed down at its start), the bytes
// that a file written in place owes the disk are written (with the buffer
// that the text files handed down), and an unfinished replacement of a file
// is removed (by its directory's descriptor and its name, handed down by
// the replacement). Higher
// layers arm and disarm; nothing here calls up.
#pragma once

#include <termios.h>

#include <csignal>
#include <cstddef>
#include <string_view>

// Bytes owed to a file that is written in place: the front Length bytes of
// a text file's large buffer, which a 128-byte buffer would have written by
// now. The owner stores Length only after the bytes are in the buffer, and
// disarms while it writes the buffer itself.
struct PendingWrite {
  volatile std::sig_atomic_t Armed = 0;
  int Fd = -1;
  const unsigned char* Bytes = nullptr;
  volatile std::sig_atomic_t Length = 0;
  // After the bytes, the file is cut where they end (it was not truncated
  // when opened, and the old bytes beyond must go).
  volatile std::sig_atomic_t CutAfter = 0;
};

inline constexpr int PendingWriteSlots = 4;

struct SignalEnds {
  // The terminal: where to write, what to write, and the modes to set again
  // (when HasModes); Armed while the terminal view runs.
  volatile std::sig_atomic_t TerminalArmed = 0;
  int TerminalFd = -1;
  char Sequence[32] = {};
  std::size_t SequenceLength = 0;
  bool HasModes = false;
  termios Modes{};
  PendingWrite Pending[PendingWriteSlots];
  // The temporary file of a replacement under way: its name in the
  // directory's descriptor, never a path that the handler would resolve.
  volatile std::sig_atomic_t FileArmed = 0;
  bool FileBesideOld = false;  // an old file that it was to replace stays
  int FileDirectory = -1;
  char FileName[64] = {};
};

extern SignalEnds Ends;

// Nothing armed, nothing owed: the state of a program's start.
void ResetSignalEnds();

// Hands down how the terminal is put back: the bytes to write to fd and,
// when modes is not null, the modes to set (only ever from the foreground).
void ArmTerminalRestore(int fd, std::string_view sequence, const termios* modes);
void DisarmTerminalRestore();
// Hands down a temporary file to remove if the program dies before it is
// renamed: a name in the directory's descriptor (kept open by the caller
// while armed), and whether it stands beside an old file that it was to
// replace (which the end's line then says is kept); a name too long to
// keep is not armed.
void ArmFileRemoval(int directory, std::string_view name, bool besideOld);
void DisarmFileRemoval();

// Hands down the buffer of a file written in place (slot 0 to 3), owing nothing yet.
void ArmPendingWrite(int slot, int fd, const unsigned char* bytes, bool cutAfter = false);
// Cuts fd at its position (async-signal-safe).
void CutHere(int fd);
void DisarmPendingWrite(int slot);
inline void SetPendingLength(int slot, int length) { Ends.Pending[slot].Length = length; }

// Puts the terminal back as armed (async-signal-safe).
void RestoreTerminalNow();

// The handler for SIGTSTP: the terminal put back, then the process stops;
// when it is continued, the handler is in place again.
void StopSignal(int signal);
// The handler for the fatal signals: the terminal put back, the bytes owed
// written, the temporary file removed, then the signal's default action.
void FatalSignal(int signal);

// The signals whose default action ends the process and that a program
// may catch: the terminations a person or a service manager sends, then
// the faults, limits and alarms. A program that has no end of its own to
// run hands them all to FatalSignal.
inline constexpr int TerminationSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
inline constexpr int FaultSignals[] = {SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,    SIGABRT,
                                       SIGTRAP, SIGSYS,  SIGXCPU, SIGUSR1,   SIGUSR2,
                                       SIGALRM, SIGVTALRM, SIGPROF};
// Of those, the ones that come from outside (kill, a timer, a limit) rather
// than from a fault of the program's own, which cannot be held off.
inline constexpr int AsynchronousFatalSignals[] = {SIGXCPU, SIGUSR1,   SIGUSR2,
                                                   SIGALRM, SIGVTALRM, SIGPROF};

// The terminations and the asynchronous fatal signals held off for the few
// calls in which a file is made and armed for removal (or a name that must
// not be left is removed), so that a signal at any point of them finds the
// file armed; none of those calls may wait. Held then released in pairs.
struct HeldSignals {
  sigset_t Previous;
  bool Held = false;
};
HeldSignals HoldEndingSignals();
void ReleaseEndingSignals(const HeldSignals& held);
