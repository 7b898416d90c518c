// A pseudo-terminal pair for tests of what is written to a terminal: the
// slave end stands for the terminal, the master end reads what it was sent.
#pragma once

struct PseudoTerminal {
  int Master = -1;
  int Slave = -1;
  PseudoTerminal() = default;
  ~PseudoTerminal();  // closes the ends still open
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;
};

// Opens both ends, neither made the controlling terminal; false when it cannot.
bool OpenPseudoTerminal(PseudoTerminal& t);
// The size the terminal reports (TIOCSWINSZ).
void SetTerminalSize(const PseudoTerminal& t, int columns, int rows);
