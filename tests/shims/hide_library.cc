// A preloaded library for the tests: a program's dlopen of one library fails
// as it does where that library is not installed, whatever this machine has.
//
//   HIDE_LIBRARY   the name that dlopen is asked for (libansilove.so.1)
//
// dlopen and dlerror are taken over; every other library loads as usual.
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using DlopenFn = void* (*)(const char*, int);
using DlerrorFn = char* (*)();

// dlerror's text for the last refusal, given once, as dlerror gives its own.
std::string Refusal;
bool RefusalPending = false;

}  // namespace

extern "C" void* dlopen(const char* name, int flags) {
  static DlopenFn real = reinterpret_cast<DlopenFn>(dlsym(RTLD_NEXT, "dlopen"));
  const char* hidden = std::getenv("HIDE_LIBRARY");
  if (name && hidden && *hidden && std::strcmp(name, hidden) == 0) {
    Refusal = std::string(name) + ": cannot open shared object file: No such file or directory";
    RefusalPending = true;
    return nullptr;
  }
  return real(name, flags);
}

extern "C" char* dlerror() {
  static DlerrorFn real = reinterpret_cast<DlerrorFn>(dlsym(RTLD_NEXT, "dlerror"));
  if (RefusalPending) {
    RefusalPending = false;
    return Refusal.data();
  }
  return real();
}
