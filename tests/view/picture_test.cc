// greet-view's pictures, decoded: the page's cells in the PC font, 8 pixels
// a column and 16 a row, in the colours the page says.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/view/png_image.h"
#include "tests/view/view_run.h"

namespace {

constexpr int CellWidth = 8, CellHeight = 16;

// The picture of a display file, or a failed assertion saying why not.
void PictureOf(const std::vector<std::string>& args, Picture& picture) {
  RunResult r = RunView(args);
  ASSERT_EQ(r.ExitCode, 0) << "greet-view --png failed (built without libansilove?): " << r.Stderr;
  std::string error;
  ASSERT_TRUE(DecodePng(r.Stdout, picture, error)) << error;
}

// The colours of a cell's pixels, counted.
struct CellPixels {
  int Foreground = 0, Background = 0, Other = 0;
  bool RightEdge = false, BottomEdge = false, LeftEdge = false, TopEdge = false;
};

CellPixels Count(const Picture& p, int column, int row, Rgb fg, Rgb bg) {
  CellPixels c;
  for (int y = 0; y < CellHeight; ++y)
    for (int x = 0; x < CellWidth; ++x) {
      Rgb pixel = PixelAt(p, column * CellWidth + x, row * CellHeight + y);
      if (pixel == fg) {
        ++c.Foreground;
        c.LeftEdge |= x == 0;
        c.RightEdge |= x == CellWidth - 1;
        c.TopEdge |= y == 0;
        c.BottomEdge |= y == CellHeight - 1;
      } else if (pixel == bg) {
        ++c.Background;
      } else {
        ++c.Other;
      }
    }
  return c;
}


}  // namespace

TEST(Picture, TheBulletinsCells) {
  Picture p;
  ASSERT_NO_FATAL_FAILURE(PictureOf({"--png", DataPath("bulletin.bbs")}, p));
  // Every row of the page, the empty first one included.
  ASSERT_EQ(p.Width, 80 * CellWidth);
  ASSERT_EQ(p.Height, 16 * CellHeight);
  for (int column : {0, 40, 79}) EXPECT_EQ(Count(p, column, 0, Yellow, Black).Background, 128) << column;

  // The header's top-left corner, black on blue: a line to the right edge
  // and one down to the bottom edge, nothing in the top-left corner.
  CellPixels corner = Count(p, 1, 1, Black, Blue);
  EXPECT_EQ(corner.Other, 0);
  EXPECT_GT(corner.Foreground, 0);
  EXPECT_TRUE(corner.RightEdge && corner.BottomEdge);
  EXPECT_FALSE(corner.LeftEdge || corner.TopEdge);
  // The top edge: one line across the whole cell.
  CellPixels edge = Count(p, 2, 1, Black, Blue);
  EXPECT_EQ(edge.Other, 0);
  EXPECT_TRUE(edge.LeftEdge && edge.RightEdge);
  EXPECT_FALSE(edge.TopEdge || edge.BottomEdge);
  // The double right edge in light blue, from top to bottom.
  CellPixels right = Count(p, 75, 2, LightBlue, Blue);
  EXPECT_EQ(right.Other, 0);
  EXPECT_TRUE(right.TopEdge && right.BottomEdge);
  // A blank inside the box: all blue.
  EXPECT_EQ(Count(p, 3, 2, Black, Blue).Background, 128);
  // The first caller, "M" in yellow on black, the cell before it blank.
  CellPixels m = Count(p, 2, 6, Yellow, Black);
  EXPECT_EQ(m.Other, 0);
  EXPECT_GT(m.Foreground, 10);
  EXPECT_GT(m.Background, 40);
  EXPECT_EQ(Count(p, 1, 6, Yellow, Black).Background, 128);
  // The blinking count line: light magenta on black, glyph shown.
  CellPixels t = Count(p, 15, 11, LightMagenta, Black);
  EXPECT_EQ(t.Other, 0);
  EXPECT_GT(t.Foreground, 10);
}

TEST(Picture, IceColoursMakeBit7ABrightBackground) {
  Picture p;
  ASSERT_NO_FATAL_FAILURE(PictureOf({"--png", "--ice", DataPath("bulletin.bbs")}, p));
  // The count line's 0x8D: light magenta on dark grey.
  CellPixels t = Count(p, 15, 11, LightMagenta, DarkGrey);
  EXPECT_EQ(t.Other, 0);
  EXPECT_GT(t.Foreground, 10);
  EXPECT_EQ(Count(p, 0, 11, LightMagenta, DarkGrey).Background, 128);
  // Without bit 7 nothing changes: the box is blue, the callers on black.
  EXPECT_EQ(Count(p, 3, 2, Black, Blue).Background, 128);
  EXPECT_EQ(Count(p, 1, 6, Yellow, Black).Background, 128);
}

TEST(Picture, Bit7WithoutIceIsNotABrightBackground) {
  TempDir dir;
  // 0x80: blinking black on black, which the picture shows as black.
  WriteFile(dir / "blink.bbs", "@80@  @8F@AB@F4@CD\r\n");
  Picture p;
  ASSERT_NO_FATAL_FAILURE(PictureOf({"--png", dir / "blink.bbs"}, p));
  EXPECT_EQ(Count(p, 0, 0, Black, Black).Other, 0);
  EXPECT_EQ(Count(p, 2, 0, Colour("#FFFFFF"), Black).Other, 0);
  EXPECT_EQ(Count(p, 4, 0, Colour("#AA0000"), Colour("#AAAAAA")).Other, 0);
  ASSERT_NO_FATAL_FAILURE(PictureOf({"--png", "--ice", dir / "blink.bbs"}, p));
  EXPECT_EQ(Count(p, 0, 0, Black, DarkGrey).Background, 128);
  EXPECT_EQ(Count(p, 4, 0, Colour("#AA0000"), Colour("#FFFFFF")).Other, 0);
}

TEST(Picture, APageWithoutRowsIsOneBlankRow) {
  TempDir dir;
  WriteFile(dir / "empty.bbs", "@1F@@CLS@\r\n@PAUSE@\r\n");
  Picture p;
  ASSERT_NO_FATAL_FAILURE(PictureOf({"--png", dir / "empty.bbs", "-o", "-"}, p));
  ASSERT_EQ(p.Width, 640);
  ASSERT_EQ(p.Height, 16);
  for (int column = 0; column < 80; ++column) EXPECT_EQ(Count(p, column, 0, Black, Blue).Background, 128);
}

TEST(Picture, WrittenToAFile) {
  TempDir dir;
  RunResult r = RunView({"--png", DataPath("bulletin.bbs"), "-o", dir / "bulletin.png"});
  ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
  EXPECT_EQ(r.Stdout, "");
  EXPECT_EQ(ReadFile(dir / "bulletin.png"), RunView({"--png", DataPath("bulletin.bbs")}).Stdout);
}
