/*
 * Builds environment lists for child processes. Inherited entries are filtered by exact name and
 * by prefix, then the replacements are appended; PinnedEnvironment only assembles its fixed
 * entries and passes them through the same filter.
 */
#include "tests/support/child_env.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace {

// An entry without '=' is its own name: find gives npos and substr then takes the whole entry.
std::string_view NameOf(std::string_view entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& set,
                                         const std::vector<std::string>& drop) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string_view entry(*e);
    bool keep = true;
    for (const std::string& s : set) keep = keep && NameOf(entry) != NameOf(s);
    for (const std::string& prefix : drop) keep = keep && !entry.starts_with(prefix);
    if (keep) env.emplace_back(entry);
  }
  env.insert(env.end(), set.begin(), set.end());
  return env;
}

std::string ChildAsanOptions() {
  const char* asan = std::getenv("ASAN_OPTIONS");
  // An unset or empty variable gives the option alone, with no leading colon; "a=1" gives
  // "a=1:verify_asan_link_order=0".
  return (asan && *asan ? std::string(asan) + ":" : "") + "verify_asan_link_order=0";
}

std::vector<std::string> PinnedEnvironment(const std::vector<std::string>& set) {
  std::vector<std::string> pinned = {"TZ=UTC", "ASAN_OPTIONS=" + ChildAsanOptions()};
  pinned.insert(pinned.end(), set.begin(), set.end());
  return EnvironmentWith(pinned, {"FAKETIME"});
}
