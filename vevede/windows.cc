// The table of windows and the operations on it. Every operation names
// itself in ErrorOperation and clears LastError first; a failed check raises
// its code, which ends the program with what the steps before it did done.
#include "platform/io/console.h"
#include "vevede/vevede.h"
#include "vevede/window_slots.h"

namespace {

void BeginOperation(const char* name) {
  WindowManager.ErrorOperation = name;
  WindowManager.LastError = ErrNone;
}

WindowSlot& DefinedSlot(std::uint8_t n) {
  if (WindowManager.WindowTable[n] == nullptr) RaiseError(ErrUndefinedWindow);
  return *WindowManager.WindowTable[n];
}

// What the current window leaves behind when another one becomes current.
void SaveConsoleState() {
  WindowSlot& current = *WindowManager.WindowTable[WindowManager.CurrentWindow];
  current.SavedX = static_cast<std::uint8_t>(CursorColumn());
  current.SavedY = static_cast<std::uint8_t>(CursorRow());
  current.SavedCursorHidden = GetCursorHidden();
  current.SavedCursorShape = GetCursorShape();
  current.SavedAttr = Console.TextAttribute;
}

void SetTextArea(const WindowDef& def) {
  int x1, y1, x2, y2;
  TextArea(def, x1, y1, x2, y2);
  SetConsoleWindow(x1, y1, x2, y2);
}

}  // namespace

void DefineWindow(std::uint8_t n, const WindowDef& def) {
  WindowDef copy = def;
  BeginOperation("DefineWindow");
  if (n == 0) RaiseError(ErrWindowZero);
  if (WindowManager.WindowTable[n] != nullptr) RaiseError(ErrAlreadyDefined);
  if (copy.X1 < 1 || copy.Y1 < 1 || copy.X2 > WindowManager.ScreenWidth ||
      copy.Y2 > WindowManager.ScreenHeight || copy.X2 < copy.X1 || copy.Y2 < copy.Y1)
    RaiseError(ErrBadCoords);
  // A bordered window needs three columns and three rows.
  if ((copy.Flags & HasBorder) && (copy.X2 - copy.X1 < 2 || copy.Y2 - copy.Y1 < 2))
    RaiseError(ErrBadBorderCoords);
  WindowManager.WindowTable[n] = NewSlot(copy);
}

void PurgeWindow(std::uint8_t n) {
  BeginOperation("PurgeWindow");
  if (n == 0) RaiseError(ErrWindowZero);
  WindowSlot& slot = DefinedSlot(n);
  if (slot.State & StateOpen) RaiseError(ErrWindowOpen);
  ReleaseSlot(n);
}

void OpenWindow(std::uint8_t n) {
  BeginOperation("OpenWindow");
  if (n == 0) RaiseError(ErrWindowZero);
  WindowSlot& slot = DefinedSlot(n);
  if (slot.State & StateOpen) RaiseError(ErrWindowOpen);
  const WindowDef& d = slot.Def;
  SaveConsoleState();
  if (d.Flags & SaveUnder) {
    NewSaveBuffer(slot);
    SaveScreenRect(d.X1, d.Y1, d.X2, d.Y2, slot.SaveBuffer);
  }
  SetConsoleWindow(d.X1, d.Y1, d.X2, d.Y2);
  SetTextAttribute(d.Attr);
  SetCursorShape(d.CursorShape);
  SetCursorHidden(d.CursorHidden);
  if (d.Flags & ClearOnOpen) ClearConsoleWindow();
  if (d.Flags & HasBorder) {
    DrawBorder(d);
    if (!(d.Flags & BorderInClient)) SetConsoleWindow(d.X1 + 1, d.Y1 + 1, d.X2 - 1, d.Y2 - 1);
    SetTextAttribute(d.Attr);
  }
  slot.PrevWindow = WindowManager.CurrentWindow;
  slot.State = StateOpen;
  MoveCursor(1, 1);
  WindowManager.CurrentWindow = n;
}

void SelectWindow(std::uint8_t n) {
  BeginOperation("SelectWindow");
  WindowSlot& slot = DefinedSlot(n);
  if (!(slot.State & StateOpen)) RaiseError(ErrWindowNotOpen);
  SaveConsoleState();
  SetTextArea(slot.Def);
  SetTextAttribute(slot.SavedAttr);
  SetCursorHidden(slot.SavedCursorHidden);
  SetCursorShape(slot.SavedCursorShape);
  MoveCursor(slot.SavedX, slot.SavedY);
  WindowManager.CurrentWindow = n;
}

// Closing ignores overlaps: the saved cells go back over whatever window
// now lies above them.
void CloseWindow(std::uint8_t n) {
  BeginOperation("CloseWindow");
  if (n == 0) RaiseError(ErrWindowZero);
  WindowSlot& slot = DefinedSlot(n);
  if (!(slot.State & StateOpen)) RaiseError(ErrWindowNotOpen);
  if (n == WindowManager.CurrentWindow) {
    if (WindowStatus(slot.PrevWindow) != StatusOpen) RaiseError(ErrNoPrevious);
    // Kept: ErrorOperation reads "SelectWindow" from here on.
    SelectWindow(slot.PrevWindow);
  }
  const WindowDef& d = slot.Def;
  if (d.Flags & ClearOnClose) ClearRect(d.X1, d.Y1, d.X2, d.Y2, d.Attr);
  if (slot.SaveBuffer != nullptr) {
    RestoreScreenRect(d.X1, d.Y1, d.X2, d.Y2, slot.SaveBuffer);
    ReleaseSaveBuffer(slot);
  }
  slot.State = 0;
}

std::uint8_t WindowStatus(std::uint8_t n) {
  WindowManager.LastError = ErrNone;
  if (n == WindowManager.CurrentWindow) return StatusCurrent;
  if (WindowManager.WindowTable[n] == nullptr) return StatusUndefined;
  return (WindowManager.WindowTable[n]->State & StateOpen) ? StatusOpen : StatusClosed;
}
