#include "tests/vevede/support.h"

#include <cstring>

#include "platform/io/console.h"

namespace {

using Border = WindowTest;

// Draws def's border the way OpenWindow does: inside a console window set to
// its rectangle.
void Draw(const WindowDef& def) {
  SetConsoleWindow(def.X1, def.Y1, def.X2, def.Y2);
  DrawBorder(def);
}

TEST_F(Border, ThreeByThreeWindow) {
  Start();
  WindowDef d = MakeDef(10, 5, 12, 7, HasBorder);
  std::memcpy(d.Border, BorderSets[BorderDouble], 8);
  d.BorderAttr = 0x1F;
  d.TopTitle = "ABC";
  d.TopTitleAttr = 0x2E;
  d.TopTitleAlign = AlignCenter;
  d.BottomTitle = "XY";
  d.BottomTitleAttr = 0x3D;
  d.BottomTitleAlign = AlignLeft;
  Draw(d);
  // One column of room: each title is cut to its first character.
  const Cell expected[3][3] = {
      {{0xC9, 0x1F}, {'A', 0x2E}, {0xBB, 0x1F}},
      {{0xBA, 0x1F}, {' ', 0x07}, {0xBA, 0x1F}},
      {{0xC8, 0x1F}, {'X', 0x3D}, {0xBC, 0x1F}},
  };
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(CellAt(10 + c, 5 + r), expected[r][c]) << c << "," << r;
  EXPECT_EQ(Console.TextAttribute, 0x3D);
  EXPECT_EQ(CellAt(9, 5), (Cell{' ', 0x07}));
  EXPECT_EQ(CellAt(13, 7), (Cell{' ', 0x07}));
}

struct TitleCase {
  const char* name;
  const char* title;
  std::uint8_t align;
  const char* row;  // the ten cells of the row; '-' is the side character
};

TEST_F(Border, TitlePlacementInWidthTen) {
  const TitleCase cases[] = {
      {"centred", "AB", AlignCenter, "+---AB---+"},
      {"right", "AB", AlignRight, "+------AB+"},
      {"left", "AB", AlignLeft, "+AB------+"},
      {"centred, odd room: extra blank right", "ABC", AlignCenter, "+--ABC---+"},
      {"cut to w - 2", "ABCDEFGHIJKL", AlignCenter, "+ABCDEFGH+"},
      {"cut to w - 2, right", "ABCDEFGHIJKL", AlignRight, "+ABCDEFGH+"},
      {"exactly w - 2", "12345678", AlignLeft, "+12345678+"},
      {"empty", "", AlignCenter, "+--------+"},
  };
  for (const TitleCase& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    WindowDef d = MakeDef(21, 3, 30, 8, HasBorder);
    d.BorderAttr = 0x1F;
    d.TopTitle = c.title;
    d.BottomTitle = c.title;
    d.TopTitleAlign = d.BottomTitleAlign = c.align;
    d.TopTitleAttr = 0x4E;
    d.BottomTitleAttr = 0x5A;
    Draw(d);
    for (int row : {3, 8}) {
      bool top = row == 3;
      for (int i = 0; i < 10; ++i) {
        char want = c.row[i];
        Cell expected;
        if (want == '+')
          expected = {BorderSets[BorderSingle][top ? (i == 0 ? 0 : 2) : (i == 0 ? 6 : 4)], 0x1F};
        else if (want == '-')
          expected = {BorderSets[BorderSingle][top ? 1 : 5], 0x1F};
        else
          expected = {static_cast<std::uint8_t>(want), static_cast<std::uint8_t>(top ? 0x4E : 0x5A)};
        EXPECT_EQ(CellAt(21 + i, row), expected) << "column " << i + 1 << (top ? " top" : " bottom");
      }
    }
    for (int row = 4; row <= 7; ++row) {
      EXPECT_EQ(CellAt(21, row), (Cell{0xB3, 0x1F}));
      EXPECT_EQ(CellAt(30, row), (Cell{0xB3, 0x1F}));
      EXPECT_EQ(CellAt(25, row), (Cell{' ', 0x07}));
    }
    TearDown();
  }
}

// An alignment above 2 sets no position: the top title follows the last
// border character drawn, the start of the bottom side.
TEST_F(Border, AlignmentAboveTwoWritesWhereTheCursorStands) {
  Start();
  WindowDef d = MakeDef(21, 3, 30, 8, HasBorder);
  d.TopTitle = "T1";
  d.TopTitleAlign = 3;
  d.TopTitleAttr = 0x4E;
  Draw(d);
  EXPECT_EQ(CellAt(22, 8), (Cell{'T', 0x4E}));
  EXPECT_EQ(CellAt(23, 8), (Cell{'1', 0x4E}));
  EXPECT_EQ(CellAt(22, 3), (Cell{0xC4, 0x1F}));
  EXPECT_EQ(CellAt(23, 3), (Cell{0xC4, 0x1F}));
}

// The border goes through the BIOS and the titles through the console,
// whatever way the console writes; the result is the same.
TEST_F(Border, SameThroughTheBios) {
  Start();
  WindowDef d = MakeDef(21, 3, 30, 8, HasBorder);
  d.TopTitle = "AB";
  d.TopTitleAlign = AlignCenter;
  d.TopTitleAttr = 0x4E;
  Draw(d);
  const std::string direct = ScreenBytes();
  TearDown();
  Start();
  Console.DirectVideo = false;
  Draw(d);
  EXPECT_EQ(ScreenBytes(), direct);
}

}  // namespace
