// The terminal view: what a person sees of the emulated screen. On a terminal
// the cells that changed are drawn at once in their colours; off a terminal
// nothing is drawn while the program runs and the screen is written out as
// UTF-8 text when it ends.
#pragma once

#include <cstddef>
#include <string>

enum class ViewKind { None, Terminal, Dump };

extern ViewKind TerminalViewKind;

// Chooses the view from file descriptor 1 and sets up the adapter for it
// (a terminal: VGA, mode 3 or 1, the terminal's size; otherwise VGA mode 3,
// 80 x 25), clears the terminal and turns its echo off where that is ours to do.
void StartTerminalView();
// The same on any descriptor (tests give a pseudo-terminal or a pipe).
void StartTerminalViewOn(int fd);

// While above zero, refreshes wait (a text written as a whole draws once).
extern int TerminalViewHold;

// Draws the cells, colours and cursor that changed since the last refresh.
void RefreshTerminalView();

// At every end, before the report line: on a terminal, the last refresh, the
// cursor visible, colours reset, autowrap and echo restored; off a terminal,
// the screen dump (unless standard output carried file bytes).
void EndTerminalView();

// Bytes that the program writes to standard output as a file (the display
// file with an empty name): on a terminal through BIOS teletype output, off
// a terminal to file descriptor 1 as they are (also with no view, as in
// in-process tests). Returns a DOS error code.
int WriteStandardOutput(const void* bytes, std::size_t count);

// The screen as text: rows 1 to the last row with a visible character,
// CP437 converted to UTF-8, trailing blanks removed, each row ending in LF.
std::string ScreenDumpText();
