// greet-view's options: the output form, iCE colours, 24-bit colours, the output file.
#include "view/options.h"

#include <cstring>

namespace {

// One row of the option table. The parser compares the whole argument with Option, so a longer
// spelling such as "--text=x" does not match.
struct FormName {
  const char* Option;
  ViewForm Form;
};

// A new form needs a row here, but the conflict message, the usage and the help spell the forms
// out themselves and must be changed too.
const FormName Forms[] = {{"--text", ViewForm::Text}, {"--html", ViewForm::Html}, {"--png", ViewForm::Png}};

}  // namespace

// Reads the arguments left to right and keeps only the first error in message, going on to the end
// so that a later --help or --version still wins. An error is recorded only while message is
// empty, so the caller must pass it in empty. On false, options may be partly filled.
bool ParseViewOptions(const std::vector<std::string>& args, const ViewEnvironment& environment,
                      ViewOptions& options, std::string& message) {
  options = ViewOptions{};
  const char* colourTerm = environment.ColourTerm;
  // Set before the loop, so that either colour option overrides the environment. The match is
  // exact and case-sensitive.
  options.TrueColour =
      colourTerm && (std::strcmp(colourTerm, "truecolor") == 0 || std::strcmp(colourTerm, "24bit") == 0);
  std::vector<std::string> files;
  bool optionsEnded = false, outputGiven = false, formGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // After "--" even "-x" is a file name. An empty argument counts as a file too, so it is
    // included in the check for exactly one.
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      options.Help = true;
    } else if (arg == "--version") {
      options.Version = true;
    } else if (arg == "--ice") {
      options.Ice = true;
    } else if (arg == "--truecolor" || arg == "--no-truecolor") {
      options.TrueColour = arg == "--truecolor";
    } else if (arg.rfind("-o", 0) == 0) {
      // The name may be joined on or be the next argument: "-oa.html" gives "a.html", while a bare
      // "-o" takes whatever follows, even "--html".
      std::string path = arg.substr(2);
      if (path.empty()) {
        if (i + 1 == args.size()) {
          if (message.empty()) message = "-o needs a file name";
          continue;
        }
        path = args[++i];
      }
      // Only an empty argument after "-o" gets here with an empty path. It is refused because an
      // empty OutputPath stands for standard output.
      if (path.empty() && message.empty()) message = "-o needs a file name";
      if (outputGiven && message.empty()) message = "-o given twice";
      outputGiven = true;
      // "-o -" is standard output, as "-" is standard input.
      options.OutputPath = path == "-" ? "" : path;
    } else {
      bool known = false;
      for (const FormName& f : Forms) {
        if (arg != f.Option) continue;
        known = true;
        // Compared before Form is overwritten: "--png --png" passes, "--png --html" is an error.
        if (formGiven && options.Form != f.Form && message.empty())
          message = "only one of --text, --html and --png";
        options.Form = f.Form;
        formGiven = true;
      }
      if (!known && message.empty()) message = "unknown option '" + arg + "'";
    }
  }
  if (options.Help || options.Version) {
    message.clear();
    return true;
  }
  if (message.empty() && files.empty()) message = "no display file given";
  if (message.empty() && files.size() > 1) message = "one display file only, not " + std::to_string(files.size());
  if (!message.empty()) return false;
  options.InputPath = files[0];
  // An explicit form outranks TERM.
  if (!formGiven && environment.Term && std::strcmp(environment.Term, "dumb") == 0)
    options.Form = ViewForm::Text;
  return true;
}

// Judges the text of the path alone; whether the descriptor is open shows only when it is used.
int DescriptorOfPath(const std::string& path) {
  if (path == "/dev/stdin") return 0;
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    std::size_t length = std::strlen(prefix);
    // At most nine digits are taken, so the largest number, 999999999, still fits a 32-bit int.
    if (path.compare(0, length, prefix) != 0 || path.size() == length || path.size() > length + 9)
      continue;
    int n = 0;
    for (std::size_t i = length; i < path.size(); ++i) {
      if (path[i] < '0' || path[i] > '9') return -1;
      // For "/dev/fd/12", n goes 0, 1, 12.
      n = n * 10 + (path[i] - '0');
    }
    return n;
  }
  return -1;
}

const char* ViewUsage() {
  return "usage: greet-view [--text | --html | --png] [--ice]\n"
         "                  [--truecolor | --no-truecolor] [-o FILE] FILE\n";
}

// Its opening lines repeat ViewUsage word for word, so a changed option has to be edited in both.
const char* ViewHelp() {
  return "usage: greet-view [--text | --html | --png] [--ice]\n"
         "                  [--truecolor | --no-truecolor] [-o FILE] FILE\n"
         "Shows a display file as a caller's ANSI terminal shows it: its @XX@ colour\n"
         "codes applied, on an 80-column page that grows downward. Only what follows\n"
         "the last @CLS@ is shown. FILE - reads standard input.\n"
         "\n"
         "  (no form)  ANSI text: UTF-8 glyphs (ASCII off a UTF-8 locale) in explicit\n"
         "             colours, every row painted to column 80 (a light terminal shows\n"
         "             the caller's black page), for a terminal or less -R; plain\n"
         "             text when TERM=dumb\n"
         "  --text     plain UTF-8 text without colours\n"
         "  --html     a standalone web page\n"
         "  --png      a PNG picture (never to a terminal)\n"
         "  --ice      attribute bit 7 is a bright background, not blinking\n"
         "  --truecolor\n"
         "             the ANSI text in the PC's exact colours (24-bit SGR), the\n"
         "             default when COLORTERM is truecolor or 24bit\n"
         "  --no-truecolor\n"
         "             the ANSI text in the terminal's 16 colours, whatever COLORTERM\n"
         "             says; of the two options the last one given counts\n"
         "  -o FILE    write FILE instead of standard output, replacing it only when\n"
         "             everything was written\n"
         "  -h, --help this text\n"
         "  --version  the version\n"
         "\n"
         "Exit status: 0 done, 1 the file could not be read or the output not written,\n"
         "2 a wrong command line.\n";
}

// The project's version, the same as greet's.
const char* ViewVersion() { return "greet-view " GREET_VERSION "\n"; }
