// A terminal as the terminal view's output leaves it, for the view's fuzz
// target. It takes only the sequences the view means to send: autowrap off
// and on, colours reset, home, clear, explicit colours (ESC[0;fg;bg(;5)m),
// moves, cursor shown and hidden, and glyphs (UTF-8 or printable ASCII, as
// the locale asks). Anything else fails the run: another byte or sequence, a
// move outside the terminal, a glyph drawn where the cursor is not known or
// while autowrap is not off. Without autowrap a glyph in the last column
// leaves the cursor there, so a second one overwrites it, as on a terminal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct TerminalScreen {
  struct Cell {
    char Glyph[4] = {};
    int Length = 0;      // of the glyph's bytes; 0: nothing drawn there since the last clear
    int Attribute = -1;  // the PC attribute its colours stand for; -1 the terminal's own
    std::string_view View() const { return std::string_view(Glyph, std::size_t(Length)); }
  };

  int Columns = 0, Rows = 0;
  bool Utf8 = false;
  std::vector<Cell> Cells;
  // -1 while not known: before the first sequence that sets it.
  int CursorColumn = -1, CursorRow = -1;
  int CursorVisible = -1;
  int Autowrap = -1;
  int Attribute = -1;  // colours in force; -1 the terminal's own (after a reset, or not yet set)

  void Start(int columns, int rows, bool utf8);
  void Feed(std::string_view bytes);
  const Cell& At(int column, int row) const { return Cells[std::size_t(row) * Columns + column]; }
};
