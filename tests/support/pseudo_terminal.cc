/*
 * Opens a pseudo-terminal pair, closes it with its owner and sets its window size. The master must
 * be opened, granted and unlocked before the slave can be.
 */
#include "tests/support/pseudo_terminal.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdint>

PseudoTerminal::~PseudoTerminal() {
  if (Slave >= 0) close(Slave);
  if (Master >= 0) close(Master);
}

bool OpenPseudoTerminal(PseudoTerminal& t) {
  t.Master = posix_openpt(O_RDWR | O_NOCTTY);
  // After a failure here the master stays in t, whose destructor closes it.
  if (t.Master < 0 || grantpt(t.Master) != 0 || unlockpt(t.Master) != 0) return false;
  t.Slave = open(ptsname(t.Master), O_RDWR | O_NOCTTY);
  return t.Slave >= 0;
}

void SetTerminalSize(const PseudoTerminal& t, int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<std::uint16_t>(columns);
  size.ws_row = static_cast<std::uint16_t>(rows);
  ioctl(t.Slave, TIOCSWINSZ, &size);
}
