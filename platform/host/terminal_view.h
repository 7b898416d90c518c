// The terminal view: what a person sees of the emulated screen. On a terminal
// the cells that changed are drawn at once in their colours; off a terminal,
// or on one whose TERM is unset, empty or "dumb", nothing is drawn while the
// program runs and the screen picture is written out as UTF-8 text when it
// ends.
#pragma once

#include <termios.h>

#include <cstdint>
#include <vector>

enum class ViewKind { None, Terminal, Dump };

struct TerminalView {
  ViewKind Kind = ViewKind::None;
  int Fd = 1;
  // Standard output carried the display file's bytes: no picture at the end.
  bool StandardOutputCarriedFile = false;
  // The errno of the picture's write that failed at the end; 0 when it was
  // written (or none was due).
  int PictureError = 0;
  bool UseUtf8 = false;
  // Echo was turned off, and these are the modes to put back (known when
  // ModesKnown).
  bool EchoChanged = false;
  bool ModesKnown = false;
  termios SavedModes{};
  // The view has drawn on the terminal: false while a job started in the
  // background waits for the foreground.
  bool Drawing = false;
  int Columns = 80, Rows = 25;  // the terminal's size
  // What the terminal shows: the cells drawn (character, attribute), the
  // attribute of the last colours sent, and where its cursor stands and
  // whether it shows (-1: not known).
  std::vector<std::uint8_t> Shadow;
  int ShadowColumns = 0, ShadowRows = 0;
  bool ShadowValid = false;
  int SentAttribute = -1;
  int CursorColumn = -1, CursorRow = -1;
  int CursorVisible = -1;
};

extern TerminalView Terminal;

// No view chosen yet: the state of a program's start.
void ResetTerminalView();

// Chooses the view from file descriptor 1 and TERM and sets up the adapter for it
// (a terminal: VGA, mode 3 or 1, the terminal's size; otherwise VGA mode 3,
// 80 x 25), clears the terminal and turns its echo off where that is ours to
// do; a job in the background does neither, and draws nothing, until it is
// brought to the foreground. On a terminal the view is the adapter's change
// hook from now on.
void StartTerminalView();
// The same on any descriptor (tests give a pseudo-terminal or a pipe).
void StartTerminalViewOn(int fd);

// Draws the cells, colours and cursor that changed since the last refresh.
void RefreshTerminalView();

// At every end, before the report line: on a terminal, the last refresh, the
// cursor visible, colours reset, autowrap and echo restored, and the change
// hook cleared; off a terminal, the screen picture (unless standard output
// carried file bytes), its write's failure kept in PictureError.
void EndTerminalView();
