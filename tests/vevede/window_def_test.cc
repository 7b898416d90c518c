/*
 * Checks two pieces of plain data about a window: the area left for text inside its rectangle, and
 * the border character sets with their index names. Nothing here needs the console or a started
 * window manager, so the tests use no fixture.
 */
#include "tests/vevede/support.h"

namespace {

struct AreaCase {
  std::uint8_t flags;
  int x1, y1, x2, y2;
};

TEST(TextArea, BorderShrinksItUnlessInClient) {
  const AreaCase cases[] = {
      {0, 10, 5, 20, 9},
      {BorderInClient, 10, 5, 20, 9},
      {HasBorder, 11, 6, 19, 8},
      {HasBorder | BorderInClient, 10, 5, 20, 9},
      {HasBorder | 0x04 | 0x40 | 0x80, 11, 6, 19, 8},
  };
  for (const AreaCase& c : cases) {
    SCOPED_TRACE(int(c.flags));
    int x1, y1, x2, y2;
    TextArea(MakeDef(10, 5, 20, 9, c.flags), x1, y1, x2, y2);
    EXPECT_EQ(x1, c.x1);
    EXPECT_EQ(y1, c.y1);
    EXPECT_EQ(x2, c.x2);
    EXPECT_EQ(y2, c.y2);
  }
  // A 3 by 3 bordered window keeps one cell: 4 to 6 shrinks to 5 to 5 both ways.
  int x1, y1, x2, y2;
  TextArea(MakeDef(4, 4, 6, 6, HasBorder), x1, y1, x2, y2);
  EXPECT_EQ(x1, 5);
  EXPECT_EQ(x2, 5);
  EXPECT_EQ(y1, 5);
  EXPECT_EQ(y2, 5);
}

TEST(BorderSets, CodePageLineCharacters) {
  const std::uint8_t expected[4][8] = {
      {0xDA, 0xC4, 0xBF, 0xB3, 0xD9, 0xC4, 0xC0, 0xB3},
      {0xC9, 0xCD, 0xBB, 0xBA, 0xBC, 0xCD, 0xC8, 0xBA},
      {0xD5, 0xCD, 0xB8, 0xB3, 0xBE, 0xCD, 0xD4, 0xB3},
      {0xD6, 0xC4, 0xB7, 0xBA, 0xBD, 0xC4, 0xD3, 0xBA},
  };
  for (int set = 0; set < 4; ++set)
    for (int i = 0; i < 8; ++i) EXPECT_EQ(BorderSets[set][i], expected[set][i]) << set << " " << i;
  // The names index the rows of the table, so reordering the sets must change both together.
  EXPECT_EQ(BorderSingle, 0);
  EXPECT_EQ(BorderDouble, 1);
  EXPECT_EQ(BorderDoubleHorizontal, 2);
  EXPECT_EQ(BorderDoubleVertical, 3);
}

}  // namespace
