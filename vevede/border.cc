// A window's border, drawn through the BIOS, and its two titles, written
// through the console, inside the current console window.
#include "platform/io/console.h"
#include "util/strings.h"
#include "vevede/vevede.h"
#include "vevede/video_calls.h"

namespace {

enum { TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left };

// An alignment other than the three leaves the cursor where it stands, so
// the title follows whatever was drawn last.
void WriteTitle(const ShortString<80>& title, std::uint8_t attr, std::uint8_t align, int row,
                int w) {
  SetTextAttribute(attr);
  int room = w - 2 > 0 ? w - 2 : 0;
  Text text = LeftPart(title, static_cast<std::uint8_t>(room));
  int length = text.Length;
  switch (align) {
    case AlignLeft: MoveCursor(2, row); break;
    case AlignCenter: MoveCursor((room - length) / 2 + 2, row); break;
    case AlignRight: MoveCursor(w - length, row); break;
    default: break;
  }
  if (length > 0) ConsoleWrite(text.View());
}

}  // namespace

void PutBorderChar(std::uint8_t ch, std::uint16_t count, int x, int y, std::uint8_t attr,
                   std::uint8_t page) {
  MoveCursor(x, y);
  Registers r{};
  r.AH = 0x09;
  r.AL = ch;
  r.BL = attr;
  r.BH = page;
  r.CX = count;
  VideoInterrupt(r);
}

void DrawBorder(const WindowDef& def) {
  int w = def.X2 - def.X1 + 1;
  int h = def.Y2 - def.Y1 + 1;
  std::uint8_t page = ActivePage();
  const std::uint8_t* b = def.Border;
  std::uint8_t attr = def.BorderAttr;
  PutBorderChar(b[TopLeft], 1, 1, 1, attr, page);
  PutBorderChar(b[TopRight], 1, w, 1, attr, page);
  PutBorderChar(b[BottomRight], 1, w, h, attr, page);
  PutBorderChar(b[BottomLeft], 1, 1, h, attr, page);
  for (int r = 2; r <= h - 1; ++r) {
    PutBorderChar(b[Right], 1, w, r, attr, page);
    PutBorderChar(b[Left], 1, 1, r, attr, page);
  }
  // A window under three columns has no top or bottom side to draw.
  if (w > 2) {
    PutBorderChar(b[Top], static_cast<std::uint16_t>(w - 2), 2, 1, attr, page);
    PutBorderChar(b[Bottom], static_cast<std::uint16_t>(w - 2), 2, h, attr, page);
  }
  WriteTitle(def.TopTitle, def.TopTitleAttr, def.TopTitleAlign, 1, w);
  WriteTitle(def.BottomTitle, def.BottomTitleAttr, def.BottomTitleAlign, h, w);
}
