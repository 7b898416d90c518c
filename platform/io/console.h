// The PC text console: a window on page 0 of the screen with a cursor and a
// text attribute. Coordinates are 1-based; the window's corners are screen
// columns and rows, the cursor's column and row are relative to the window.
#pragma once

#include <cstdint>
#include <string_view>

struct ConsoleState {
  // The text attribute used by writes and clearing.
  std::uint8_t TextAttribute = 0x07;
  // Writes go straight into video memory when on, through the BIOS otherwise.
  bool DirectVideo = true;
  // Wait for retrace before touching video memory (CGA snow).
  bool RetraceWait = false;
  // The window's corners, 0-based screen columns and rows, inclusive.
  int WindowLeft = 0, WindowTop = 0, WindowRight = 79, WindowBottom = 24;
};

extern ConsoleState Console;

// The console of a program's start, before ConsoleStartup.
void ResetConsole();

// Examines the video mode (modes 0-3 and 7 kept, any other set to mode 3),
// takes the text attribute from the cell under the cursor with blink cleared,
// sets direct video on and the retrace wait for a colour mode on an adapter
// that is neither EGA nor VGA, and makes the whole screen the window.
void ConsoleStartup();

// 0-15 set the foreground and clear blink; 16 and more set blink and use the
// low four bits. The background stays.
void SetTextColour(std::uint8_t colour);
// 0-7 (the low three bits); foreground and blink stay.
void SetTextBackground(std::uint8_t colour);
// The whole attribute, as it is.
void SetTextAttribute(std::uint8_t attribute);

// Sets the window (screen corners, inclusive) and puts the cursor at its
// top-left cell; an impossible rectangle is ignored.
void SetConsoleWindow(int x1, int y1, int x2, int y2);
void GetConsoleWindow(int& x1, int& y1, int& x2, int& y2);
// Clears the window with the text attribute; the cursor goes to its top-left cell.
void ClearConsoleWindow();
// Moves the cursor to a column and row of the window; a position outside it is ignored.
void MoveCursor(int column, int row);
int CursorColumn();
int CursorRow();

// Writes text at the cursor with the text attribute: CR to column 1, LF to the
// next row, every other byte a glyph; the last column wraps at once and the
// bottom row scrolls the window. Checks for a break after the write.
void ConsoleWrite(std::string_view text);
// CR LF.
void ConsoleLineEnd();
// Shows what was written (whoever watches the screen draws what changed).
void FlushConsole();

// After a console write, and when a pause ends or is cut short: a noted
// SIGTERM or SIGHUP ends with 128 + its number; a noted Ctrl-Break writes
// "^C" and a line end at the cursor and ends with 255, without a report line.
void CheckBreak();
