// The window manager's error state, its messages and the report that the
// exit handler prints when an error ended the program.
#include "platform/base/runtime.h"
#include "platform/io/console.h"
#include "util/strings.h"
#include "vevede/vevede.h"

namespace {

// Codes 3, 6, 7 and 17 to 24 belong to operations this program does not have;
// their messages are kept so that every code reads the same everywhere.
const char* const kMessages[25] = {
    "Successful",
    "Invalid co-ordinates",
    "Invalid border co-ordinates",
    "Invalid direction",
    "Window is open",
    "Window not open",
    "Window is hidden",
    "Window not hidden",
    "Illegal window zero operation",
    "Window already defined",
    "Undefined window",
    "Cannot return to previous window",
    "Undefined error",
    "Undefined error",
    "Undefined error",
    "Undefined error",
    "Out of memory",
    "Cannot access help file",
    "Help system already initialized",
    "Help file not found",
    "Invalid format in help file",
    "Invalid format for help index",
    "Help record invalid",
    "Help context stack overflow",
    "Help context stack empty",
};

}  // namespace

void RaiseError(std::uint8_t code) {
  WindowManager.LastError = code;
  WindowManager.ErrorAborted = true;
  WindowManager.AbortExitCode = code;
  Halt(WindowManager.AbortExitCode);
}

ShortString<80> ErrorMessage(std::uint8_t code) {
  return code < 25 ? kMessages[code] : "Undefined error";
}

void WriteErrorReport() {
  SetTextAttribute(0x07);
  ConsoleLineEnd();
  ConsoleWrite(("VEVEDE unit run-time error " + HexDigits(WindowManager.LastError, 2)).View());
  ConsoleLineEnd();
  ConsoleWrite((ErrorMessage(WindowManager.LastError) + " in " + WindowManager.ErrorOperation).View());
  ConsoleLineEnd();
}
