// Reading what a terminal shows: its rows as lines, and the cells of a
// capture-pane -e with their colours.
#pragma once

#include <string>
#include <vector>

// The lines of a text, without their line ends.
std::vector<std::string> SplitLines(const std::string& text);

// One cell of a captured pane: its text and SGR colours (-1 for the
// terminal's default). A 24-bit colour is 38 or 48 with its 0xRRGGBB.
struct PaneCell {
  std::string Glyph;
  int Foreground = -1;
  int Background = -1;
  bool Blink = false;
  int ForegroundRgb = -1;
  int BackgroundRgb = -1;
};
// Parses capture-pane -e output into rows of cells.
std::vector<std::vector<PaneCell>> ParsePane(const std::string& escaped);
