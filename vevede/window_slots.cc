// The heap blocks behind the window table: a slot per defined window and a
// save buffer per window open with SaveUnder, each given back with the size
// it was taken with.
#include "vevede/window_slots.h"

#include <new>

#include "platform/base/heap.h"

namespace {

std::uint32_t BufferBytes(const WindowDef& d) { return SaveBufferBytes(d.X1, d.Y1, d.X2, d.Y2); }

}  // namespace

WindowSlot* NewSlot(const WindowDef& def) {
  // HeapGet never returns null: a refused block is run-time error 203.
  void* block = HeapGet(sizeof(WindowSlot));
  WindowSlot* slot = new (block) WindowSlot;
  slot->Def = def;
  slot->SaveBuffer = nullptr;
  slot->State = 0;
  return slot;
}

void NewSaveBuffer(WindowSlot& slot) {
  slot.SaveBuffer = static_cast<std::uint8_t*>(HeapGet(BufferBytes(slot.Def)));
}

void ReleaseSaveBuffer(WindowSlot& slot) {
  if (slot.SaveBuffer == nullptr) return;
  HeapRelease(slot.SaveBuffer, BufferBytes(slot.Def));
  slot.SaveBuffer = nullptr;
}

void ReleaseSlot(std::uint8_t n) {
  WindowSlot* slot = WindowManager.WindowTable[n];
  if (slot == nullptr) return;
  ReleaseSaveBuffer(*slot);
  slot->~WindowSlot();
  HeapRelease(slot, sizeof(WindowSlot));
  WindowManager.WindowTable[n] = nullptr;
}
