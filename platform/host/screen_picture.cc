// The screen picture, row by row from the active page.
#include "platform/host/screen_picture.h"

#include "platform/host/cp437.h"
#include "platform/pc/video_adapter.h"

static bool IsBlank(std::uint8_t character) { return character == 0x20 || character == 0x00; }

std::string ScreenDumpText() {
  std::uint8_t page = Adapter.ActivePage & 7;
  std::string text;
  std::string pending;  // rows of blanks wait until a row with text follows
  for (int row = 0; row < Adapter.Rows; ++row) {
    int end = 0;  // one past the row's last visible character
    for (int column = 0; column < Adapter.Columns; ++column) {
      const std::uint8_t* cell = CellPointer(page, std::uint8_t(column), std::uint8_t(row));
      if (cell && !IsBlank(cell[0])) end = column + 1;
    }
    if (end == 0) {
      pending += '\n';
      continue;
    }
    text += pending;
    pending.clear();
    for (int column = 0; column < end; ++column) {
      const std::uint8_t* cell = CellPointer(page, std::uint8_t(column), std::uint8_t(row));
      text += Cp437ToUtf8(cell ? cell[0] : 0x20);
    }
    text += '\n';
  }
  return text;
}
