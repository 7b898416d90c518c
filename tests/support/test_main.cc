// The main of every test program: GoogleTest, with the platform reset
// around each test.
#include <gtest/gtest.h>

#include "tests/support/platform_reset.h"

namespace {

struct ResetAroundEachTest : testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { ResetPlatform(); }
  void OnTestEnd(const testing::TestInfo&) override { ResetPlatform(); }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new ResetAroundEachTest);
  return RUN_ALL_TESTS();
}
