// The status window's colours on each kind of display, drawn in-process on
// the emulated adapter.
#include <gtest/gtest.h>

#include "platform/io/console.h"
#include "platform/pc/video_adapter.h"
#include "report/report.h"
#include "tests/support/program_run.h"
#include "tests/support/screen_cells.h"
#include "vevede/vevede.h"

namespace {

struct DisplayCase {
  const char* Name;
  AdapterKind Kind;
  bool Colour;
  std::uint8_t Mode;
  std::uint8_t Inside, Border, Titles;
};

// A failing case names its display.
void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.Name; }

class StatusWindowColours : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(StatusWindowColours, WindowBorderAndTitlesCanBeSeen) {
  const DisplayCase& c = GetParam();
  ResetAdapter(c.Kind, c.Colour, c.Mode, 80, 25);
  int code = RunAsProgram([] {
    ConsoleStartup();
    StartWindowManager();
    PrepareStatusWindow();
    OpenStatusWindow();
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(CharAt(11, 5), 0xD6);
  EXPECT_EQ(AttrAt(11, 5), c.Border);   // top-left corner
  EXPECT_EQ(AttrAt(66, 15), c.Border);  // bottom-right corner
  EXPECT_EQ(AttrAt(12, 6), c.Inside);
  EXPECT_EQ(AttrAt(65, 14), c.Inside);
  EXPECT_EQ(CharAt(20, 5), 'G');
  EXPECT_EQ(AttrAt(20, 5), c.Titles);  // top title
  EXPECT_EQ(CharAt(25, 15), '5');
  EXPECT_EQ(AttrAt(51, 15), c.Titles);  // bottom title's last character
  EXPECT_EQ(AttrAt(19, 5), c.Border);   // the border beside it
  // Outside the window the screen stays as the start-up cleared it.
  EXPECT_EQ(AttrAt(10, 5), 0x07);
  EXPECT_EQ(AttrAt(67, 15), 0x07);
}

// On a monochrome screen the titles are black on light grey: attribute 0
// would hide them.
INSTANTIATE_TEST_SUITE_P(
    Displays, StatusWindowColours,
    ::testing::Values(DisplayCase{"VgaColour", AdapterKind::Vga, true, 3, 0x70, 0x7F, 0x3F},
                      DisplayCase{"CgaColour", AdapterKind::Cga, true, 3, 0x70, 0x7F, 0x3F},
                      DisplayCase{"EgaMono", AdapterKind::Ega, false, 7, 0x07, 0x0F, 0x70},
                      DisplayCase{"MdaMono", AdapterKind::Mda, false, 7, 0x07, 0x0F, 0x70}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
