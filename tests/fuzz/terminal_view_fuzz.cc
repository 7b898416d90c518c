// Fuzz target: the terminal view fed arbitrary screen changes. The input is
// a terminal (columns, rows and a flags byte: UTF-8 locale, sizes past 255,
// no size at all) and then a script of changes: BIOS video calls with any
// registers (mode sets, cursor shapes and places, cell and teletype writes),
// cells put straight into video memory with or without telling the adapter,
// batches opened and closed, refreshes. The view draws on a pseudo-terminal
// whose output a reader thread collects; after every refresh a mark byte
// (0xFF, which the view never sends) is written behind it.
// Invariant: the output is only the sequences the view means to send
// (TerminalScreen), every move and glyph inside the terminal; after each
// refresh the terminal shows every cell of the screen that it has room for,
// glyph and colours, the cursor where the adapter has it (held inside the
// terminal) and shown or hidden as its shape says; and the end leaves the
// cursor shown, the colours reset and autowrap on.
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/cp437.h"
#include "platform/host/terminal_view.h"
#include "platform/pc/bios_video.h"
#include "platform/pc/video_adapter.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/terminal_screen.h"
#include "tests/support/pseudo_terminal.h"

namespace {

constexpr char Mark = '\xFF';
constexpr int MostOperations = 64;

PseudoTerminal Pty;
std::mutex Lock;
std::condition_variable Arrived;
std::string Received;
std::size_t MarksReceived = 0;

void DrainTerminal() {
  char buffer[65536];
  for (;;) {
    ssize_t n = read(Pty.Master, buffer, sizeof buffer);
    if (n <= 0) return;
    std::lock_guard<std::mutex> guard(Lock);
    Received.append(buffer, std::size_t(n));
    for (ssize_t i = 0; i < n; ++i) MarksReceived += buffer[i] == Mark;
    Arrived.notify_all();
  }
}

// What a refresh left the terminal to show.
struct Snapshot {
  int Columns = 0, Rows = 0;  // the part of the screen that the terminal has room for
  std::vector<std::uint8_t> Cells;
  int CursorColumn = 0, CursorRow = 0;
  int CursorVisible = 0;
};
std::vector<Snapshot> Snapshots;

void TakeSnapshot() {
  Snapshot s;
  std::uint8_t page = Adapter.ActivePage & 7;
  s.Columns = Adapter.Columns < Terminal.Columns ? Adapter.Columns : Terminal.Columns;
  s.Rows = Adapter.Rows < Terminal.Rows ? Adapter.Rows : Terminal.Rows;
  s.Cells.resize(std::size_t(s.Columns) * s.Rows * 2);
  for (int row = 0; row < s.Rows; ++row) {
    // A row's cells lie side by side in video memory.
    const std::uint8_t* first = CellPointer(page, 0, std::uint8_t(row));
    const std::uint8_t* last = CellPointer(page, std::uint8_t(s.Columns - 1), std::uint8_t(row));
    FUZZ_CHECK(first && last, "row %d of page %d lies outside video memory", row, page);
    std::memcpy(&s.Cells[std::size_t(row) * s.Columns * 2], first, std::size_t(s.Columns) * 2);
  }
  s.CursorColumn = Adapter.CursorColumn[page] < Terminal.Columns ? Adapter.CursorColumn[page]
                                                                 : Terminal.Columns - 1;
  s.CursorRow =
      Adapter.CursorRow[page] < Terminal.Rows ? Adapter.CursorRow[page] : Terminal.Rows - 1;
  s.CursorVisible = (Adapter.CursorType & 0x2000) ? 0 : 1;
  Snapshots.push_back(std::move(s));
}

void WriteMark() {
  while (write(Pty.Slave, &Mark, 1) != 1) {
  }
}

// The adapter's change hook while a script runs: the view's refresh, and
// what it should have drawn.
void RefreshAndMark() {
  RefreshTerminalView();
  TakeSnapshot();
  WriteMark();
}

std::string_view GlyphOf(std::uint8_t character) {
  static const std::string ascii = [] {
    std::string glyphs;
    for (int c = 0; c < 256; ++c) glyphs += Cp437ToAscii(std::uint8_t(c));
    return glyphs;
  }();
  return Terminal.UseUtf8 ? std::string_view(Cp437ToUtf8(character))
                          : std::string_view(ascii).substr(character, 1);
}

// The last segment is the end: its last refresh, then the cursor shown
// whatever its shape.
void CheckSegment(const TerminalScreen& screen, const Snapshot& s, std::size_t index, bool end) {
  for (int row = 0; row < s.Rows; ++row) {
    for (int column = 0; column < s.Columns; ++column) {
      const std::uint8_t* cell = &s.Cells[(std::size_t(row) * s.Columns + column) * 2];
      const TerminalScreen::Cell& shown = screen.At(column, row);
      FUZZ_CHECK(shown.View() == GlyphOf(cell[0]) && shown.Attribute == cell[1],
                 "after refresh %zu cell %d,%d shows \"%s\" in %02X, the screen has %02X in %02X",
                 index, column, row, Escaped(shown.View()).c_str(),
                 unsigned(shown.Attribute & 0xFF), cell[0], cell[1]);
    }
  }
  FUZZ_CHECK(screen.CursorColumn == s.CursorColumn && screen.CursorRow == s.CursorRow,
             "after refresh %zu the cursor stands at %d,%d, expected %d,%d", index,
             screen.CursorColumn, screen.CursorRow, s.CursorColumn, s.CursorRow);
  FUZZ_CHECK(screen.CursorVisible == (end ? 1 : s.CursorVisible),
             "after refresh %zu the cursor is %s", index,
             screen.CursorVisible == 1 ? "shown" : "hidden or unknown");
}

// The script's bytes; 0 once they have run out.
struct Script {
  const std::uint8_t* Bytes;
  std::size_t Size, Pos = 0;
  std::uint8_t Next() { return Pos < Size ? Bytes[Pos++] : 0; }
  std::uint16_t Word() {
    std::uint8_t low = Next();
    return std::uint16_t(low | Next() << 8);
  }
  bool Done() const { return Pos >= Size; }
};

void VideoCall(Script& script) {
  static const std::uint8_t functions[] = {0x00, 0x01, 0x02, 0x03, 0x05, 0x08,
                                           0x09, 0x0E, 0x0F, 0x12, 0x1A};
  Registers r{};
  r.AH = functions[script.Next() % std::size(functions)];
  r.AL = script.Next();
  r.BX = script.Word();
  r.CX = script.Word();
  r.DX = script.Word();
  VideoInterrupt(r);
}

// Cells put straight into video memory, as the console and the window
// manager write them: a run of characters in one attribute.
void DirectCells(Script& script, bool tell) {
  std::uint16_t segment = script.Next() & 1 ? 0xB800 : 0xB000;
  std::uint16_t offset = script.Word();
  std::uint8_t attribute = script.Next();
  int count = script.Next() % 32 + 1;
  for (int i = 0; i < count; ++i) {
    WriteVideoWord(segment, offset, std::uint16_t(script.Next() | attribute << 8));
    offset = std::uint16_t(offset + 2);
  }
  if (tell) AdapterChanged();
}

void RunScript(Script& script) {
  std::vector<std::unique_ptr<AdapterBatch>> batches;
  for (int n = 0; n < MostOperations && !script.Done(); ++n) {
    switch (script.Next() % 6) {
      case 0:
        VideoCall(script);
        break;
      case 1:
        DirectCells(script, true);
        break;
      case 2:
        DirectCells(script, false);
        break;
      case 3:
        if (batches.size() < 4) batches.push_back(std::make_unique<AdapterBatch>());
        break;
      case 4:
        if (!batches.empty()) batches.pop_back();
        break;
      case 5:
        RefreshAndMark();
        break;
    }
  }
  while (!batches.empty()) batches.pop_back();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!OpenPseudoTerminal(Pty)) Fail("cannot open a pseudo-terminal");
  termios raw{};
  tcgetattr(Pty.Slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(Pty.Slave, TCSANOW, &raw);
  std::thread(DrainTerminal).detach();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return -1;  // not kept: no terminal to draw on
  int columns = data[0] | (data[2] & 2 ? 256 : 0);
  int rows = data[1] | (data[2] & 4 ? 256 : 0);
  if (data[2] & 8) columns = rows = 0;  // a terminal that gives no size
  bool utf8 = data[2] & 1;
  SetTerminalSize(Pty, columns, rows);
  setenv("LC_ALL", utf8 ? "C.UTF-8" : "C", 1);

  ResetModuleState();
  Snapshots.clear();
  StartTerminalViewOn(Pty.Slave);
  FUZZ_CHECK(Terminal.Kind == ViewKind::Terminal,
             "the pseudo-terminal is not taken for a terminal");
  FUZZ_CHECK(
      Terminal.Columns >= 1 && Terminal.Rows >= 1 &&
          (columns == 0 || rows == 0 || (Terminal.Columns <= columns && Terminal.Rows <= rows)),
      "a terminal of %dx%d taken for %dx%d", columns, rows, Terminal.Columns, Terminal.Rows);
  TakeSnapshot();
  WriteMark();
  SetAdapterChangeHook(RefreshAndMark);
  Script script{data + 3, size - 3};
  RunScript(script);
  TakeSnapshot();
  EndTerminalView();
  WriteMark();

  std::string output;
  {
    std::unique_lock<std::mutex> guard(Lock);
    bool all = Arrived.wait_for(guard, std::chrono::seconds(30),
                                [] { return MarksReceived >= Snapshots.size(); });
    FUZZ_CHECK(all, "%zu of %zu marks arrived", MarksReceived, Snapshots.size());
    output.swap(Received);
    MarksReceived = 0;
  }
  TerminalScreen screen;
  screen.Start(Terminal.Columns, Terminal.Rows, Terminal.UseUtf8);
  std::size_t from = 0;
  for (std::size_t i = 0; i < Snapshots.size(); ++i) {
    std::size_t mark = output.find(Mark, from);
    screen.Feed(std::string_view(output).substr(from, mark - from));
    CheckSegment(screen, Snapshots[i], i, i + 1 == Snapshots.size());
    from = mark + 1;
  }
  FUZZ_CHECK(from == output.size(), "output after the last mark");
  FUZZ_CHECK(screen.Attribute == -1 && screen.Autowrap == 1,
             "the end leaves colours %d and autowrap %d", screen.Attribute, screen.Autowrap);
  // Freed within the run that made them, so that the fuzzer sees no leak.
  Snapshots.clear();
  ResetTerminalView();
  return 0;
}
