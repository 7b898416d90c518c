// ShortString: truncating assignment, capped joining, byte comparison.
#include "platform/base/short_string.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Exercises strings of different capacities together: what assignment cuts off, where joining
// stops, and how contents compare.
TEST(ShortStringTest, AssignmentKeepsWhatFits) {
  ShortString<255> big(std::string(300, 'x'));
  EXPECT_EQ(big.Size(), 255);
  ShortString<10> small("abcdefghijklmnop");
  EXPECT_EQ(small.Str(), "abcdefghij");
  small = big;
  EXPECT_EQ(small.Str(), std::string(10, 'x'));
  small = "";
  EXPECT_TRUE(small.Empty());
  // The explicit length carries the zero byte in; a bare literal would end at it.
  ShortString<5> withNul(std::string("a\0b", 3));
  EXPECT_EQ(withNul.Size(), 3);
  EXPECT_EQ(withNul.At(1), 0);
}

TEST(ShortStringTest, JoiningCapsAt255) {
  ShortString<255> a(std::string(200, 'a'));
  ShortString<80> b(std::string(80, 'b'));
  // 200 and 80 make 280, so the last 25 of b are dropped.
  ShortString<255> joined = a + b;
  EXPECT_EQ(joined.Size(), 255);
  EXPECT_EQ(joined.Str(), std::string(200, 'a') + std::string(55, 'b'));
  // The sum may outgrow its left operand's capacity of 3, while Append below stops at its own
  // string's 4.
  EXPECT_EQ((ShortString<3>("ab") + "cdef").Str(), "abcdef");
  ShortString<4> capped("ab");
  capped.Append("cdef");
  EXPECT_EQ(capped.Str(), "abcd");
}

TEST(ShortStringTest, ComparisonIsByteByByte) {
  EXPECT_TRUE(ShortString<9>("abc") < ShortString<9>("abd"));
  EXPECT_TRUE(ShortString<9>("ab") < ShortString<5>("abc"));  // the shorter is smaller
  // 'z' is 0x7A; as signed char, 0x80 would be negative and sort first.
  EXPECT_TRUE(ShortString<9>("z") < ShortString<9>("\x80"));  // bytes compare unsigned
  EXPECT_TRUE(ShortString<9>("ABC") == ShortString<200>("ABC"));
  EXPECT_FALSE(ShortString<9>("ABC") == ShortString<9>("abc"));
  EXPECT_EQ(ShortString<9>("\xFF").At(0), 0xFF);
}

}  // namespace
