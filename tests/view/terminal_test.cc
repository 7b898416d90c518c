// greet-view in a real terminal (tmux, 80 x 25): every cell of the page
// shows its glyph and colours, and a picture is refused there.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/cp437.h"
#include "tests/support/pane_text.h"
#include "tests/support/shell_quote.h"
#include "tests/support/tmux_pane.h"
#include "tests/view/view_run.h"
#include "view/input_file.h"
#include "view/page.h"

namespace {

// The SGR colour numbers of the PC's colours 0-15.
const int AnsiForeground[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};

struct Expected {
  std::string Glyph;
  int Foreground, Background;
  bool Blink;
};

Expected CellShown(std::uint8_t glyph, std::uint8_t attribute, bool ice) {
  int background = BackgroundColour(attribute, ice);
  return Expected{Cp437ToUtf8(glyph), AnsiForeground[attribute & 0x0F],
                  AnsiForeground[background] + 10, !ice && (attribute & 0x80) != 0};
}

class InTerminal : public testing::TestWithParam<bool> {};

TEST_P(InTerminal, EveryCellAsThePageSays) {
  bool ice = GetParam();
  std::string bbs = DataPath("bulletin.bbs");
  std::string view = ShellQuote(GREET_VIEW_BINARY);
  std::string command = "LC_ALL=C.UTF-8 ASAN_OPTIONS=verify_asan_link_order=0 " + view +
                        (ice ? " --ice " : " ") + ShellQuote(bbs) + "; echo rc=$?; " + view + " --png " +
                        ShellQuote(bbs) + "; echo png=$?; sleep 30";
  TmuxSession session;
  StartTmux(session, 80, 25, "", command);
  ASSERT_TRUE(WaitForPane(session, "png=")) << CapturePane(session);

  Page page;
  std::string message;
  FileIdentity read;
  ASSERT_TRUE(ReadDisplayFile(bbs, page, read, message)) << message;
  ASSERT_EQ(page.Rows, 16u);
  std::vector<std::vector<PaneCell>> pane = ParsePane(CapturePane(session, true));
  ASSERT_GE(pane.size(), 25u);
  for (std::size_t row = 0; row < page.Rows; ++row) {
    const std::uint8_t* cells = PageRow(page, row);
    int shown = ShownCells(cells, ice);
    for (int column = 0; column < PageColumns; ++column) {
      SCOPED_TRACE("row " + std::to_string(row + 1) + " column " + std::to_string(column + 1));
      bool inPane = std::size_t(column) < pane[row].size();
      if (column >= shown) {
        // Left out: the terminal's own blank, if tmux shows it at all.
        if (inPane) {
          EXPECT_EQ(pane[row][column].Glyph, " ");
          EXPECT_EQ(pane[row][column].Background, -1);
        }
        continue;
      }
      ASSERT_TRUE(inPane);
      Expected e = CellShown(cells[2 * column], cells[2 * column + 1], ice);
      const PaneCell& cell = pane[row][column];
      EXPECT_EQ(cell.Glyph, e.Glyph);
      EXPECT_EQ(cell.Foreground, e.Foreground);
      EXPECT_EQ(cell.Background, e.Background);
      EXPECT_EQ(cell.Blink, e.Blink);
    }
  }
  std::vector<std::string> lines = SplitLines(CapturePane(session));
  EXPECT_EQ(lines[16], "rc=0");
  EXPECT_EQ(lines[17], "greet-view: --png: no picture to a terminal; use -o FILE or a pipe");
  EXPECT_EQ(lines[18], "png=2");
}

INSTANTIATE_TEST_SUITE_P(Colours, InTerminal, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Ice" : "Blink");
                         });

}  // namespace
