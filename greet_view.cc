// greet-view: shows a display file as a caller's ANSI terminal shows it, on
// a terminal or a pipe, as plain text, as a web page or as a picture.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/base/diagnostic.h"
#include "platform/host/utf8_locale.h"
#include "view/input_file.h"
#include "view/options.h"
#include "view/output_file.h"
#include "view/page.h"
#include "view/png_form.h"
#include "view/render.h"

namespace {

int Fail(int code, const std::string& message) {
  if (!message.empty()) std::fprintf(stderr, "greet-view: %s\n", message.c_str());
  return code;
}

// --help and --version: standard output, and 1 when it cannot be written.
int Print(const char* text) {
  Output output;
  std::string message;
  OpenOutput(output, "", FileIdentity{}, message);
  WriteOutput(output, text);
  return FinishOutput(output, message) ? 0 : Fail(1, message);
}

int View(const ViewOptions& options) {
  std::string message;
  Page page;
  FileIdentity input;
  if (!ReadDisplayFile(options.InputPath, page, input, message)) return Fail(1, message);
  Output output;
  if (!OpenOutput(output, options.OutputPath, input, message)) return Fail(1, message);
  bool utf8 = options.Form != ViewForm::Ansi || LocaleIsUtf8();
  try {
    if (!WritePage(page, options, utf8, output, message) && !message.empty()) {
      AbandonOutput(output);
      return Fail(1, message);
    }
  } catch (const std::bad_alloc&) {
    AbandonOutput(output);
    throw;
  }
  if (!FinishOutput(output, message)) return Fail(1, message);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // What a signal's end tells on standard error names this program.
  Diagnostic.Program = "greet-view";
  // A reader that goes away, and a file that outgrows the size limit, are
  // failed writes (EPIPE, EFBIG) with their line, not signals.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  ViewOptions options;
  std::string message;
  ViewEnvironment environment{std::getenv("TERM"), std::getenv("COLORTERM")};
  if (!ParseViewOptions(std::vector<std::string>(argv + 1, argv + argc), environment, options, message)) {
    Fail(2, message);
    std::fputs(ViewUsage(), stderr);
    return 2;
  }
  if (options.Help) return Print(ViewHelp());
  if (options.Version) return Print(ViewVersion());
  if (options.Form == ViewForm::Png) {
    if (!LoadPngLibrary(message)) return Fail(2, message);
    int out = options.OutputPath.empty() ? 1 : DescriptorOfPath(options.OutputPath);
    if (out >= 0 && isatty(out))
      return Fail(2, "--png: no picture to a terminal; use -o FILE or a pipe");
  }

  // Out of memory (a page of millions of rows): a line and exit 1, the
  // temporary file already removed, never an abort.
  try {
    return View(options);
  } catch (const std::bad_alloc&) {
    return Fail(1, "out of memory");
  }
}
