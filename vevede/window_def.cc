// The window definition's constant border sets, and the text-area rule.
#include "vevede/vevede.h"

const std::uint8_t BorderSets[4][8] = {
    {0xDA, 0xC4, 0xBF, 0xB3, 0xD9, 0xC4, 0xC0, 0xB3},  // single lines
    {0xC9, 0xCD, 0xBB, 0xBA, 0xBC, 0xCD, 0xC8, 0xBA},  // double lines
    {0xD5, 0xCD, 0xB8, 0xB3, 0xBE, 0xCD, 0xD4, 0xB3},  // double horizontal, single vertical
    {0xD6, 0xC4, 0xB7, 0xBA, 0xBD, 0xC4, 0xD3, 0xBA},  // single horizontal, double vertical
};

void TextArea(const WindowDef& def, int& x1, int& y1, int& x2, int& y2) {
  int inset = (def.Flags & HasBorder) && !(def.Flags & BorderInClient) ? 1 : 0;
  x1 = def.X1 + inset;
  y1 = def.Y1 + inset;
  x2 = def.X2 - inset;
  y2 = def.Y2 - inset;
}
