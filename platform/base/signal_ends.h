// What a stop or fatal signal does before its default action, from inside
// the handler and with async-signal-safe calls only: the terminal is put
// back (with what the terminal view handed down at its start), and an
// unfinished replacement of a file is removed (with the path that the file
// services handed down). Higher layers arm and disarm; nothing here calls up.
#pragma once

#include <termios.h>

#include <csignal>
#include <cstddef>
#include <string_view>

struct SignalEnds {
  // The terminal: where to write, what to write, and the modes to set again
  // (when HasModes); Armed while the terminal view runs.
  volatile std::sig_atomic_t TerminalArmed = 0;
  int TerminalFd = -1;
  char Sequence[32] = {};
  std::size_t SequenceLength = 0;
  bool HasModes = false;
  termios Modes{};
  // The temporary file of a replacement under way.
  volatile std::sig_atomic_t FileArmed = 0;
  char FilePath[4096] = {};
};

extern SignalEnds Ends;

// Hands down how the terminal is put back: the bytes to write to fd and,
// when modes is not null, the modes to set (only ever from the foreground).
void ArmTerminalRestore(int fd, std::string_view sequence, const termios* modes);
void DisarmTerminalRestore();
// Hands down a temporary file to remove if the program dies before it is
// renamed; a path too long to keep is not armed.
void ArmFileRemoval(std::string_view path);
void DisarmFileRemoval();

// Puts the terminal back as armed (async-signal-safe).
void RestoreTerminalNow();

// The handler for SIGTSTP: the terminal put back, then the process stops;
// when it is continued, the handler is in place again.
void StopSignal(int signal);
// The handler for the fatal signals: the terminal put back and the
// temporary file removed, then the signal's default action.
void FatalSignal(int signal);
