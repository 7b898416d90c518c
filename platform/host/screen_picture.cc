// The screen picture, row by row from the active page.
#include "platform/host/screen_picture.h"

#include "platform/host/cp437.h"
#include "platform/pc/video_adapter.h"

std::string ScreenDumpText() {
  std::uint8_t page = Adapter.ActivePage & 7;
  std::string text;
  std::string pending;  // rows of blanks wait until a row with text follows
  std::uint8_t characters[256];
  for (int row = 0; row < Adapter.Rows; ++row) {
    // The row's characters; a cell outside video memory reads as a blank.
    const std::uint8_t* whole = RowCells(page, std::uint8_t(row), 0, std::uint8_t(Adapter.Columns - 1));
    int end = 0;  // one past the row's last visible character
    for (int column = 0; column < Adapter.Columns; ++column) {
      const std::uint8_t* cell =
          whole ? whole + 2 * column : CellPointer(page, std::uint8_t(column), std::uint8_t(row));
      characters[column] = cell ? cell[0] : 0x20;
      if (!IsBlankGlyph(characters[column])) end = column + 1;
    }
    if (end == 0) {
      pending += '\n';
      continue;
    }
    text += pending;
    pending.clear();
    for (int column = 0; column < end; ++column) text += Cp437ToUtf8(characters[column]);
    text += '\n';
  }
  return text;
}
