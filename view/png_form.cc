// The picture form, through libansilove when the build found it. The
// library is loaded only when a picture is asked for: it brings an image
// library with some 50 shared objects of its own, megabytes that no other
// form needs.
#include "view/png_form.h"

#include <cstdint>
#include <vector>

#ifdef GREET_VIEW_ANSILOVE

#include <ansilove.h>
#include <dlfcn.h>
#include <sys/mman.h>

#include "platform/host/sgr_colours.h"

namespace {

struct AnsiloveCalls {
  decltype(&ansilove_init) Init = nullptr;
  decltype(&ansilove_binary) Binary = nullptr;
  decltype(&ansilove_error) Error = nullptr;
  decltype(&ansilove_clean) Clean = nullptr;
};

AnsiloveCalls Ansilove;

template <typename Call>
bool Find(void* library, const char* name, Call& call) {
  call = reinterpret_cast<Call>(dlsym(library, name));
  return call != nullptr;
}

}  // namespace

bool LoadPngLibrary(std::string& message) {
  if (Ansilove.Init) return true;
  void* library = dlopen(GREET_VIEW_ANSILOVE, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    // dlerror names the library and says why; the package is what a sysop
    // can do about it.
    const char* why = dlerror();
    message = std::string("--png: cannot load ") + (why ? why : GREET_VIEW_ANSILOVE) +
              "; install the " GREET_VIEW_ANSILOVE_PACKAGE " package for pictures";
    return false;
  }
  AnsiloveCalls calls;
  if (!Find(library, "ansilove_init", calls.Init) || !Find(library, "ansilove_binary", calls.Binary) ||
      !Find(library, "ansilove_error", calls.Error) || !Find(library, "ansilove_clean", calls.Clean)) {
    message = std::string("--png: ") + GREET_VIEW_ANSILOVE + " lacks the calls for pictures";
    dlclose(library);
    return false;
  }
  Ansilove = calls;
  return true;
}

bool DrawPagePng(const Page& page, bool ice, std::string& png, std::string& message) {
  if (!LoadPngLibrary(message)) return false;
  std::size_t rows = page.Rows > 0 ? page.Rows : 1;
  std::vector<std::uint8_t> cells;
  cells.reserve(rows * PageRowBytes);
  for (std::size_t r = 0; r < rows; ++r) {
    const std::uint8_t* row = PageRow(page, r);
    cells.insert(cells.end(), row, row + PageRowBytes);
  }
  // The library is told the colours a cell shows: without iCE colours bit 7
  // blinks, which a picture cannot show, and the library would take it for
  // a bright background.
  for (std::size_t i = 1; i < cells.size(); i += 2) {
    ShownColours colours = ColoursShown(cells[i], ice);
    cells[i] = static_cast<std::uint8_t>(colours.Foreground | colours.Background << 4);
  }

  ansilove_ctx ctx;
  ansilove_options options;
  if (Ansilove.Init(&ctx, &options) != 0) {
    message = "cannot draw the picture: the library did not start";
    return false;
  }
  ctx.buffer = cells.data();
  ctx.length = cells.size();
  options.columns = PageColumns;
  options.bits = 8;
  options.icecolors = ice;
  bool ok = Ansilove.Binary(&ctx, &options) == 0 && ctx.png.buffer && ctx.png.length > 0;
  if (ok) {
    png.assign(reinterpret_cast<const char*>(ctx.png.buffer), std::size_t(ctx.png.length));
  } else {
    const char* why = Ansilove.Error(&ctx);
    message = std::string("cannot draw the picture: ") + (why ? why : "the library failed");
  }
  // The cells are ours, not a mapping of the library's to undo.
  ctx.buffer = static_cast<std::uint8_t*>(MAP_FAILED);
  Ansilove.Clean(&ctx);
  return ok;
}

#else

bool LoadPngLibrary(std::string& message) {
  message = "--png: this greet-view was built without libansilove (libansilove-dev)";
  return false;
}

bool DrawPagePng(const Page&, bool, std::string&, std::string& message) { return LoadPngLibrary(message); }

#endif
