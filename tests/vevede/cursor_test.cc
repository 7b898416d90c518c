/*
 * Tests the cursor's shape and visibility, which share the word Adapter.CursorType: bit 0x2000
 * hides the cursor and the shape is read without it. The tests put a value in the word, call the
 * function and compare what it returns or leaves there. The last one follows the word from
 * start-up, where it is recorded, to its return.
 */
#include "tests/vevede/support.h"

#include "platform/io/console.h"

namespace {

using Cursor = WindowTest;

struct ShapeCase {
  const char* name;
  std::uint8_t mode;
  std::uint16_t type;
  std::uint16_t shape;
  std::uint8_t hidden;
};

// In mode 7 the shape 0x0607 is given as 0x0B0C, and other shapes pass unchanged. The hidden bit
// is left out before that comparison, so 0x2607 gives 0x0B0C too.
TEST_F(Cursor, GetShapeAndHidden) {
  const ShapeCase cases[] = {
      {"colour default", 3, 0x0607, 0x0607, 0},
      {"hidden bit left out", 3, 0x2607, 0x0607, 1},
      {"mode 7 reporting the colour default", 7, 0x0607, 0x0B0C, 0},
      {"mode 7, hidden", 7, 0x2607, 0x0B0C, 1},
      {"mode 7, other shape", 7, 0x0B0C, 0x0B0C, 0},
      {"mode 7, block", 7, 0x0107, 0x0107, 0},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.mode == 7 ? AdapterKind::Mda : AdapterKind::Cga, c.mode != 7, c.mode);
    Adapter.CursorType = c.type;
    EXPECT_EQ(GetCursorShape(), c.shape);
    EXPECT_EQ(GetCursorHidden(), c.hidden);
    // Each case starts afresh, so it also cleans up here; GoogleTest calls TearDown again after
    // the body.
    TearDown();
  }
}

struct SetCase {
  const char* name;
  std::uint16_t before;
  std::uint16_t shape;
  std::uint16_t after;
};

// The hidden bit comes from the old word and the rest from the new shape: 0x2607 set to 0x0405
// gives 0x2405, while 0x0607 set to 0x2405 gives 0x0405.
TEST_F(Cursor, SetShapeNeverHidesOrShows) {
  const SetCase cases[] = {
      {"keep changes nothing", 0x0A0B, CursorKeep, 0x0A0B},
      {"keep changes nothing, hidden", 0x2A0B, CursorKeep, 0x2A0B},
      {"plain shape", 0x0607, 0x0405, 0x0405},
      {"bit 5 of a shape does not hide", 0x0607, 0x2405, 0x0405},
      {"a shape does not show a hidden cursor", 0x2607, 0x0405, 0x2405},
      {"normal", 0x2000, CursorNormal, 0x2607},
      {"block", 0x0000, CursorBlock, 0x0107},
  };
  for (const SetCase& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    Adapter.CursorType = c.before;
    SetCursorShape(c.shape);
    EXPECT_EQ(Adapter.CursorType, c.after);
    TearDown();
  }
}

TEST_F(Cursor, SetHiddenTouchesOnlyTheCursorOffBit) {
  Start();
  Adapter.CursorType = 0x0405;
  SetCursorHidden(1);
  EXPECT_EQ(Adapter.CursorType, 0x2405);
  EXPECT_EQ(GetCursorHidden(), 1);
  EXPECT_EQ(GetCursorShape(), 0x0405);
  // Hiding twice must leave the bit set; a toggle would show the cursor again.
  SetCursorHidden(1);
  EXPECT_EQ(Adapter.CursorType, 0x2405);
  SetCursorHidden(0);
  EXPECT_EQ(Adapter.CursorType, 0x0405);
  // Any other value than 0 hides, and cannot reach the scan-line bits.
  SetCursorHidden(0xFF);
  EXPECT_EQ(Adapter.CursorType, 0x2405);
}

TEST_F(Cursor, RestoreStartCursor) {
  ResetAdapter();
  // The word is set before StartWindowManager because that call records it, split into shape
  // 0x0C0D and hidden 1.
  Adapter.CursorType = 0x2C0D;
  ConsoleStartup();
  StartWindowManager();
  EXPECT_EQ(WindowManager.StartCursorShape, 0x0C0D);
  EXPECT_EQ(WindowManager.StartCursorHidden, 1);
  // A visible block differs from the start in both parts, so the return has to restore both.
  Adapter.CursorType = 0x0107;
  RestoreStartCursor();
  EXPECT_EQ(Adapter.CursorType, 0x2C0D);
}

}  // namespace
