// The heap: blocks within the budget, zeroed and counted (run-time error
// 203 beyond it is a program run's end: tests/platform/program/).
#include "platform/base/heap.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/heap_budget.h"

namespace {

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
