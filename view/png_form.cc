// The picture form, through libansilove when the build found it.
#include "view/png_form.h"

#include <cstdint>
#include <vector>

#if GREET_VIEW_HAVE_ANSILOVE
#include <ansilove.h>
#include <sys/mman.h>
#endif

#if GREET_VIEW_HAVE_ANSILOVE

bool CanDrawPng() { return true; }

bool DrawPagePng(const Page& page, bool ice, std::string& png, std::string& message) {
  std::size_t rows = page.Rows > 0 ? page.Rows : 1;
  std::vector<std::uint8_t> cells;
  cells.reserve(rows * PageRowBytes);
  for (std::size_t r = 0; r < rows; ++r) {
    const std::uint8_t* row = r < page.Rows ? PageRow(page, r) : page.BlankRow.data();
    cells.insert(cells.end(), row, row + PageRowBytes);
  }
  // Without iCE colours bit 7 blinks, which a picture cannot show: the
  // library takes any background of 8 or more for a bright one unless it is
  // cleared here.
  if (!ice)
    for (std::size_t i = 1; i < cells.size(); i += 2) cells[i] &= 0x7F;

  ansilove_ctx ctx;
  ansilove_options options;
  if (ansilove_init(&ctx, &options) != 0) {
    message = "cannot draw the picture: the library did not start";
    return false;
  }
  ctx.buffer = cells.data();
  ctx.length = cells.size();
  options.columns = PageColumns;
  options.bits = 8;
  options.icecolors = ice;
  bool ok = ansilove_binary(&ctx, &options) == 0 && ctx.png.buffer && ctx.png.length > 0;
  if (ok)
    png.assign(reinterpret_cast<const char*>(ctx.png.buffer), std::size_t(ctx.png.length));
  else
    message = std::string("cannot draw the picture: ") + (ansilove_error(&ctx) ? ansilove_error(&ctx) : "failed");
  // The cells are ours, not a mapping of the library's to undo.
  ctx.buffer = static_cast<std::uint8_t*>(MAP_FAILED);
  ansilove_clean(&ctx);
  return ok;
}

#else

bool CanDrawPng() { return false; }

bool DrawPagePng(const Page&, bool, std::string&, std::string& message) {
  message = "this greet-view was built without libansilove: it draws no pictures";
  return false;
}

#endif
