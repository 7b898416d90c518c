// The page that a caller's ANSI terminal shows for a display file: 80
// columns that grow downward without limit, built from the file's CP437
// bytes as they arrive, its "@XX@" colour codes, "@CLS@" and "@PAUSE@"
// applied. Only the page since the last "@CLS@" is kept.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/sgr_colours.h"

inline constexpr int PageColumns = 80;
// A row is PageColumns cells of two bytes: the glyph, then its attribute.
inline constexpr std::size_t PageRowBytes = PageColumns * 2;
inline constexpr std::size_t PageRowsPerBlock = 32;

struct Page {
  // The rows, PageRowsPerBlock to a block. A block that no glyph was
  // written in is never allocated: its rows are blank.
  std::vector<std::unique_ptr<std::uint8_t[]>> Blocks;
  // The rows up to the last one that holds a written cell.
  std::size_t Rows = 0;
  // Unwritten cells: a space in the attribute current at the last "@CLS@".
  std::uint8_t BlankAttribute = 0x07;
  std::array<std::uint8_t, PageRowBytes> BlankRow{};
  std::uint8_t Attribute = 0x07;
  // The cursor, 0-based. A glyph in the last column leaves it there and
  // only the next glyph wraps first, as on an ANSI terminal.
  int Column = 0;
  std::size_t Row = 0;
  bool WrapPending = false;
  // The start of an "@" code that the bytes so far have not completed.
  std::string Held;
  bool Ended = false;  // a 0x1A byte ended the file
};

// The empty page of a file's start: attribute 0x07, cursor at the top left.
void StartPage(Page& page);
// Adds the next bytes of the file; bytes after a 0x1A are ignored.
void AddPageBytes(Page& page, const std::uint8_t* bytes, std::size_t count);
// The end of the file: an "@" code left incomplete is ordinary text.
void EndPageInput(Page& page);

// The cells of a row; a row at or past page.Rows is blank.
const std::uint8_t* PageRow(const Page& page, std::size_t row);

// A blank glyph (IsBlankGlyph) on a black background (BackgroundColour,
// iCE colours or not).
bool ShowsNothing(std::uint8_t glyph, std::uint8_t attribute, bool ice);
// The number of cells of a row up to its last one that shows something.
int ShownCells(const std::uint8_t* cells, bool ice);
