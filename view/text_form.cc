// A page row as plain text.
#include "view/text_form.h"

#include "platform/host/cp437.h"
#include "view/page.h"

void AppendTextRow(std::string& out, const std::uint8_t* cells) {
  int length = PageColumns;
  while (length > 0 && IsBlankGlyph(cells[2 * length - 2])) --length;
  for (int c = 0; c < length; ++c) out += Cp437ToUtf8(cells[2 * c]);
  out += '\n';
}
