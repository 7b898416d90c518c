/*
 * Wraps text in single quotes for a POSIX shell; an inner quote closes the string, adds an escaped
 * quote and reopens it.
 */
#include "tests/support/shell_quote.h"

std::string ShellQuote(const std::string& s) {
  std::string r = "'";
  for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return r + "'";
}
