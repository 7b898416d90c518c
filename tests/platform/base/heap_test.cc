// The heap: blocks within the budget, and run-time error 203 beyond it.
#include "platform/base/heap.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/base/runtime.h"
#include "platform/program/program.h"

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

TEST_F(HeapTest, ABlockBeyondTheBudgetEndsWithRunError203) {
  testing::internal::CaptureStdout();
  int code = RunProgram([] {
    Kept[0] = HeapGet(600);
    Kept[1] = HeapGet(600);  // 1200 bytes would be in use
  });
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(code, 203);
  EXPECT_NE(Kept[0], nullptr);
  EXPECT_EQ(Kept[1], nullptr);
  EXPECT_EQ(out.substr(0, 21), "Runtime error 203 at ");
  EXPECT_EQ(HeapInUse(), base_ + 600);
}

TEST_F(HeapTest, ReleasedBytesCanBeHadAgain) {
  EXPECT_EQ(RunProgram([] {
    Kept[0] = HeapGet(600);
    HeapRelease(Kept[0], 600);
    Kept[0] = HeapGet(600);
    Kept[1] = HeapGet(400);  // exactly the budget
    HeapRelease(Kept[1], 400);
    Kept[1] = nullptr;
  }), 0);
}

}  // namespace
