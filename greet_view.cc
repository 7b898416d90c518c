// greet-view: shows a display file as a caller's ANSI terminal shows it, on
// a terminal or a pipe, as plain text, as a web page or as a picture.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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
  OpenOutput(output, "", message);
  WriteOutput(output, text);
  return FinishOutput(output, message) ? 0 : Fail(1, message);
}

}  // namespace

int main(int argc, char** argv) {
  // A reader that goes away is a failed write, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  ViewOptions options;
  std::string message;
  if (!ParseViewOptions(std::vector<std::string>(argv + 1, argv + argc), std::getenv("TERM"), options,
                        message)) {
    Fail(2, message);
    std::fputs(ViewUsage(), stderr);
    return 2;
  }
  if (options.Help) return Print(ViewHelp());
  if (options.Version) return Print(ViewVersion());
  if (options.Form == ViewForm::Png) {
    if (!LoadPngLibrary(message)) return Fail(2, message);
    if (options.OutputPath.empty() && isatty(1))
      return Fail(2, "--png: no picture to a terminal; use -o FILE or a pipe");
  }

  Page page;
  if (!ReadDisplayFile(options.InputPath, page, message)) return Fail(1, message);
  Output output;
  if (!OpenOutput(output, options.OutputPath, message)) return Fail(1, message);
  bool utf8 = options.Form != ViewForm::Ansi || LocaleIsUtf8();
  if (!WritePage(page, options, utf8, output, message) && !message.empty()) {
    AbandonOutput(output);
    return Fail(1, message);
  }
  if (!FinishOutput(output, message)) return Fail(1, message);
  return 0;
}
