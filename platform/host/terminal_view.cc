// The terminal view: draws the emulated screen on a terminal, cell by cell
// as it changes, or writes its picture out at the end when there is no terminal.
#include "platform/host/terminal_view.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/base/full_write.h"
#include "platform/base/signal_ends.h"
#include "platform/base/signal_notes.h"
#include "platform/host/cp437.h"
#include "platform/host/screen_picture.h"
#include "platform/host/sgr_colours.h"
#include "platform/host/utf8_locale.h"
#include "platform/pc/video_adapter.h"

TerminalView Terminal;

// What the terminal's writes report is not looked at: a terminal that has
// gone (after a hang-up) must not change how the program ends.

namespace {

// A terminal that TERM calls dumb (or does not name) may not understand an
// escape sequence: it gets the picture at the end, as a file does.
bool TerminalCanDraw() {
  const char* term = std::getenv("TERM");
  return term && *term && std::strcmp(term, "dumb") != 0;
}

void AppendMove(std::string& out, int column, int row) {
  out += "\x1b[";
  out += std::to_string(row + 1);
  out += ';';
  out += std::to_string(column + 1);
  out += 'H';
  Terminal.CursorColumn = column;
  Terminal.CursorRow = row;
}

void ResetShadow() {
  Terminal.ShadowColumns = Adapter.Columns;
  Terminal.ShadowRows = Adapter.Rows;
  Terminal.Shadow.assign(std::size_t(Terminal.ShadowColumns) * Terminal.ShadowRows * 2, 0);
  Terminal.ShadowValid = false;
  Terminal.SentAttribute = -1;
  Terminal.CursorColumn = Terminal.CursorRow = -1;
}

// What puts the terminal back at every end: colours reset, the cursor
// shown, autowrap on.
constexpr std::string_view RestoreSequence = "\x1b[0m\x1b[?25h\x1b[?7h";
// What the view starts from: autowrap off, so that drawing the bottom-right
// cell never scrolls, and a clear screen.
constexpr std::string_view StartSequence = "\x1b[?7l\x1b[0m\x1b[H\x1b[2J";
// A clear screen in the default colours, for a screen of another size.
constexpr std::string_view ClearSequence = "\x1b[0m\x1b[2J";

// The terminal's size as the view uses it: at most 255 x 255, and no more
// rows than a page of that width may have in the 32 KB from 0xB800.
bool MeasureTerminal(int fd, int& columns, int& rows) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  columns = size.ws_col > 255 ? 255 : size.ws_col;
  rows = size.ws_row > 255 ? 255 : size.ws_row;
  if (rows > 16384 / columns) rows = 16384 / columns;
  return true;
}

bool InForeground() { return tcgetpgrp(Terminal.Fd) == getpgrp(); }

void QuietEcho() {
  termios quiet = Terminal.SavedModes;
  quiet.c_lflag &= ~tcflag_t(ECHO);
  Terminal.EchoChanged = tcsetattr(Terminal.Fd, TCSANOW, &quiet) == 0;
}

// After a stop or a new size the terminal holds whatever the shell left:
// start again from a clear screen and draw every cell. Back from a stop the
// modes are set again, but only in the foreground; in the background the
// news waits, and nothing is drawn until then. False while it waits.
bool TakeTerminalNews() {
  if (Signals.Continued) {
    if (!InForeground()) return false;
    Signals.Continued = 0;
    if (Terminal.EchoChanged) QuietEcho();
    WriteFully(Terminal.Fd, StartSequence.data(), StartSequence.size());
    ResetShadow();
    Terminal.CursorVisible = -1;
  }
  if (Signals.Resized) {
    Signals.Resized = 0;
    MeasureTerminal(Terminal.Fd, Terminal.Columns, Terminal.Rows);
    WriteFully(Terminal.Fd, ClearSequence.data(), ClearSequence.size());
    ResetShadow();
  }
  return true;
}

// The terminal is our controlling terminal and another job has it: a job in
// the background, which draws nothing and leaves the terminal's modes alone.
bool InBackground() {
  pid_t foreground = tcgetpgrp(Terminal.Fd);
  return foreground >= 0 && foreground != getpgrp();
}

// The first drawing: echo off where that is ours to do, the terminal armed
// to be put back, and a clear screen.
void BeginDrawing() {
  Terminal.Drawing = true;
  // Only the foreground job may change the terminal's modes; a job in the
  // background would be stopped by SIGTTOU for trying.
  if (Terminal.ModesKnown && InForeground()) QuietEcho();
  // A stop or a fatal signal puts the terminal back from inside its handler.
  ArmTerminalRestore(Terminal.Fd, RestoreSequence,
                     Terminal.EchoChanged ? &Terminal.SavedModes : nullptr);
  ResetShadow();
  Terminal.CursorVisible = -1;
  WriteFully(Terminal.Fd, StartSequence.data(), StartSequence.size());
}

void StartTerminal(int fd) {
  Terminal.Kind = ViewKind::Terminal;
  int columns = 80, rows = 25;
  MeasureTerminal(fd, columns, rows);
  Terminal.Columns = columns;
  Terminal.Rows = rows;
  ResetAdapter(AdapterKind::Vga, true, columns == 40 ? 1 : 3, std::uint8_t(columns),
               std::uint8_t(rows));
  Adapter.ModeColumns = std::uint8_t(columns);
  Adapter.ModeRows = std::uint8_t(rows);
  Terminal.UseUtf8 = LocaleIsUtf8();
  Terminal.EchoChanged = false;
  Terminal.ModesKnown = tcgetattr(fd, &Terminal.SavedModes) == 0;
  Terminal.Drawing = false;
  ResetShadow();
  Terminal.CursorVisible = -1;
  SetAdapterChangeHook(RefreshTerminalView);
  // Started in the background (greet &), the view waits for the foreground.
  if (!InBackground()) BeginDrawing();
  RefreshTerminalView();
}

void EndTerminal() {
  DisarmTerminalRestore();
  // Never drawn on, or put back by a stop and not drawn on since: the
  // terminal is as the shell has it, and its modes may be the shell's own.
  if (!Terminal.Drawing || (Signals.Continued && InBackground())) return;
  WriteFully(Terminal.Fd, RestoreSequence.data(), RestoreSequence.size());
  if (Terminal.EchoChanged) {
    // The job may have been put in the background meanwhile; with SIGTTOU
    // ignored the terminal's modes are put back all the same.
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGTTOU, &ignore, &previous);
    tcsetattr(Terminal.Fd, TCSANOW, &Terminal.SavedModes);
    sigaction(SIGTTOU, &previous, nullptr);
    Terminal.EchoChanged = false;
  }
}

}  // namespace

void StartTerminalViewOn(int fd) {
  Terminal.Fd = fd;
  Terminal.StandardOutputCarriedFile = false;
  if (isatty(fd) && TerminalCanDraw()) {
    StartTerminal(fd);
  } else {
    Terminal.Kind = ViewKind::Dump;
    ResetAdapter(AdapterKind::Vga, true, 3, 80, 25);
  }
}

void StartTerminalView() { StartTerminalViewOn(1); }

void RefreshTerminalView() {
  if (Terminal.Kind != ViewKind::Terminal) return;
  if (!Terminal.Drawing) {
    if (InBackground()) return;
    BeginDrawing();
  }
  if ((Signals.Continued || Signals.Resized) && !TakeTerminalNews()) return;
  std::string out;
  if (Adapter.Columns != Terminal.ShadowColumns || Adapter.Rows != Terminal.ShadowRows) {
    ResetShadow();
    out += ClearSequence;
  }
  std::uint8_t page = Adapter.ActivePage & 7;
  int shadowColumns = Terminal.ShadowColumns;
  int columns = shadowColumns < Terminal.Columns ? shadowColumns : Terminal.Columns;
  int rows = Terminal.ShadowRows < Terminal.Rows ? Terminal.ShadowRows : Terminal.Rows;
  std::size_t rowBytes = std::size_t(shadowColumns) * 2;
  for (int row = 0; row < rows; ++row) {
    const std::uint8_t* cells = RowCells(page, std::uint8_t(row), 0, std::uint8_t(shadowColumns - 1));
    if (!cells) continue;  // a page beyond video memory shows nothing new
    std::uint8_t* drawn = &Terminal.Shadow[row * rowBytes];
    if (Terminal.ShadowValid && std::memcmp(cells, drawn, rowBytes) == 0) continue;
    for (int column = 0; column < columns; ++column) {
      const std::uint8_t* cell = cells + column * 2;
      std::uint8_t* shown = drawn + column * 2;
      if (Terminal.ShadowValid && cell[0] == shown[0] && cell[1] == shown[1]) continue;
      if (column != Terminal.CursorColumn || row != Terminal.CursorRow) AppendMove(out, column, row);
      if (cell[1] != Terminal.SentAttribute) {
        AppendSgrColours(out, cell[1]);
        Terminal.SentAttribute = cell[1];
      }
      AppendGlyph(out, cell[0], Terminal.UseUtf8);
      shown[0] = cell[0];
      shown[1] = cell[1];
      // Without autowrap the terminal's cursor stays in its last column.
      Terminal.CursorColumn = column + 1 < Terminal.Columns ? column + 1 : -1;
    }
  }
  Terminal.ShadowValid = true;
  int cursorColumn = Adapter.CursorColumn[page];
  int cursorRow = Adapter.CursorRow[page];
  if (cursorColumn >= Terminal.Columns) cursorColumn = Terminal.Columns - 1;
  if (cursorRow >= Terminal.Rows) cursorRow = Terminal.Rows - 1;
  if (cursorColumn != Terminal.CursorColumn || cursorRow != Terminal.CursorRow)
    AppendMove(out, cursorColumn, cursorRow);
  int visible = (Adapter.CursorType & 0x2000) ? 0 : 1;
  if (visible != Terminal.CursorVisible) {
    out += visible ? "\x1b[?25h" : "\x1b[?25l";
    Terminal.CursorVisible = visible;
  }
  if (!out.empty()) WriteFully(Terminal.Fd, out.data(), out.size());
}

void EndTerminalView() {
  ViewKind kind = Terminal.Kind;
  // The last refresh, while the view still draws, even inside a batch that
  // an end cut short.
  if (kind == ViewKind::Terminal) RefreshTerminalView();
  Terminal.Kind = ViewKind::None;  // every end ends the view once
  if (kind == ViewKind::Terminal) {
    SetAdapterChangeHook(nullptr);
    EndTerminal();
  } else if (kind == ViewKind::Dump && !Terminal.StandardOutputCarriedFile) {
    std::string text = ScreenDumpText();
    Terminal.PictureError = WriteFully(Terminal.Fd, text.data(), text.size());
  }
}

void ResetTerminalView() { Terminal = TerminalView{}; }
