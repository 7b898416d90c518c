// greet-view in a real terminal (tmux, 80 x 25): every cell of the page
// shows its glyph and colours, in 16 colours and in 24 bits, every row
// black to column 80 after its last shown cell; and a picture is refused
// there.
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
// The PC's colours 0-15 as the colour adapter shows them.
const int PcRgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                       0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

struct Colours {
  bool Ice, TrueColour;
};

// A cell as tmux should hold it: glyph, colours and blink.
PaneCell CellShown(const std::string& glyph, int foreground, int background, bool blink, bool trueColour) {
  if (trueColour) return PaneCell{glyph, 38, 48, blink, PcRgb[foreground], PcRgb[background]};
  return PaneCell{glyph, AnsiForeground[foreground], AnsiForeground[background] + 10, blink, -1, -1};
}

void ExpectCell(const PaneCell& got, const PaneCell& want) {
  EXPECT_EQ(got.Glyph, want.Glyph);
  EXPECT_EQ(got.Foreground, want.Foreground);
  EXPECT_EQ(got.Background, want.Background);
  EXPECT_EQ(got.Blink, want.Blink);
  EXPECT_EQ(got.ForegroundRgb, want.ForegroundRgb);
  EXPECT_EQ(got.BackgroundRgb, want.BackgroundRgb);
}

class InTerminal : public testing::TestWithParam<Colours> {};

TEST_P(InTerminal, EveryCellAsThePageSays) {
  Colours colours = GetParam();
  bool ice = colours.Ice;
  std::string bbs = DataPath("bulletin.bbs");
  std::string view = ShellQuote(GREET_VIEW_BINARY);
  // The colours from the environment, as a terminal that takes 24-bit
  // colours says it does.
  std::string command = std::string("unset COLORTERM; LC_ALL=C.UTF-8 ASAN_OPTIONS=verify_asan_link_order=0 ") +
                        (colours.TrueColour ? "COLORTERM=truecolor " : "") + view + (ice ? " --ice " : " ") +
                        ShellQuote(bbs) + "; echo rc=$?; " + view + " --png " + ShellQuote(bbs) +
                        "; echo png=$?; sleep 30";
  TmuxSession session;
  StartTmux(session, 80, 25, "", command);
  ASSERT_TRUE(WaitForPane(session, "png=")) << CapturePane(session);

  Page page;
  std::string message;
  FileIdentity read;
  ASSERT_TRUE(ReadDisplayFile(bbs, page, read, message)) << message;
  ASSERT_EQ(page.Rows, 16u);
  ASSERT_EQ(page.BlankAttribute, 0x07);
  std::vector<std::vector<PaneCell>> pane = ParsePane(CapturePane(session, true, true));
  ASSERT_GE(pane.size(), 25u);
  for (std::size_t row = 0; row < page.Rows; ++row) {
    SCOPED_TRACE("row " + std::to_string(row + 1));
    // Every row written to its last column, and no further.
    ASSERT_EQ(pane[row].size(), std::size_t(PageColumns));
    const std::uint8_t* cells = PageRow(page, row);
    int shown = ShownCells(cells, ice);
    for (int column = 0; column < PageColumns; ++column) {
      SCOPED_TRACE("column " + std::to_string(column + 1));
      if (column >= shown) {
        // After the last shown cell: spaces, light grey on black.
        ExpectCell(pane[row][column], CellShown(" ", 7, 0, false, colours.TrueColour));
        continue;
      }
      std::uint8_t attribute = cells[2 * column + 1];
      ExpectCell(pane[row][column], CellShown(Cp437ToUtf8(cells[2 * column]), attribute & 0x0F,
                                              BackgroundColour(attribute, ice),
                                              !ice && (attribute & 0x80) != 0, colours.TrueColour));
    }
  }
  std::vector<std::string> lines = SplitLines(CapturePane(session));
  EXPECT_EQ(lines[16], "rc=0");
  EXPECT_EQ(lines[17], "greet-view: --png: no picture to a terminal; use -o FILE or a pipe");
  EXPECT_EQ(lines[18], "png=2");
}

INSTANTIATE_TEST_SUITE_P(Colours, InTerminal,
                         testing::Values(Colours{false, false}, Colours{true, false}, Colours{false, true},
                                         Colours{true, true}),
                         [](const testing::TestParamInfo<Colours>& info) {
                           return std::string(info.param.Ice ? "Ice" : "Blink") +
                                  (info.param.TrueColour ? "TrueColour" : "");
                         });

}  // namespace
