// The locale's character set, read from the environment.
#include "platform/host/utf8_locale.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>
#include <string>

// Switches LC_CTYPE to the environment's locale, compares its codeset name, then switches back.
bool LocaleIsUtf8() {
  // Copied, since the next setlocale may overwrite the returned text.
  std::string previous = std::setlocale(LC_CTYPE, nullptr);
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  bool utf8 = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  std::setlocale(LC_CTYPE, previous.c_str());
  return utf8;
}
