// The web page in a real browser: headless Chromium takes a screenshot and
// the test, measuring the cell size on the rendered page, checks the colours
// of a few cells.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/child_env.h"
#include "tests/support/file_bytes.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "tests/view/png_image.h"
#include "tests/view/view_run.h"

namespace {

bool RowHas(const Picture& p, int y, Rgb colour) {
  for (int x = 0; x < p.Width; ++x)
    if (PixelAt(p, x, y) == colour) return true;
  return false;
}

// The pixel of a cell's area nearest to a colour, and how near it is.
int NearestIn(const Picture& p, double left, double top, double width, double height, Rgb colour) {
  int best = 256;
  for (int y = int(std::ceil(top)); y < int(top + height); ++y)
    for (int x = int(std::ceil(left)); x < int(left + width); ++x) {
      int d = Distance(PixelAt(p, x, y), colour);
      if (d < best) best = d;
    }
  return best;
}

}  // namespace

TEST(Browser, TheWebPageShowsTheCellsInTheirPlacesAndColours) {
  std::string chromium = FindTool({"chromium-headless-shell", "chromium", "chromium-browser"});
  ASSERT_FALSE(chromium.empty()) << "chromium-headless-shell (or chromium) not found";
  TempDir dir;
  RunResult view = RunView({"--html", DataPath("bulletin.bbs"), "-o", dir / "bulletin.html"});
  ASSERT_EQ(view.ExitCode, 0) << view.Stderr;

  Command c;
  c.Args = {chromium};
  if (geteuid() == 0) c.Args.push_back("--no-sandbox");
  for (const char* flag : {"--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                           "--disable-component-update", "--disable-sync", "--hide-scrollbars",
                           "--force-device-scale-factor=1", "--window-size=800,400"})
    c.Args.push_back(flag);
  c.Args.push_back("--user-data-dir=" + (dir / "profile"));
  c.Args.push_back("--screenshot=" + (dir / "shot.png"));
  c.Args.push_back("file://" + (dir / "bulletin.html"));
  // Whatever the browser keeps of its own stays in the temporary directory.
  c.Env = EnvironmentWith({"HOME=" + dir.Path, "XDG_CONFIG_HOME=" + (dir / "config"),
                           "XDG_CACHE_HOME=" + (dir / "cache")});
  RunResult r = RunProcess(c);
  ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
  Picture shot;
  std::string error;
  ASSERT_TRUE(DecodePng(ReadFile(dir / "shot.png"), shot, error)) << error;

  // The header box: its blue from page row 2 to row 5 and from column 2 to
  // column 76 gives the cell size.
  int top = 0;
  while (top < shot.Height && !RowHas(shot, top, Blue)) ++top;
  int bottom = top;
  while (bottom < shot.Height && RowHas(shot, bottom, Blue)) ++bottom;
  ASSERT_LT(top, shot.Height) << "no blue box";
  double cellHeight = (bottom - top) / 4.0;
  int y = top + 1, left = 0, right = shot.Width;
  while (left < shot.Width && !(PixelAt(shot, left, y) == Blue)) ++left;
  while (right > left && !(PixelAt(shot, right - 1, y) == Blue)) --right;
  double cellWidth = (right - left) / 75.0;
  ASSERT_GT(cellHeight, 8);
  ASSERT_GT(cellWidth, 4);
  // The first row, empty, is where it belongs: the box starts one row down
  // and one column in.
  EXPECT_NEAR(top, cellHeight, 1.5);
  EXPECT_NEAR(left, cellWidth, 1.5);
  for (int row = 0; row < top; ++row) EXPECT_FALSE(RowHas(shot, row, Blue)) << row;

  auto cellLeft = [&](int column) { return (column - 1) * cellWidth; };
  auto cellTop = [&](int row) { return (row - 1) * cellHeight; };
  // A box edge on its blue background: the corners of the title's left
  // edge cell (row 3, column 2), around the black line.
  double x0 = cellLeft(2), y0 = cellTop(3);
  for (double dx : {1.5, cellWidth - 1.5})
    for (double dy : {1.5, cellHeight - 1.5}) EXPECT_EQ(PixelAt(shot, int(x0 + dx), int(y0 + dy)), Blue);
  // The first caller's name, yellow on black (row 7, columns 3 to 8).
  for (int column = 3; column <= 8; ++column) {
    SCOPED_TRACE("column " + std::to_string(column));
    EXPECT_LE(NearestIn(shot, cellLeft(column), cellTop(7), cellWidth, cellHeight, Yellow), 40);
    EXPECT_EQ(PixelAt(shot, int(cellLeft(column) + 1), int(cellTop(7) + 1)), Black);
  }
  // Nothing yellow on the empty row above it or in the blue box.
  EXPECT_GT(NearestIn(shot, 0, cellTop(6), 80 * cellWidth, cellHeight, Yellow), 100);
  EXPECT_GT(NearestIn(shot, cellLeft(2), cellTop(2), 75 * cellWidth, 4 * cellHeight, Yellow), 100);
}
