// Running a child as an unprivileged user, for tests of refused access: when
// the tests run as root, the child becomes the user and group nobody (65534),
// whom file permissions bind; otherwise it stays the test's own user.
#pragma once

#include <functional>
#include <string>

inline constexpr unsigned NobodyId = 65534;

// Empty when a child can be made unprivileged; else why not (for the skip).
std::string WhyNoUnprivilegedChild();

// In a child process after fork: drops to nobody when running as root.
// False when that failed.
bool BecomeUnprivileged();

// Runs body in a child process made unprivileged and gives its result, a
// number from 0 to 255 (-1 when the child could not be made or ended
// otherwise).
int RunUnprivileged(const std::function<int()>& body);
