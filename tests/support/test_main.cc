// The main of every test program: GoogleTest, with the reset of the highest
// layer that the test program links (GREET_TEST_RESET, declared in
// GREET_TEST_RESET_HEADER) around each test, so that no test inherits what
// another left in any module's state.
#include <gtest/gtest.h>

#include GREET_TEST_RESET_HEADER

namespace {

struct ResetAroundEachTest : testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { GREET_TEST_RESET(); }
  void OnTestEnd(const testing::TestInfo&) override { GREET_TEST_RESET(); }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new ResetAroundEachTest);
  return RUN_ALL_TESTS();
}
