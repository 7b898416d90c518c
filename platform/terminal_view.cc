// The terminal view: draws the emulated screen on a terminal, cell by cell
// as it changes, or writes it out as text at the end when there is no terminal.
#include "platform/terminal_view.h"

#include <langinfo.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "platform/bios_video.h"
#include "platform/cp437.h"
#include "platform/dos_errors.h"
#include "platform/video_adapter.h"

ViewKind TerminalViewKind = ViewKind::None;
int TerminalViewHold = 0;

static int ViewFd = 1;
static bool StandardOutputCarriedFile = false;
static bool UseUtf8 = false;
static bool EchoChanged = false;
static termios SavedTerminal{};
static int TerminalColumns = 80, TerminalRows = 25;

// What the terminal shows: the cells drawn (character, attribute), the
// attribute of the last colours sent, and where its cursor stands (-1: not known).
static std::vector<std::uint8_t> Shadow;
static int ShadowColumns = 0, ShadowRows = 0;
static bool ShadowValid = false;
static int SentAttribute = -1;
static int TerminalCursorColumn = -1, TerminalCursorRow = -1;
static int TerminalCursorVisible = -1;

// Writes everything, or as much as the descriptor takes: a terminal that has
// gone (after a hang-up) must not change how the program ends.
static bool WriteAll(int fd, const char* bytes, std::size_t count) {
  while (count > 0) {
    ssize_t written = write(fd, bytes, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += written;
    count -= std::size_t(written);
  }
  return true;
}

static bool LocaleIsUtf8() {
  std::string previous = std::setlocale(LC_CTYPE, nullptr);
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  bool utf8 = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  std::setlocale(LC_CTYPE, previous.c_str());
  return utf8;
}

// The PC numbers its colours blue-green-red from bit 0; ANSI red-green-blue.
static int AnsiColour(int pc) { return (pc & 1) << 2 | (pc & 2) | (pc & 4) >> 2; }

static void AppendColours(std::string& out, std::uint8_t attribute) {
  int foreground = attribute & 0x0F;
  out += "\x1b[0;";
  out += std::to_string(foreground < 8 ? 30 + AnsiColour(foreground) : 90 + AnsiColour(foreground - 8));
  out += ';';
  out += std::to_string(40 + AnsiColour((attribute >> 4) & 7));
  if (attribute & 0x80) out += ";5";
  out += 'm';
}

static void AppendMove(std::string& out, int column, int row) {
  out += "\x1b[";
  out += std::to_string(row + 1);
  out += ';';
  out += std::to_string(column + 1);
  out += 'H';
  TerminalCursorColumn = column;
  TerminalCursorRow = row;
}

static void ResetShadow() {
  ShadowColumns = Adapter.Columns;
  ShadowRows = Adapter.Rows;
  Shadow.assign(std::size_t(ShadowColumns) * ShadowRows * 2, 0);
  ShadowValid = false;
  SentAttribute = -1;
  TerminalCursorColumn = TerminalCursorRow = -1;
}

static void StartTerminal(int fd) {
  TerminalViewKind = ViewKind::Terminal;
  winsize size{};
  int columns = 80, rows = 25;
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    columns = size.ws_col > 255 ? 255 : size.ws_col;
    rows = size.ws_row > 255 ? 255 : size.ws_row;
    // A page must fit the 32 KB from 0xB800.
    if (rows > 16384 / columns) rows = 16384 / columns;
  }
  TerminalColumns = columns;
  TerminalRows = rows;
  ResetAdapter(AdapterKind::Vga, true, columns == 40 ? 1 : 3, std::uint8_t(columns),
               std::uint8_t(rows));
  Adapter.ModeColumns = std::uint8_t(columns);
  Adapter.ModeRows = std::uint8_t(rows);
  UseUtf8 = LocaleIsUtf8();
  EchoChanged = false;
  // Only the foreground job may change the terminal's modes; a job in the
  // background would be stopped by SIGTTOU for trying.
  if (tcgetattr(fd, &SavedTerminal) == 0 && tcgetpgrp(fd) == getpgrp()) {
    termios quiet = SavedTerminal;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    EchoChanged = tcsetattr(fd, TCSANOW, &quiet) == 0;
  }
  ResetShadow();
  TerminalCursorVisible = -1;
  // Autowrap off, so that drawing the bottom-right cell never scrolls.
  static const char start[] = "\x1b[?7l\x1b[0m\x1b[H\x1b[2J";
  WriteAll(fd, start, sizeof start - 1);
  RefreshTerminalView();
}

void StartTerminalViewOn(int fd) {
  ViewFd = fd;
  TerminalViewHold = 0;
  StandardOutputCarriedFile = false;
  if (isatty(fd)) {
    StartTerminal(fd);
  } else {
    TerminalViewKind = ViewKind::Dump;
    ResetAdapter(AdapterKind::Vga, true, 3, 80, 25);
  }
}

void StartTerminalView() { StartTerminalViewOn(1); }

void RefreshTerminalView() {
  if (TerminalViewKind != ViewKind::Terminal || TerminalViewHold > 0) return;
  std::string out;
  if (Adapter.Columns != ShadowColumns || Adapter.Rows != ShadowRows) {
    ResetShadow();
    out += "\x1b[0m\x1b[2J";
  }
  std::uint8_t page = Adapter.ActivePage & 7;
  int columns = ShadowColumns < TerminalColumns ? ShadowColumns : TerminalColumns;
  int rows = ShadowRows < TerminalRows ? ShadowRows : TerminalRows;
  std::size_t rowBytes = std::size_t(ShadowColumns) * 2;
  for (int row = 0; row < rows; ++row) {
    const std::uint8_t* cells = CellPointer(page, 0, std::uint8_t(row));
    if (!cells || CellPointer(page, std::uint8_t(ShadowColumns - 1), std::uint8_t(row)) == nullptr)
      continue;  // a page beyond video memory shows nothing new
    std::uint8_t* drawn = &Shadow[row * rowBytes];
    if (ShadowValid && std::memcmp(cells, drawn, rowBytes) == 0) continue;
    for (int column = 0; column < columns; ++column) {
      const std::uint8_t* cell = cells + column * 2;
      std::uint8_t* shown = drawn + column * 2;
      if (ShadowValid && cell[0] == shown[0] && cell[1] == shown[1]) continue;
      if (column != TerminalCursorColumn || row != TerminalCursorRow) AppendMove(out, column, row);
      if (cell[1] != SentAttribute) {
        AppendColours(out, cell[1]);
        SentAttribute = cell[1];
      }
      if (UseUtf8)
        out += Cp437ToUtf8(cell[0]);
      else
        out += Cp437ToAscii(cell[0]);
      shown[0] = cell[0];
      shown[1] = cell[1];
      // Without autowrap the terminal's cursor stays in its last column.
      TerminalCursorColumn = column + 1 < TerminalColumns ? column + 1 : -1;
    }
  }
  ShadowValid = true;
  int cursorColumn = Adapter.CursorColumn[page];
  int cursorRow = Adapter.CursorRow[page];
  if (cursorColumn >= TerminalColumns) cursorColumn = TerminalColumns - 1;
  if (cursorRow >= TerminalRows) cursorRow = TerminalRows - 1;
  if (cursorColumn != TerminalCursorColumn || cursorRow != TerminalCursorRow)
    AppendMove(out, cursorColumn, cursorRow);
  int visible = (Adapter.CursorType & 0x2000) ? 0 : 1;
  if (visible != TerminalCursorVisible) {
    out += visible ? "\x1b[?25h" : "\x1b[?25l";
    TerminalCursorVisible = visible;
  }
  if (!out.empty()) WriteAll(ViewFd, out.data(), out.size());
}

static void EndTerminal() {
  static const char end[] = "\x1b[0m\x1b[?25h\x1b[?7h";
  WriteAll(ViewFd, end, sizeof end - 1);
  if (EchoChanged) {
    // The job may have been put in the background meanwhile; with SIGTTOU
    // ignored the terminal's modes are put back all the same.
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGTTOU, &ignore, &previous);
    tcsetattr(ViewFd, TCSANOW, &SavedTerminal);
    sigaction(SIGTTOU, &previous, nullptr);
    EchoChanged = false;
  }
}

void EndTerminalView() {
  ViewKind kind = TerminalViewKind;
  if (kind == ViewKind::Terminal) {
    // The last refresh, while the view still draws.
    TerminalViewHold = 0;
    RefreshTerminalView();
  }
  TerminalViewKind = ViewKind::None;  // every end ends the view once
  if (kind == ViewKind::Terminal) {
    EndTerminal();
  } else if (kind == ViewKind::Dump && !StandardOutputCarriedFile) {
    std::string text = ScreenDumpText();
    WriteAll(ViewFd, text.data(), text.size());
  }
}

// On a terminal the bytes are shown as the console device would: teletype
// output at the cursor, tabs to the next multiple of eight columns.
static void ShowOnTerminal(const std::uint8_t* bytes, std::size_t count) {
  ++TerminalViewHold;
  for (std::size_t i = 0; i < count; ++i) {
    Registers r{};
    if (bytes[i] == '\t') {
      do {
        r = Registers{};
        r.AH = 0x0E;
        r.AL = ' ';
        VideoInterrupt(r);
      } while (Adapter.CursorColumn[Adapter.ActivePage & 7] % 8 != 0);
      continue;
    }
    r.AH = 0x0E;
    r.AL = bytes[i];
    VideoInterrupt(r);
  }
  --TerminalViewHold;
  RefreshTerminalView();
}

int WriteStandardOutput(const void* bytes, std::size_t count) {
  if (TerminalViewKind == ViewKind::Terminal) {
    ShowOnTerminal(static_cast<const std::uint8_t*>(bytes), count);
    return DosOk;
  }
  if (count == 0) return DosOk;
  if (TerminalViewKind == ViewKind::Dump) StandardOutputCarriedFile = true;
  int fd = TerminalViewKind == ViewKind::Dump ? ViewFd : 1;
  if (!WriteAll(fd, static_cast<const char*>(bytes), count)) return DosErrorFromErrno(errno);
  return DosOk;
}
