// The number reader of text files: blanks skipped up to the line end, at
// most 32 bytes collected, decimal or "$" hexadecimal in the signed 32-bit
// range.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "platform/base/error_codes.h"
#include "platform/base/runtime.h"
#include "platform/io/text_file.h"
#include "tests/support/current_dir.h"
#include "tests/support/file_bytes.h"

namespace {

class NumberReaderTest : public testing::Test {
 protected:
  void TearDown() override {
    if (f_.Mode != TextMode::Closed) close(f_.Handle);
  }
  void Open(const std::string& bytes, bool lineFeedEndsLine = false) {
    WriteFile("NUM.TXT", bytes);
    AssignText(f_, "NUM.TXT");
    f_.LineFeedEndsLine = lineFeedEndsLine;
    ResetText(f_);
    ASSERT_EQ(Runtime.FileResult.Code, 0);
  }
  ScratchDir dir_;
  TextFile f_;
};

TEST_F(NumberReaderTest, Values) {
  struct Case { std::string bytes; std::int32_t value; int code; bool lineFeedEndsLine = false; };
  const Case cases[] = {
      {"30", 30, 0},
      {"30 and some text", 30, 0},
      {"30\r\n", 30, 0},
      {"30abc", 0, 106},
      {"-5", -5, 0},
      {"+7", 7, 0},
      {"$1E", 30, 0},
      {"$1e", 30, 0},
      {"-$10", -16, 0},
      {"70000", 70000, 0},  // the caller takes what bits it needs
      {"65536", 65536, 0},
      {"007", 7, 0},
      {"", 0, 0},                              // nothing collected: the end of the file
      {"  \t", 0, 0},
      {"\r\n42\r\n", 0, 106},                  // an empty line is no number,
      {"   \t\x01\r\n42\r\n", 0, 106},          // nor a blank one
      {"\r", 0, 106},
      {"\n42", 42, 0},                          // a lone LF is a blank,
      {"\n42", 0, 106, true},                   // unless it ends a line
      {" \t\n42", 0, 106, true},
      {"42\n", 42, 0, true},
      {std::string("\0\x01 9", 4), 9, 0},       // control bytes are blanks too
      {"\x1A" "5", 0, 0},                      // 0x1A stops the skipping
      {"  \x1A" "5", 0, 0},
      {"12\x1A", 12, 0},
      {"2147483647", 2147483647, 0},
      {"2147483648", 0, 106},
      {"-2147483648", INT32_MIN, 0},
      {"-2147483649", 0, 106},
      {"$7FFFFFFF", 2147483647, 0},
      {"$80000000", 0, 106},
      {"$FFFFFFFF", 0, 106},
      {"-$80000000", INT32_MIN, 0},
      {"-$80000001", 0, 106},
      {"99999999999999999999", 0, 106},
      {"-", 0, 106},
      {"+", 0, 106},
      {"$", 0, 106},
      {"-$", 0, 106},
      {"$G", 0, 106},
      {"1$2", 0, 106},
      {"$-1", 0, 106},
      {"--1", 0, 106},
      {"0x10", 0, 106},
      {"1.5", 0, 106},
      {"\xFF", 0, 106},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    TakeFileResult();
    Open(c.bytes, c.lineFeedEndsLine);
    EXPECT_EQ(ReadInteger(f_), c.value);
    EXPECT_EQ(Runtime.FileResult.Code, c.code);
    TakeFileResult();
    CloseText(f_);
  }
}

TEST_F(NumberReaderTest, TheByteAfterTheNumberStaysUnread) {
  Open("  30 days\r\nnext\r\n");
  EXPECT_EQ(ReadInteger(f_), 30);
  ShortString<255> rest;
  ReadText(f_, rest);
  EXPECT_EQ(rest.Str(), " days");
  SkipLine(f_);
  ReadText(f_, rest);
  EXPECT_EQ(rest.Str(), "next");
  EXPECT_EQ(Runtime.FileResult.Code, 0);
}

// The next line's number is never taken for an empty line's.
TEST_F(NumberReaderTest, AnEmptyLineLeavesItsLineEndAndTheNextLineUnread) {
  Open("  \r\n2\r\n");
  EXPECT_EQ(ReadInteger(f_), 0);
  EXPECT_EQ(Runtime.FileResult.Code, InvalidNumber);
  TakeFileResult();
  SkipLine(f_);
  ShortString<255> next;
  ReadText(f_, next);
  EXPECT_EQ(next.Str(), "2");
}

TEST_F(NumberReaderTest, AtMost32BytesAreCollected) {
  // 32 zeros are the number; the digit after them starts the next one.
  Open(std::string(32, '0') + "17 5");
  EXPECT_EQ(ReadInteger(f_), 0);
  EXPECT_EQ(ReadInteger(f_), 17);
  EXPECT_EQ(ReadInteger(f_), 5);
  EXPECT_EQ(ReadInteger(f_), 0);  // the end of the file
  EXPECT_EQ(Runtime.FileResult.Code, 0);
}

TEST_F(NumberReaderTest, ANumberAcrossTheBufferBoundary) {
  Open(std::string(126, ' ') + "12345");
  EXPECT_EQ(ReadInteger(f_), 12345);
  EXPECT_EQ(Runtime.FileResult.Code, 0);
}

}  // namespace
