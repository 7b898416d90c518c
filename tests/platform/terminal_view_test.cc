// The terminal view on a pseudo-terminal: what is sent for what changed.
#include "platform/terminal_view.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/bios_video.h"
#include "platform/console.h"
#include "platform/video_adapter.h"
#include "tests/support/pseudo_terminal.h"

// Compares the exact bytes the terminal view writes to the slave end of a pseudo-terminal with
// what each change to the emulated screen should cost. A test calls Start to set size and locale
// and begin the view, usually drains the first drawing with Sent, then changes the adapter through
// its memory, the BIOS or the console and looks at the next Sent. A reader thread moves bytes from
// the master end into received_, which mutex_ guards, and arrived_ wakes the waiting Sent. The
// adapter and the view are globals, so what one test sets is still there for the next unless it is
// set again.
class TerminalViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = getenv("LC_ALL");
    savedLocale_ = old ? old : "";
    hadLocale_ = old != nullptr;
    ASSERT_TRUE(OpenPseudoTerminal(terminal_));
    termios raw{};
    tcgetattr(terminal_.Slave, &raw);
    // Raw mode switches output processing off: a "\n" from the view is not turned into "\r\n" on
    // the way, so the tests can compare byte for byte.
    cfmakeraw(&raw);
    tcsetattr(terminal_.Slave, TCSANOW, &raw);
    // A reader keeps the terminal drained, so that a large drawing never
    // waits for the test.
    reader_ = std::thread([this] {
      char buffer[4096];
      for (;;) {
        ssize_t n = read(terminal_.Master, buffer, sizeof buffer);
        // Once the last slave descriptor is closed, read gives 0 or an error, and either one ends
        // the thread.
        if (n <= 0) break;
        std::lock_guard<std::mutex> lock(mutex_);
        received_.append(buffer, std::size_t(n));
        arrived_.notify_all();
      }
    });
  }
  void TearDown() override {
    // Most tests never call EndTerminalView, so the view is marked as off here, before the
    // descriptor it writes to is closed.
    TerminalViewKind = ViewKind::None;
    if (hadLocale_)
      setenv("LC_ALL", savedLocale_.c_str(), 1);
    else
      unsetenv("LC_ALL");
    close(terminal_.Slave);  // the reader sees the end
    terminal_.Slave = -1;
    // TearDown also runs when SetUp stopped at its ASSERT, before the thread was started; there is
    // nothing to join then. A thread still joinable at destruction would terminate the process.
    if (reader_.joinable()) reader_.join();
  }

  // Size and locale must be in place before the view starts: the adapter's dimensions and the
  // choice between UTF-8 and ASCII glyphs follow from them. A test may call this again to begin
  // afresh on the same terminal.
  void Start(int columns, int rows, const char* locale = "C.UTF-8") {
    SetTerminalSize(terminal_, columns, rows);
    setenv("LC_ALL", locale, 1);
    StartTerminalViewOn(terminal_.Slave);
  }

  // Everything the view has sent since the last call: a mark written after it
  // arrives after it.
  std::string Sent() {
    static const std::string mark = "<end of what was sent>";
    if (write(terminal_.Slave, mark.data(), mark.size()) != ssize_t(mark.size())) return "?";
    std::unique_lock<std::mutex> lock(mutex_);
    // The mark may arrive split over several reads, so the whole buffer is searched at each
    // wake-up. After five seconds without it the result is "?", which no expected output equals.
    arrived_.wait_for(lock, std::chrono::seconds(5),
                      [this] { return received_.find(mark) != std::string::npos; });
    std::size_t at = received_.find(mark);
    if (at == std::string::npos) return "?";
    std::string out = received_.substr(0, at);
    // Only the bytes up to and including the mark go; later ones stay for the next call.
    received_.erase(0, at + mark.size());
    return out;
  }

  PseudoTerminal terminal_;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::string received_;
  std::string savedLocale_;
  // Tells an unset LC_ALL from an empty one, which savedLocale_ alone cannot.
  bool hadLocale_ = false;
};

// Writes a cell behind the view's back, character byte first and attribute second; nothing is sent
// until something refreshes the view. Column and row count from 0, while the terminal's sequences
// count from 1.
static void PutCell(int column, int row, std::uint8_t character, std::uint8_t attribute) {
  std::uint32_t cell = CellAddress(Adapter.ActivePage, std::uint8_t(column), std::uint8_t(row));
  Adapter.Memory[cell] = character;
  Adapter.Memory[cell + 1] = attribute;
}

// Columns stop at 255, and rows are cut so that the screen fits 32 KB of two-byte cells, 16384 in
// all: 255 x 64 is 16320, and 100 x 163 is 16300, where one more row would be too many. A terminal
// that reports 0 x 0 gets 80 x 25, and one of 40 columns gets mode 1 instead of 3.
TEST_F(TerminalViewTest, TheAdapterTakesTheTerminalsSize) {
  struct Case {
    int columns, rows;
    std::uint8_t mode, adapterColumns, adapterRows;
  } cases[] = {{80, 25, 3, 80, 25},   {132, 50, 3, 132, 50}, {40, 25, 1, 40, 25},
               {1, 1, 3, 1, 1},       {255, 100, 3, 255, 64}, {300, 300, 3, 255, 64},
               {100, 200, 3, 100, 163}, {0, 0, 3, 80, 25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    Start(c.columns, c.rows);
    EXPECT_EQ(TerminalViewKind, ViewKind::Terminal);
    EXPECT_EQ(Adapter.Kind, AdapterKind::Vga);
    EXPECT_EQ(Adapter.Mode, c.mode);
    EXPECT_EQ(Adapter.Columns, c.adapterColumns);
    EXPECT_EQ(Adapter.Rows, c.adapterRows);
    // Setting an 80-column mode gives the terminal's size again.
    Registers r{};
    // AH is 0, the BIOS call that sets a mode, and AL holds the mode.
    r.AX = c.mode;
    VideoInterrupt(r);
    EXPECT_EQ(Adapter.Columns, c.adapterColumns);
    EXPECT_EQ(Adapter.Rows, c.adapterRows);
    Sent();
  }
}

TEST_F(TerminalViewTest, StartClearsAndDrawsEveryCellInLightGreyOnBlack) {
  Start(80, 25);
  std::string sent = Sent();
  // In order: autowrap off, attributes reset, cursor home, screen erased, then the move and
  // colours of the first cell. Searching backwards from position 0 makes this a test of the
  // beginning only.
  EXPECT_EQ(sent.rfind("\x1b[?7l\x1b[0m\x1b[H\x1b[2J\x1b[1;1H\x1b[0;37;40m", 0), 0u) << sent;
  EXPECT_EQ(sent.find("\x1b[?1049h"), std::string::npos);  // no alternate screen
  std::size_t spaces = 0;
  for (char c : sent) spaces += c == ' ';
  // None of the escape sequences contains a space, so the spaces count the cells drawn.
  EXPECT_EQ(spaces, 80u * 25);
}

TEST_F(TerminalViewTest, OneChangedCellSendsOnlyThatCell) {
  Start(80, 25);
  Sent();
  RefreshTerminalView();
  EXPECT_EQ(Sent(), "");  // nothing changed, nothing sent
  PutCell(4, 2, 'X', 0x07);
  RefreshTerminalView();
  // Where, what, and the cursor back where the emulated one stands.
  std::string sent = Sent();
  // Column 4, row 2 becomes "3;5", row first. No colours are sent, because 0x07 is still in force
  // from the first drawing.
  EXPECT_EQ(sent, "\x1b[3;5HX\x1b[1;1H");
  EXPECT_LE(sent.size(), 16u);
  PutCell(5, 2, 'Y', 0x07);
  PutCell(6, 2, 'Z', 0x07);
  // After 'Z' in column 6 the terminal's own cursor stands in column 7. Putting the emulated one
  // there too makes the closing move needless.
  Adapter.CursorColumn[0] = 7;
  Adapter.CursorRow[0] = 2;
  RefreshTerminalView();
  EXPECT_EQ(Sent(), "\x1b[3;6HYZ");  // the cursor is already there
}

// The low four bits are the foreground, the next three the background, and the top bit blinks. The
// PC counts blue as 1 and red as 4, ANSI the other way round, so 0x1E gives 93 (bright yellow) on
// 44 (blue), and 0x8A gives 92 on 40 with ";5" for the blink.
TEST_F(TerminalViewTest, ColoursAreAlwaysExplicit) {
  struct Case {
    std::uint8_t attribute;
    const char* sgr;
  } cases[] = {
      {0x07, "\x1b[0;37;40m"},    {0x1E, "\x1b[0;93;44m"},   {0x4F, "\x1b[0;97;41m"},
      {0x31, "\x1b[0;34;46m"},    {0x64, "\x1b[0;31;43m"},   {0x56, "\x1b[0;33;45m"},
      {0x70, "\x1b[0;30;47m"},    {0x08, "\x1b[0;90;40m"},   {0x2B, "\x1b[0;96;42m"},
      {0x8A, "\x1b[0;92;40;5m"},  {0xFD, "\x1b[0;95;47;5m"}, {0x0C, "\x1b[0;91;40m"},
  };
  Start(80, 25);
  Sent();
  for (const Case& c : cases) {
    PutCell(10, 10, 'c', c.attribute);
    RefreshTerminalView();
    std::string expected = std::string("\x1b[11;11H") + c.sgr + "c\x1b[1;1H";
    if (c.attribute == 0x07) expected = "\x1b[11;11Hc\x1b[1;1H";  // still the colours last sent
    EXPECT_EQ(Sent(), expected) << std::hex << int(c.attribute);
    // Back to grey, so that every case starts with 0x07 as the colours last sent and does not
    // depend on the case before it.
    PutCell(10, 10, 'c', 0x07);
    RefreshTerminalView();
    Sent();
  }
}

TEST_F(TerminalViewTest, GlyphsInUtf8OrAsciiByLocale) {
  Start(80, 25, "C.UTF-8");
  Sent();
  PutCell(0, 0, 0xC9, 0x07);
  PutCell(1, 0, 0x01, 0x07);
  RefreshTerminalView();
  // The terminal's cursor already stood on the first cell.
  EXPECT_EQ(Sent(), "\xE2\x95\x94\xE2\x98\xBA\x1b[1;1H");
  // The second start draws the whole screen again, which Sent discards. Under the "C" locale the
  // same corner 0xC9 comes out as "+".
  Start(80, 25, "C");
  Sent();
  PutCell(0, 0, 0xC9, 0x07);
  PutCell(1, 0, 0xCD, 0x07);
  RefreshTerminalView();
  EXPECT_EQ(Sent(), "+-\x1b[1;1H");
}

TEST_F(TerminalViewTest, TheCursorFollowsItsPositionAndItsOffBit) {
  Start(80, 25);
  Sent();
  Registers r{};
  r.AH = 0x01;
  // Bit 5 of CH, here 0x26, hides the cursor; the 0x06 further down has it clear. Each of these
  // BIOS calls sends its sequence without a refresh, and a move is sent even while the cursor is
  // hidden.
  r.CX = 0x2607;
  VideoInterrupt(r);
  EXPECT_EQ(Sent(), "\x1b[?25l");
  r = Registers{};
  r.AH = 0x02;
  r.DX = 0x1803;  // row 24, column 3
  VideoInterrupt(r);
  EXPECT_EQ(Sent(), "\x1b[25;4H");
  r = Registers{};
  r.AH = 0x01;
  r.CX = 0x0607;
  VideoInterrupt(r);
  EXPECT_EQ(Sent(), "\x1b[?25h");
}

TEST_F(TerminalViewTest, TheBottomRightCellDrawsWithAutowrapOff) {
  Start(80, 25);
  Sent();
  PutCell(79, 24, 'Z', 0x07);
  // Put second but sent first: cells go out in screen order. The unchanged cells between the two
  // are skipped by a move.
  PutCell(0, 24, 'A', 0x07);
  RefreshTerminalView();
  // After the last column the terminal's cursor is not assumed to move on.
  EXPECT_EQ(Sent(), "\x1b[25;1HA\x1b[25;80HZ\x1b[1;1H");
}

TEST_F(TerminalViewTest, ConsoleTextDrawsOnceAndEndRestoresTheTerminal) {
  Start(80, 25);
  ConsoleStartup();
  Sent();
  TextAttribute = 0x1E;
  ConsoleWrite("Hi\r\n");
  EXPECT_EQ(Sent(), "\x1b[0;93;44mHi\x1b[2;1H");
  Registers r{};
  r.AH = 0x01;
  r.CX = 0x2607;
  VideoInterrupt(r);
  Sent();
  EndTerminalView();
  // Colours reset, the cursor shown again although the program had hidden it, and autowrap back
  // on.
  EXPECT_EQ(Sent(), "\x1b[0m\x1b[?25h\x1b[?7h");
  EXPECT_EQ(TerminalViewKind, ViewKind::None);
  EndTerminalView();  // only once
  EXPECT_EQ(Sent(), "");
}

// Cells put straight into video memory (a direct restore) draw at the next
// console call; when the program ends first, its end still draws them.
TEST_F(TerminalViewTest, EndDrawsWhatWasNotYetShown) {
  Start(80, 25);
  Sent();
  PutCell(2, 0, 'W', 0x1E);
  Adapter.CursorColumn[0] = 0;
  Adapter.CursorRow[0] = 24;
  EndTerminalView();
  // The waiting cell comes first, then the move to the emulated cursor on row 25, and the
  // restoring sequences last.
  EXPECT_EQ(Sent(), "\x1b[1;3H\x1b[0;93;44mW\x1b[25;1H\x1b[0m\x1b[?25h\x1b[?7h");
}

TEST_F(TerminalViewTest, StandardOutputBytesGoThroughTeletypeAtTheCursor) {
  Start(80, 25);
  ConsoleStartup();
  Sent();
  const char bytes[] = "ab\r\nc\td";
  EXPECT_EQ(WriteStandardOutput(bytes, sizeof bytes - 1), 0);
  auto at = [](int column, int row) { return Adapter.Memory[CellAddress(0, column, row)]; };
  EXPECT_EQ(at(0, 0), 'a');
  EXPECT_EQ(at(1, 0), 'b');
  EXPECT_EQ(at(0, 1), 'c');
  // 'c' leaves the cursor in column 1, the tab takes it to the next multiple of 8, and 'd' leaves
  // it in column 9.
  EXPECT_EQ(at(8, 1), 'd');  // the tab went on to column 8
  EXPECT_EQ(Adapter.CursorColumn[0], 9);
  std::string sent = Sent();
  EXPECT_NE(sent.find("ab"), std::string::npos) << sent;
}

// Stands outside the fixture because it closes the master itself, which the fixture's reader would
// be using. Nobody reads here, so the small size also keeps the first drawing short.
TEST(TerminalView, AGoneTerminalIsIgnored) {
  PseudoTerminal terminal;
  ASSERT_TRUE(OpenPseudoTerminal(terminal));
  SetTerminalSize(terminal, 10, 5);
  StartTerminalViewOn(terminal.Slave);
  ConsoleStartup();
  close(terminal.Master);  // what a hang-up leaves behind
  terminal.Master = -1;
  ConsoleWrite("still here");
  EndTerminalView();
  // The text still reaches the adapter's memory when the writes to the terminal fail.
  EXPECT_EQ(Adapter.Memory[0x8000], 's');
  EXPECT_EQ(TerminalViewKind, ViewKind::None);
}
