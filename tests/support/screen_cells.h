// Reading and writing cells of the emulated screen in tests. Columns and rows
// are 1-based screen positions of page 0 unless a name says otherwise.
#pragma once

#include <cstdint>
#include <string>

struct Cell {
  std::uint8_t Char = 0;
  std::uint8_t Attr = 0;
  bool operator==(const Cell&) const = default;
};

std::uint8_t CharAt(int column, int row);
std::uint8_t AttrAt(int column, int row);
// The cell, or a zero cell outside the screen.
Cell CellAt(int column, int row);
// The characters of columns from to to of a row.
std::string RowText(int row, int from, int to);
// The characters of a whole row, trailing blanks removed.
std::string RowText(int row);

// A cell of any page, 0-based as the BIOS counts.
std::uint8_t PageCharAt(std::uint8_t page, int column, int row);
std::uint8_t PageAttrAt(std::uint8_t page, int column, int row);
// Writes a cell of the active page, 0-based, straight into video memory.
void PutCell(int column, int row, std::uint8_t character, std::uint8_t attribute);
// Writes characters from a 0-based cell of the active page on, attributes kept.
void PutText(int column, int row, const std::string& text);

// Every cell of every page, to compare the whole screen before and after.
std::string ScreenBytes();
// The cell at a column and row of page 0 in a ScreenBytes snapshot.
Cell SnapshotCell(const std::string& screen, int column, int row);
// Fills page 0 with distinct characters and attributes.
void FillPattern();
