// Whether the user's locale writes UTF-8: what a person reads is shown in
// UTF-8 glyphs when it does, in ASCII stand-ins when it does not.
#pragma once

// The character set of LC_CTYPE as the environment sets it (LC_ALL,
// LC_CTYPE, LANG); the program's own locale is left as it was.
bool LocaleIsUtf8();
