#include "tests/vevede/support.h"

#include <cstdint>

#include "platform/console.h"
#include "platform/heap.h"
#include "platform/runtime.h"

Cell CellAt(int x, int y) {
  const std::uint8_t* p = CellPointer(0, static_cast<std::uint8_t>(x - 1),
                                      static_cast<std::uint8_t>(y - 1));
  return p ? Cell{p[0], p[1]} : Cell{};
}

std::string RowText(int y) {
  std::string s;
  for (int x = 1; x <= Adapter.Columns; ++x) s += static_cast<char>(CellAt(x, y).Char);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string ScreenBytes() {
  return std::string(reinterpret_cast<const char*>(Adapter.Memory), sizeof Adapter.Memory);
}

Cell SnapshotCell(const std::string& screen, int x, int y) {
  std::uint32_t i = CellAddress(0, static_cast<std::uint8_t>(x - 1), static_cast<std::uint8_t>(y - 1));
  return Cell{static_cast<std::uint8_t>(screen[i]), static_cast<std::uint8_t>(screen[i + 1])};
}

void FillPattern() {
  for (int y = 1; y <= Adapter.Rows; ++y)
    for (int x = 1; x <= Adapter.Columns; ++x) {
      std::uint8_t* p = CellPointer(0, static_cast<std::uint8_t>(x - 1),
                                    static_cast<std::uint8_t>(y - 1));
      p[0] = static_cast<std::uint8_t>('!' + (x * 7 + y * 13) % 90);
      p[1] = static_cast<std::uint8_t>((x + y * 3) % 127 + 1);
    }
}

int ScreenCursorX() { return Adapter.CursorColumn[0] + 1; }
int ScreenCursorY() { return Adapter.CursorRow[0] + 1; }

Corners ConsoleCorners() {
  Corners c;
  GetConsoleWindow(c.X1, c.Y1, c.X2, c.Y2);
  return c;
}

WindowDef MakeDef(int x1, int y1, int x2, int y2, std::uint8_t flags, std::uint8_t attr) {
  WindowDef d;
  d.X1 = static_cast<std::uint8_t>(x1);
  d.Y1 = static_cast<std::uint8_t>(y1);
  d.X2 = static_cast<std::uint8_t>(x2);
  d.Y2 = static_cast<std::uint8_t>(y2);
  d.Attr = attr;
  d.CursorShape = CursorKeep;
  for (int i = 0; i < 8; ++i) d.Border[i] = BorderSets[BorderSingle][i];
  d.BorderAttr = 0x1F;
  d.Flags = flags;
  return d;
}

namespace {

std::function<void()> Body;
std::function<void()> Probe;
ExitProcedure ProbeDisplaced = nullptr;

void RunProbe() {
  ExitHandler = ProbeDisplaced;
  if (Probe) Probe();
}

}  // namespace

int RunAsProgram(const std::function<void()>& body, const std::function<void()>& probe) {
  Body = body;
  Probe = probe;
  ProbeDisplaced = ExitHandler;
  ExitHandler = RunProbe;
  int code = RunProgram([] { Body(); });
  Body = nullptr;
  Probe = nullptr;
  return code;
}

void WindowTest::Start(AdapterKind kind, bool colour, std::uint8_t mode, std::uint8_t columns,
                       std::uint8_t rows) {
  ResetAdapter(kind, colour, mode, columns, rows);
  ConsoleStartup();
  ExitHandler = nullptr;
  ErrorAborted = false;
  LastError = 0;
  ErrorOperation = "";
  StartWindowManager();
}

void WindowTest::TearDown() {
  FreeAllWindows();
  ExitHandler = nullptr;
  ErrorAborted = false;
  SetHeapBudget(SIZE_MAX);
  EXPECT_EQ(HeapInUse(), 0u) << "a slot or save buffer was not given back";
}
