// The environment of the programs that tests run.
#pragma once

#include <string>
#include <vector>

// The test's own environment ("NAME=value" entries), with `set` in place of
// the same names and without the names that start with a prefix in `drop`.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& set,
                                         const std::vector<std::string>& drop = {});

// ASAN_OPTIONS for a child: the test's own options and
// verify_asan_link_order=0, since faketime preloads itself ahead of the
// sanitizer's run-time.
std::string ChildAsanOptions();

// For a program run under faketime: TZ=UTC, the ASAN_OPTIONS above, the
// entries of `set`, and no FAKETIME settings of the test's own.
std::vector<std::string> PinnedEnvironment(const std::vector<std::string>& set = {});
