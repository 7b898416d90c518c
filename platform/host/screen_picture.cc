// The screen picture, row by row from the active page.
#include "platform/host/screen_picture.h"

#include "platform/host/cp437.h"
#include "platform/pc/video_adapter.h"

std::string ScreenDumpText() {
  std::uint8_t page = Adapter.ActivePage & 7;
  std::string text;
  int pending = 0;  // rows of blanks wait until a row with text follows
  std::uint8_t characters[256];
  char line[256 * 4 + 1];
  for (int row = 0; row < Adapter.Rows; ++row) {
    // The row's characters; a cell outside video memory reads as a blank.
    int columns = Adapter.Columns;
    const std::uint8_t* cells = RowCells(page, std::uint8_t(row), 0, std::uint8_t(columns - 1));
    int step = 2;
    if (!cells) {
      for (int column = 0; column < columns; ++column) {
        const std::uint8_t* cell = CellPointer(page, std::uint8_t(column), std::uint8_t(row));
        characters[column] = cell ? cell[0] : 0x20;
      }
      cells = characters;
      step = 1;
    }
    int end = columns;  // one past the row's last visible character
    while (end > 0 && IsBlankGlyph(cells[step * (end - 1)])) --end;
    if (end == 0) {
      ++pending;
      continue;
    }
    text.append(std::size_t(pending), '\n');
    pending = 0;
    char* at = line;
    for (int column = 0; column < end; ++column) at = PutUtf8Glyph(at, cells[step * column]);
    *at++ = '\n';
    text.append(line, std::size_t(at - line));
  }
  return text;
}
