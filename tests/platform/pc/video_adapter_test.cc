#include "platform/pc/video_adapter.h"

#include <gtest/gtest.h>

#include <string>

TEST(VideoAdapter, ResetBlanksEveryPageAndHomesEveryCursor) {
  *VideoBytes(0x1234, 1) = 0x55;
  Adapter.CursorRow[3] = 9;
  Adapter.CursorType = 0x2000;
  ResetAdapter(AdapterKind::Cga, true, 3, 80, 25);
  const std::uint8_t* memory = VideoBytes(0, sizeof Adapter.Memory);
  for (std::size_t i = 0; i < sizeof Adapter.Memory; i += 2) {
    ASSERT_EQ(memory[i], 0x20) << i;
    ASSERT_EQ(memory[i + 1], 0x07) << i;
  }
  for (int page = 0; page < 8; ++page) {
    EXPECT_EQ(Adapter.CursorColumn[page], 0);
    EXPECT_EQ(Adapter.CursorRow[page], 0);
  }
  EXPECT_EQ(Adapter.CursorType, 0x0607);
  EXPECT_EQ(Adapter.ActivePage, 0);
  EXPECT_EQ(Adapter.Kind, AdapterKind::Cga);
}

// A fill reaches each page when it is first reached, whichever way: what
// was written to a page before the fill is gone, what is written after it
// stays, and bytes either side of a page's edge are both the fill's.
TEST(VideoAdapter, AFillIsWhatEveryPageHoldsWhenReached) {
  ResetAdapter();
  WriteVideoByte(0xB000, 0x3000, 'a');
  *VideoBytes(0x8FFF, 1) = 'b';
  FillVideoMemory('x', 0x1F);
  WriteVideoByte(0xB000, 0x5001, 0x4E);
  EXPECT_EQ(ReadVideoByte(0xB000, 0x3000), 'x');
  EXPECT_EQ(ReadVideoWord(0xB000, 0x5000), 0x4E78);
  EXPECT_EQ(ReadVideoWord(0xB000, 0x8FFF), 0x781F);  // across the edge of two pages
  const std::uint8_t* row = RowCells(0, 0, 0, 79);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(row), 4), "x\x1Fx\x1F");
  const std::uint8_t* all = VideoBytes(0, sizeof Adapter.Memory);
  for (std::size_t i = 0; i < sizeof Adapter.Memory; i += 2)
    ASSERT_EQ(all[i + 1], i == 0x5000 ? 0x4E : 0x1F) << i;
  EXPECT_EQ(VideoBytes(0xFFFF, 2), nullptr);
}

TEST(VideoAdapter, PageSegments) {
  // A page's step is its cell bytes rounded up, divided by 16. For 132 x 50 that is 13200 bytes,
  // rounded to 16384, so page 1 starts 400h segments after B800h, at BC00h.
  struct Case {
    std::uint8_t mode, columns, rows, page;
    std::uint16_t segment;
  } cases[] = {
      {3, 80, 25, 0, 0xB800}, {3, 80, 25, 1, 0xB900}, {2, 80, 25, 3, 0xBB00},
      {1, 40, 25, 0, 0xB800}, {1, 40, 25, 1, 0xB880}, {0, 40, 25, 7, 0xBB80},
      {7, 80, 25, 0, 0xB000}, {7, 80, 25, 1, 0xB100},
      // Larger screens round their pages up to whole 4 KB (2 KB at 40 columns).
      {3, 132, 50, 1, 0xBC00}, {3, 80, 50, 1, 0xB900 + 0x100}, {1, 40, 50, 1, 0xB900},
  };
  for (const Case& c : cases) {
    ResetAdapter(AdapterKind::Vga, true, c.mode, c.columns, c.rows);
    EXPECT_EQ(PageSegment(c.page), c.segment)
        << "mode " << int(c.mode) << " " << int(c.columns) << "x" << int(c.rows) << " page "
        << int(c.page);
  }
}

TEST(VideoAdapter, CellAddressesOnPagesZeroAndOne) {
  ResetAdapter(AdapterKind::Vga, true, 3, 80, 25);
  EXPECT_EQ(CellAddress(0, 0, 0), 0x8000u);
  EXPECT_EQ(CellAddress(0, 79, 24), 0x8000u + 3998);
  EXPECT_EQ(CellAddress(1, 5, 2), 0x9000u + (2 * 80 + 5) * 2);
  ResetAdapter(AdapterKind::Vga, true, 1, 40, 25);
  EXPECT_EQ(CellAddress(1, 5, 2), 0x8800u + (2 * 40 + 5) * 2);
  ResetAdapter(AdapterKind::Mda, false, 7, 80, 25);
  EXPECT_EQ(CellAddress(0, 1, 1), (80u + 1) * 2);

  // A cell written by segment and offset is the cell at that address.
  ResetAdapter(AdapterKind::Vga, true, 3, 80, 25);
  WriteVideoWord(0xB900, (2 * 80 + 5) * 2, 0x1E41);
  EXPECT_EQ(VideoBytes(CellAddress(1, 5, 2), 2)[0], 0x41);
  EXPECT_EQ(VideoBytes(CellAddress(1, 5, 2), 2)[1], 0x1E);
  EXPECT_EQ(ReadVideoWord(0xB900, (2 * 80 + 5) * 2), 0x1E41);
  EXPECT_EQ(ReadVideoByte(0xB000, 0x9000 + (2 * 80 + 5) * 2), 0x41);  // the same byte
}

TEST(VideoAdapter, LargestPageFitsFromB800) {
  // 255 x 64 cells take 32640 bytes, just under the 32768 between B800h and the end of memory.
  ResetAdapter(AdapterKind::Vga, true, 3, 255, 64);
  std::uint8_t* last = CellPointer(0, 254, 63);
  ASSERT_NE(last, nullptr);
  EXPECT_LE(last + 1, Adapter.Memory + sizeof Adapter.Memory - 1);
  EXPECT_EQ(CellPointer(0, 255, 0), nullptr);  // outside the screen
  EXPECT_EQ(CellPointer(2, 0, 0), nullptr);    // page 2 lies beyond the memory
  // A page far beyond the memory never comes round into it again.
  ResetAdapter(AdapterKind::Vga, true, 3, 255, 255);
  // Here a page takes 20000h bytes. An index cut to 16 bits would put page 1 back at 8000h, on top
  // of page 0, so the sum has to be made in a wider type.
  for (std::uint8_t page = 1; page < 8; ++page)
    for (std::uint8_t row : {0, 128, 254}) EXPECT_EQ(CellPointer(page, 0, row), nullptr) << int(page);
}

TEST(VideoAdapter, AccessOutsideVideoMemory) {
  ResetAdapter();
  EXPECT_EQ(ReadVideoByte(0xC000, 0), 0xFF);
  EXPECT_EQ(ReadVideoByte(0xA000, 0xFFFF), 0xFF);
  WriteVideoByte(0xB800, 0xFFFF, 0x41);  // lies past 0xBFFFF: no memory there
  WriteVideoWord(0xBFFF, 0x000F, 0x4142);  // the last byte, and one past it
  EXPECT_EQ(*VideoBytes(0xFFFF, 1), 0x42);
  EXPECT_EQ(ReadVideoWord(0xBFFF, 0x000F), 0xFF42);
}
