// The heap: blocks within the budget, zeroed and counted (run-time error
// 203 beyond it is a program run's end: tests/platform/program/).
#include "platform/base/heap.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

void* Kept[2];

class HeapTest : public testing::Test {
 protected:
  void SetUp() override {
    Kept[0] = Kept[1] = nullptr;
    base_ = HeapInUse();
    SetHeapBudget(base_ + 1000);
  }
  void TearDown() override {
    HeapRelease(Kept[0], 600);
    HeapRelease(Kept[1], 600);
  }
  std::size_t base_ = 0;
};

TEST_F(HeapTest, BlocksWithinTheBudgetAreZeroedAndCounted) {
  void* block = HeapGet(600);
  ASSERT_NE(block, nullptr);
  unsigned char zeros[600] = {};
  EXPECT_EQ(std::memcmp(block, zeros, sizeof zeros), 0);
  EXPECT_EQ(HeapInUse(), base_ + 600);
  HeapRelease(block, 600);
  EXPECT_EQ(HeapInUse(), base_);
}

}  // namespace
