// The page rules, in-process: what each code, directive and byte does to
// the page, whether the file arrives at once or a byte at a time.
#include "view/page.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

Page PageOf(const std::string& bytes, std::size_t blockSize) {
  Page page;
  StartPage(page);
  for (std::size_t i = 0; i < bytes.size(); i += blockSize) {
    std::size_t n = std::min(blockSize, bytes.size() - i);
    AddPageBytes(page, reinterpret_cast<const std::uint8_t*>(bytes.data() + i), n);
  }
  EndPageInput(page);
  return page;
}

// A row's glyphs, trailing spaces left out.
std::string Glyphs(const Page& page, std::size_t row) {
  const std::uint8_t* cells = PageRow(page, row);
  std::string text;
  for (int c = 0; c < PageColumns; ++c) text += char(cells[2 * c]);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::uint8_t AttributeAt(const Page& page, std::size_t row, int column) {
  return PageRow(page, row)[2 * column + 1];
}

struct CellCheck {
  std::size_t row;
  int column;  // 0-based
  std::uint8_t glyph, attribute;
};

struct RuleCase {
  const char* name;
  std::string input;
  std::vector<std::string> rows;  // each row's glyphs, trailing spaces left out
  std::vector<CellCheck> cells;
  std::uint8_t blank = 0x07;
};

std::string X(int n) { return std::string(std::size_t(n), 'x'); }

const RuleCase RuleCases[] = {
    {"PlainText", "Hi", {"Hi"}, {{0, 0, 'H', 0x07}, {0, 2, ' ', 0x07}}},
    {"ColourCode", "@1E@Hi", {"Hi"}, {{0, 1, 'i', 0x1E}, {0, 2, ' ', 0x07}}},
    {"LowerCaseHex", "@1e@a@Cf@b", {"ab"}, {{0, 0, 'a', 0x1E}, {0, 1, 'b', 0xCF}}},
    {"ColourBlue", "@01@x", {"x"}, {{0, 0, 'x', 0x01}}},
    {"BlinkBit", "@8E@x", {"x"}, {{0, 0, 'x', 0x8E}}},
    {"UnknownCodeIsText", "@G1@x", {"@G1@x"}, {{0, 0, '@', 0x07}}},
    {"LoneAtIsText", "a@b @", {"a@b @"}, {}},
    {"AtBeforeACode", "@@1E@x", {"@x"}, {{0, 0, '@', 0x07}, {0, 1, 'x', 0x1E}}},
    {"CodeCutShortAtTheEnd", "x@1", {"x@1"}, {}},
    {"LongerThanACode", "@123@x", {"@123@x"}, {}},
    {"ClsAnyCase", "ab\r\ncd@cls@ef@ClS@g", {"g"}, {{0, 0, 'g', 0x07}}},
    {"ClsMidLine", "abc@CLS@d", {"d"}, {{0, 0, 'd', 0x07}}},
    {"ClsWordCutShort", "@CL@x@CLSx", {"@CL@x@CLSx"}, {}},
    {"PauseTakesNoRoom", "a@PAUSE@b@pause@c@PAUS@", {"abc@PAUS@"}, {}},
    {"CarriageReturn", "abc\rX", {"Xbc"}, {}},
    {"LineFeedKeepsTheColumn", "ab\ncd", {"ab", "  cd"}, {}},
    {"CrLf", "ab\r\ncd\r\n", {"ab", "cd"}, {}},
    {"LoneLineFeeds", "\n\nx", {"", "", "x"}, {{1, 0, ' ', 0x07}}},
    {"EndOfFileByte", "ab\x1A\r\ncd@CLS@", {"ab"}, {}},
    {"EndOfFileByteInACode", "@0\x1A" "1@x", {"@0"}, {}},
    {"ControlBytesAreGlyphs", std::string("\t\x1b\x07\x00", 4), {std::string("\t\x1b\x07\x00", 4)}, {}},
    {"EightyColumnsAndCrLf", X(80) + "\r\ny", {X(80), "y"}, {}},
    {"EightyColumnsWithoutCrLf", X(80) + "y", {X(80), "y"}, {}},
    {"EightyColumnsAndLf", X(80) + "\ny", {X(80), std::string(79, ' ') + "y"}, {}},
    {"EightyColumnsAndCr", X(80) + "\rY", {"Y" + X(79)}, {}},
    {"EightyOneColumns", X(81), {X(80), "x"}, {}},
    {"ColourCodeBeforeTheWrap", X(80) + "@1E@y", {X(80), "y"}, {{1, 0, 'y', 0x1E}}},
    // The attribute at "@CLS@" fills every unwritten cell of the page after it.
    {"ClsOnAColouredBackground",
     "@07@x\r\n@1F@@CLS@\r\n@0E@ab",
     {"", "ab"},
     {{0, 0, ' ', 0x1F}, {0, 79, ' ', 0x1F}, {1, 0, 'a', 0x0E}, {1, 2, ' ', 0x1F}, {1, 79, ' ', 0x1F}},
     0x1F},
    // The last "@CLS@" of many is the one that counts, with the attribute
    // current there; an "@" that ends a colour code never starts one.
    {"LastOfSeveralCls",
     "@1F@a@CLS@@2E@b\r\n@CLS@c",
     {"c"},
     {{0, 0, 'c', 0x2E}, {0, 1, ' ', 0x2E}},
     0x2E},
    {"ClsAfterAColourCode", "@CA@CLS@x", {"CLS@x"}, {{0, 0, 'C', 0xCA}, {0, 3, '@', 0xCA}}},
    {"AtBeforeCls", "ab@@CLS@c", {"c"}, {}},
    {"EndOfFileByteAfterCls", "a@CLS@b\x1A@CLS@c", {"b"}, {}},
    {"DirectivesCutShortAtTheEnd", "a@CLS@b@CLS", {"b@CLS"}, {}},
    {"NothingWritten", "\r\n\r\n@1F@@PAUSE@", {}, {}},
    {"ClsLeavesNoRows", "abc\r\n@CLS@\r\n", {}, {}},
    {"Empty", "", {}, {}},
    {"SpacesAreWrittenCells", "  \r\n", {""}, {{0, 0, ' ', 0x07}}},
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

}  // namespace

class PageRules : public testing::TestWithParam<RuleCase> {};

TEST_P(PageRules, AtOnceAndAByteAtATime) {
  const RuleCase& c = GetParam();
  for (std::size_t block : {std::size_t(65536), std::size_t(1), std::size_t(3)}) {
    SCOPED_TRACE("blocks of " + std::to_string(block));
    Page page = PageOf(c.input, block);
    ASSERT_EQ(page.Rows, c.rows.size());
    for (std::size_t r = 0; r < c.rows.size(); ++r) EXPECT_EQ(Glyphs(page, r), c.rows[r]) << "row " << r;
    for (const CellCheck& cell : c.cells) {
      EXPECT_EQ(PageRow(page, cell.row)[2 * cell.column], cell.glyph) << cell.row << "," << cell.column;
      EXPECT_EQ(AttributeAt(page, cell.row, cell.column), cell.attribute) << cell.row << "," << cell.column;
    }
    EXPECT_EQ(page.BlankAttribute, c.blank);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PageRules, testing::ValuesIn(RuleCases),
                         [](const testing::TestParamInfo<RuleCase>& info) { return info.param.name; });

TEST(Page, GrowsDownwardWithoutLimit) {
  // Far past one block of rows, with blank rows between the written ones.
  std::string input;
  for (int r = 0; r < 1000; ++r) input += r % 7 == 0 ? "row " + std::to_string(r) + "\r\n" : "\r\n";
  Page page = PageOf(input + "@1F@end", 4096);
  ASSERT_EQ(page.Rows, 1001u);
  EXPECT_EQ(Glyphs(page, 0), "row 0");
  EXPECT_EQ(Glyphs(page, 994), "row 994");
  EXPECT_EQ(Glyphs(page, 999), "");
  EXPECT_EQ(AttributeAt(page, 999, 3), 0x07);
  EXPECT_EQ(Glyphs(page, 1000), "end");
  EXPECT_EQ(AttributeAt(page, 1000, 0), 0x1F);
}

TEST(Page, ClsForgetsWhatCameBefore) {
  // A page far down before "@CLS@": the next one starts at the top, and the
  // earlier rows are gone.
  Page page = PageOf(std::string(5000, '\n') + "x@CLS@y", 512);
  EXPECT_EQ(page.Rows, 1u);
  EXPECT_EQ(Glyphs(page, 0), "y");
  EXPECT_LE(page.Blocks.size(), 1u);
}

TEST(Page, WhatShowsNothing) {
  struct Case {
    std::uint8_t glyph, attribute;
    bool plain, ice;
  } cases[] = {
      {' ', 0x07, true, true},   {0x00, 0x0F, true, true},  {' ', 0x10, false, false},
      {'x', 0x00, false, false}, {0xFF, 0x07, false, false}, {' ', 0x80, true, false},
      {0x00, 0x8F, true, false}, {' ', 0xF0, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShowsNothing(c.glyph, c.attribute, false), c.plain) << std::hex << int(c.glyph) << " " << int(c.attribute);
    EXPECT_EQ(ShowsNothing(c.glyph, c.attribute, true), c.ice) << std::hex << int(c.glyph) << " " << int(c.attribute);
  }
  EXPECT_EQ(BackgroundColour(0x9E, false), 1);
  EXPECT_EQ(BackgroundColour(0x9E, true), 9);
}

namespace {

// Everything of a page that the next bytes or the forms could see.
void ExpectSamePage(const Page& a, const Page& b) {
  ASSERT_EQ(a.Rows, b.Rows);
  EXPECT_EQ(a.Attribute, b.Attribute);
  EXPECT_EQ(a.BlankAttribute, b.BlankAttribute);
  EXPECT_EQ(a.Row, b.Row);
  EXPECT_EQ(a.Column, b.Column);
  EXPECT_EQ(a.WrapPending, b.WrapPending);
  EXPECT_EQ(a.Held, b.Held);
  EXPECT_EQ(a.Ended, b.Ended);
  for (std::size_t r = 0; r <= a.Rows; ++r)
    ASSERT_EQ(std::string(PageRow(a, r), PageRow(a, r) + PageRowBytes),
              std::string(PageRow(b, r), PageRow(b, r) + PageRowBytes))
        << "row " << r;
}

// Codes, their beginnings and near misses, one after another at random.
std::string CodeSoup(std::mt19937& random, int pieces) {
  static const char* const Pieces[] = {"@", "@", "@",     "C",     "L",  "S",    "P",      "A",
                                       "U", "E", "c",     "l",     "s",  "0",    "1",      "f",
                                       "F", "x", "\r",    "\n",    " ",  "\xDB", "@CLS@",  "@cls@",
                                       "@1F@", "@8e@", "@PAUSE@", "@G1@", "@CL", "@PAUS", "\r\n", "@@"};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(Pieces) - 1);
  std::string soup;
  for (int i = 0; i < pieces; ++i) soup += Pieces[pick(random)];
  return soup;
}

}  // namespace

// Bytes fed whole are swept for their last "@CLS@" before any glyph is
// placed; fed a byte at a time, every code is settled across the pieces.
// Both, and every split between, leave the same page.
TEST(Page, TheSameWhereverTheBytesAreSplit) {
  std::mt19937 random(21);
  for (int round = 0; round < 200; ++round) {
    std::string input = CodeSoup(random, 20 + round * 5);
    if (round % 5 == 0) input.insert(random() % (input.size() + 1), 1, '\x1A');
    SCOPED_TRACE(testing::PrintToString(input));
    Page whole = PageOf(input, input.size() + 1);
    for (std::size_t block : {1, 2, 3, 5, 6, 7, 8, 13, 64}) {
      SCOPED_TRACE("blocks of " + std::to_string(block));
      ExpectSamePage(whole, PageOf(input, block));
    }
  }
}
