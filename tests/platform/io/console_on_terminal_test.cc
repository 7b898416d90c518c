// The console drawn by the terminal view on a pseudo-terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/dos/standard_output.h"
#include "platform/host/terminal_view.h"
#include "platform/io/console.h"
#include "platform/pc/bios_video.h"
#include "platform/pc/video_adapter.h"
#include "tests/support/screen_cells.h"
#include "tests/support/terminal_capture.h"

class ConsoleOnTerminal : public TerminalCapture {
 protected:
  void Start(int columns, int rows, const char* locale = "C.UTF-8") {
    // Size and locale must be set first, since the view takes the terminal's size when it starts.
    SizeAndLocale(columns, rows, locale);
    StartTerminalViewOn(terminal_.Slave);
  }
};

TEST_F(ConsoleOnTerminal, ConsoleTextDrawsOnceAndEndRestoresTheTerminal) {
  Start(80, 25);
  ConsoleStartup();
  // Sent also empties what was captured, so the next check sees only the output that follows.
  Sent();
  SetTextAttribute(0x1E);
  ConsoleWrite("Hi\r\n");
  EXPECT_EQ(Sent(), "\x1b[0;93;44mHi\x1b[2;1H");
  Registers r{};
  r.AH = 0x01;
  // The high byte 0x26 has bit 5 set, which hides the cursor; the end of the view must therefore
  // show it again.
  r.CX = 0x2607;
  VideoInterrupt(r);
  Sent();
  EndTerminalView();
  EXPECT_EQ(Sent(), "\x1b[0m\x1b[?25h\x1b[?7h");
  EXPECT_EQ(Terminal.Kind, ViewKind::None);
  EndTerminalView();  // only once
  EXPECT_EQ(Sent(), "");
}

TEST_F(ConsoleOnTerminal, StandardOutputBytesGoThroughTeletypeAtTheCursor) {
  Start(80, 25);
  ConsoleStartup();
  Sent();
  const char bytes[] = "ab\r\nc\td";
  // The size leaves out the string's closing NUL. Here a tab moves the cursor: after 'c' it stands
  // in column 1, goes on to 8, and 'd' leaves it at 9.
  EXPECT_EQ(WriteStandardOutput(bytes, sizeof bytes - 1).Code, 0);
  EXPECT_EQ(PageCharAt(0, 0, 0), 'a');
  EXPECT_EQ(PageCharAt(0, 1, 0), 'b');
  EXPECT_EQ(PageCharAt(0, 0, 1), 'c');
  EXPECT_EQ(PageCharAt(0, 8, 1), 'd');  // the tab went on to column 8
  EXPECT_EQ(Adapter.CursorColumn[0], 9);
  std::string sent = Sent();
  EXPECT_NE(sent.find("ab"), std::string::npos) << sent;
}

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
  // The text still reaches video memory. Its ten characters just fill the first of five rows, so
  // nothing scrolls and 's' stays in the first cell.
  EXPECT_EQ(*VideoBytes(0x8000, 1), 's');
  EXPECT_EQ(Terminal.Kind, ViewKind::None);
}
