/*
 * Tests how errors of the window unit are worded and reported. ErrorMessage is checked by itself
 * for its table of codes and for codes beyond it. The report tests run a body through
 * RunAsProgram, which gives the exit code, and then read the screen rows, the cursor and the
 * fields of WindowManager to see what the ended program left behind.
 */
#include "tests/vevede/support.h"

#include "platform/io/console.h"

namespace {

// The index in the table is the code. Codes 12 to 15 lie inside it but have no message of their
// own, so they share the text given for codes from 25 up.
TEST(ErrorMessage, EveryCode) {
  const char* const expected[25] = {
      "Successful", "Invalid co-ordinates", "Invalid border co-ordinates",
      "Invalid direction", "Window is open", "Window not open", "Window is hidden",
      "Window not hidden", "Illegal window zero operation", "Window already defined",
      "Undefined window", "Cannot return to previous window", "Undefined error",
      "Undefined error", "Undefined error", "Undefined error", "Out of memory",
      "Cannot access help file", "Help system already initialized", "Help file not found",
      "Invalid format in help file", "Invalid format for help index", "Help record invalid",
      "Help context stack overflow", "Help context stack empty",
  };
  for (int code = 0; code < 25; ++code)
    EXPECT_EQ(ErrorMessage(static_cast<std::uint8_t>(code)).Str(), expected[code]) << code;
  // 25 is the first code past the table and 255 the largest that the 8-bit parameter can hold.
  for (int code : {25, 100, 255})
    EXPECT_EQ(ErrorMessage(static_cast<std::uint8_t>(code)).Str(), "Undefined error") << code;
}

using ErrorReport = WindowTest;

// body is run as a whole program and must end in an error. The same number appears twice, in
// decimal as exitCode and as two hex digits in codeLine, so 10 goes with "0A". messageLine is the
// error's text, " in " and the routine that raised it.
struct ReportCase {
  const char* name;
  std::function<void()> body;
  int exitCode;
  std::string codeLine;
  std::string messageLine;
};

// The report goes below whatever the program left: two lines above the
// last row, in attribute 7, and the program ends with the error's number.
TEST_F(ErrorReport, TwoLinesInAttribute7AndTheErrorNumberAsExitCode) {
  const ReportCase cases[] = {
      {"undefined window", [] { OpenWindow(7); }, 10, "VEVEDE unit run-time error 0A",
       "Undefined window in OpenWindow"},
      {"window zero", [] { DefineWindow(0, MakeDef(1, 1, 5, 5)); }, 8,
       "VEVEDE unit run-time error 08", "Illegal window zero operation in DefineWindow"},
      {"from inside a window",
       [] {
         // The open window has its own rectangle and colours, so this case shows that the report
         // uses the whole screen's rows and attribute 7. The second definition of window 1 raises
         // the error.
         DefineWindow(1, MakeDef(10, 5, 40, 12, ClearOnOpen | HasBorder, 0x1E));
         OpenWindow(1);
         ConsoleWrite("text in the window");
         DefineWindow(1, MakeDef(1, 1, 2, 2));
       },
       9, "VEVEDE unit run-time error 09", "Window already defined in DefineWindow"},
      {"previous window gone",
       [] {
         // Window 2 was opened from window 1, so once 1 is closed, closing 2 has no window to
         // return to.
         DefineWindow(1, MakeDef(1, 1, 10, 10, 0, 0x4E));
         DefineWindow(2, MakeDef(5, 5, 20, 20, 0, 0x2A));
         OpenWindow(1);
         OpenWindow(2);
         CloseWindow(1);
         CloseWindow(2);
       },
       11, "VEVEDE unit run-time error 0B", "Cannot return to previous window in CloseWindow"},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    int code = RunAsProgram(c.body);
    EXPECT_EQ(code, c.exitCode);
    EXPECT_TRUE(WindowManager.ErrorAborted);
    EXPECT_EQ(RowText(23), c.codeLine);
    EXPECT_EQ(RowText(24), c.messageLine);
    EXPECT_EQ(RowText(25), "");
    // Screen columns count from 1, so the loop covers exactly the characters of the message.
    for (int x = 1; x <= static_cast<int>(c.messageLine.size()); ++x)
      EXPECT_EQ(CellAt(x, 24).Attr, 0x07) << x;
    for (int x = 1; x <= static_cast<int>(c.codeLine.size()); ++x)
      EXPECT_EQ(CellAt(x, 23).Attr, 0x07) << x;
    // The cursor ends at the start of the empty last row, below both lines.
    EXPECT_EQ(ScreenCursorX(), 1);
    EXPECT_EQ(ScreenCursorY(), 25);
    TearDown();
  }
}

TEST_F(ErrorReport, RaiseEndsAtOnce) {
  Start();
  bool after = false;
  // RaiseError does not return to the body, so after must keep its false.
  int code = RunAsProgram([&after] {
    RaiseError(ErrWindowNotOpen);
    after = true;
  });
  EXPECT_EQ(code, ErrWindowNotOpen);
  EXPECT_EQ(WindowManager.AbortExitCode, ErrWindowNotOpen);
  EXPECT_FALSE(after);
  EXPECT_EQ(WindowManager.LastError, ErrWindowNotOpen);
  // No window routine was entered before the error, and the report then names "initialization
  // code" in place of one.
  EXPECT_EQ(RowText(24), "Window not open in initialization code");
}

}  // namespace
