// The text window manager: numbered, bordered and titled windows on the PC
// text screen, saving and restoring what they cover, each with its own
// cursor and attribute. A refused operation raises an error code, which ends
// the program with the window manager's report.
#pragma once

#include <cstdint>

#include "platform/base/runtime.h"
#include "platform/base/short_string.h"

// ---- Window definition ----

using BorderSet = std::uint8_t[8];  // top-left, top, top-right, right, bottom-right, bottom, bottom-left, left

enum : std::uint8_t {
  BorderSingle = 0,
  BorderDouble = 1,
  BorderDoubleHorizontal = 2,
  BorderDoubleVertical = 3,
};
extern const std::uint8_t BorderSets[4][8];

enum : std::uint8_t {
  ClearOnOpen = 0x01,
  ClearOnClose = 0x02,
  SaveUnder = 0x08,
  HasBorder = 0x10,
  BorderInClient = 0x20,
};

enum : std::uint8_t { AlignLeft = 0, AlignCenter = 1, AlignRight = 2 };

enum : std::uint16_t {
  CursorKeep = 0xFF00,
  CursorNormal = 0xFE00,
  CursorBlock = 0xFD00,
};

struct WindowDef {
  std::uint8_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  std::uint8_t Attr = 0;
  std::uint8_t CursorHidden = 0;
  std::uint16_t CursorShape = 0;
  std::uint8_t Border[8] = {};
  std::uint8_t BorderAttr = 0;
  ShortString<80> TopTitle;
  ShortString<80> BottomTitle;
  std::uint8_t TopTitleAttr = 0;
  std::uint8_t BottomTitleAttr = 0;
  std::uint8_t TopTitleAlign = 0;
  std::uint8_t BottomTitleAlign = 0;
  std::uint8_t Flags = 0;
};

// The text area: the rectangle, or without BorderInClient a bordered
// window's rectangle shrunk by one cell on every side.
void TextArea(const WindowDef& def, int& x1, int& y1, int& x2, int& y2);

// ---- Errors ----

enum : std::uint8_t {
  ErrNone = 0,
  ErrBadCoords = 1,
  ErrBadBorderCoords = 2,
  ErrWindowOpen = 4,
  ErrWindowNotOpen = 5,
  ErrWindowZero = 8,
  ErrAlreadyDefined = 9,
  ErrUndefinedWindow = 10,
  ErrNoPrevious = 11,
  // Kept in the table for an allocation that reports failure by returning
  // nothing; the heap never does (it ends with run-time error 203), so no
  // operation raises it.
  ErrOutOfMemory = 16,
};

// Records the code and ends the program with it as AbortExitCode, through
// the exit chain.
[[noreturn]] void RaiseError(std::uint8_t code);
// The message of a code; "Undefined error" above 24.
ShortString<80> ErrorMessage(std::uint8_t code);
// The two-line report, through the console in attribute 7.
void WriteErrorReport();

// ---- Screen, border and cursor primitives ----

enum : std::uint8_t { DisplayOther = 0, DisplayVga = 1, DisplayEga = 2 };


void InitScreen();
bool IsColorMode();
std::uint8_t ActivePage();
std::uint16_t VideoSegment();
// Two bytes per cell of the rectangle, in 16 bits.
std::uint16_t SaveBufferSize(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2);
// The same without the 16-bit wrap (0 for an empty rectangle): the size that
// save buffers are allocated with.
std::uint32_t SaveBufferBytes(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2);
// 1-based screen rectangles; direct video memory when the console writes
// directly without waiting for retrace, else the BIOS cell by cell (the
// cursor ends where it was).
void SaveScreenRect(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2,
                    std::uint8_t* buffer);
void RestoreScreenRect(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2,
                       const std::uint8_t* buffer);
// Moves the console cursor to (x, y) of the console window, then writes count
// copies of ch in attr on the page through the BIOS; the cursor stays.
void PutBorderChar(std::uint8_t ch, std::uint16_t count, int x, int y, std::uint8_t attr,
                   std::uint8_t page);
// The border and both titles of def inside the current console window; leaves
// the text attribute at BottomTitleAttr.
void DrawBorder(const WindowDef& def);
// Clears a screen rectangle with attr; the console's window, cursor and
// attribute stay as they were.
void ClearRect(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2,
               std::uint8_t attr);
std::uint8_t DetectDisplay();
std::uint16_t GetCursorShape();
void ApplyCursorShape(std::uint16_t shape);
void SetCursorShape(std::uint16_t shape);
std::uint8_t GetCursorHidden();
void SetCursorHidden(std::uint8_t hidden);
void RestoreStartCursor();

// ---- Window registry ----

enum : std::uint8_t { StateOpen = 0x01 };
enum : std::uint8_t {
  StatusUndefined = 0,
  StatusClosed = 1,
  StatusOpen = 3,
  StatusCurrent = 4,
};

struct WindowSlot {
  WindowDef Def;
  std::uint8_t SavedX = 0;
  std::uint8_t SavedY = 0;
  std::uint8_t SavedAttr = 0;
  std::uint8_t SavedCursorHidden = 0;
  std::uint16_t SavedCursorShape = 0;
  std::uint8_t* SaveBuffer = nullptr;
  std::uint8_t PrevWindow = 0;
  std::uint8_t State = 0;
};

// ---- The window manager's state ----

struct WindowManagerState {
  // The registry: a slot per defined window, and the current one.
  WindowSlot* WindowTable[256] = {};
  std::uint8_t CurrentWindow = 0;
  // The error state of the last operation.
  std::uint8_t LastError = ErrNone;
  ShortString<80> ErrorOperation;
  // The exit code of a program that an error ended: the error's number, so
  // that a scheduler sees the failure.
  std::uint16_t AbortExitCode = 0;
  bool ErrorAborted = false;
  // The screen and its cursor, measured at start-up.
  std::uint8_t ScreenWidth = 0;
  std::uint8_t ScreenHeight = 0;
  std::uint8_t EightLineCursor = 0;
  std::uint16_t NormalCursorShape = 0;
  std::uint16_t BlockCursorShape = 0;
  std::uint16_t StartCursorShape = 0;
  std::uint8_t StartCursorHidden = 0;
  std::uint16_t ScreenSegment = 0;
  // The exit chain's handler that WindowExitHandler displaced.
  ExitProcedure PreviousExitHandler = nullptr;
};

extern WindowManagerState WindowManager;

// The window manager of a program's start: every window's blocks given
// back, the state as above, then the utilities' and the platform's resets
// (ResetUtil).
void ResetWindowManager();


void DefineWindow(std::uint8_t n, const WindowDef& def);
void PurgeWindow(std::uint8_t n);
void OpenWindow(std::uint8_t n);
void SelectWindow(std::uint8_t n);
void CloseWindow(std::uint8_t n);
std::uint8_t WindowStatus(std::uint8_t n);

// Chains WindowExitHandler into the exit chain, then InitWindows.
void StartWindowManager();
void InitWindows();
void WindowExitHandler();
void FreeAllWindows();
