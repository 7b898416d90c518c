// The terminal view on a pseudo-terminal: what is sent for what changed.
#include "platform/host/terminal_view.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/pc/bios_video.h"
#include "platform/pc/video_adapter.h"
#include "tests/support/screen_cells.h"
#include "tests/support/terminal_capture.h"

class TerminalViewTest : public TerminalCapture {
 protected:
  void Start(int columns, int rows, const char* locale = "C.UTF-8") {
    SizeAndLocale(columns, rows, locale);
    StartTerminalViewOn(terminal_.Slave);
  }
};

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
    EXPECT_EQ(Terminal.Kind, ViewKind::Terminal);
    EXPECT_EQ(Adapter.Kind, AdapterKind::Vga);
    EXPECT_EQ(Adapter.Mode, c.mode);
    EXPECT_EQ(Adapter.Columns, c.adapterColumns);
    EXPECT_EQ(Adapter.Rows, c.adapterRows);
    // Setting an 80-column mode gives the terminal's size again.
    Registers r{};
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
  EXPECT_EQ(sent.rfind("\x1b[?7l\x1b[0m\x1b[H\x1b[2J\x1b[1;1H\x1b[0;37;40m", 0), 0u) << sent;
  EXPECT_EQ(sent.find("\x1b[?1049h"), std::string::npos);  // no alternate screen
  std::size_t spaces = 0;
  for (char c : sent) spaces += c == ' ';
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
  EXPECT_EQ(sent, "\x1b[3;5HX\x1b[1;1H");
  EXPECT_LE(sent.size(), 16u);
  PutCell(5, 2, 'Y', 0x07);
  PutCell(6, 2, 'Z', 0x07);
  Adapter.CursorColumn[0] = 7;
  Adapter.CursorRow[0] = 2;
  RefreshTerminalView();
  EXPECT_EQ(Sent(), "\x1b[3;6HYZ");  // the cursor is already there
}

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
  PutCell(0, 24, 'A', 0x07);
  RefreshTerminalView();
  // After the last column the terminal's cursor is not assumed to move on.
  EXPECT_EQ(Sent(), "\x1b[25;1HA\x1b[25;80HZ\x1b[1;1H");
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
  EXPECT_EQ(Sent(), "\x1b[1;3H\x1b[0;93;44mW\x1b[25;1H\x1b[0m\x1b[?25h\x1b[?7h");
}

// A terminal that TERM does not name, or calls dumb, is drawn on as a file
// is: no escape sequence while the program runs, the picture at its end.
TEST_F(TerminalViewTest, ATerminalThatCannotDrawGetsThePictureAtTheEnd) {
  for (const char* term : {static_cast<const char*>(nullptr), "", "dumb"}) {
    SCOPED_TRACE(term ? "TERM=" + std::string(term) : "TERM unset");
    SetTerm(term);
    Start(80, 25);
    EXPECT_EQ(Terminal.Kind, ViewKind::Dump);
    PutText(2, 1, "Hello");
    RefreshTerminalView();
    EXPECT_EQ(Sent(), "");
    EndTerminalView();
    EXPECT_EQ(Sent(), "\n  Hello\n");
  }
}
