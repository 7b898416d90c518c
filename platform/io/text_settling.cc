// The settling of text files written in place, and their cut at the end.
#include "platform/io/text_settling.h"

#include <cstddef>

#include "platform/dos/dos_files.h"
#include "platform/dos/standard_output.h"

namespace {

struct SettlingSlot {
  bool Settles = false;  // written in place: owes its committed bytes at an abnormal end
  // Opened without truncating (the new-caller list): cut where its writes
  // end, at its close or at any other end.
  bool CutsAtEnd = false;
  bool ToStandardOutput = false;  // a settling write goes through the device
};

struct TextSettling {
  SettlingSlot Slots[PendingWriteSlots];
};

TextSettling Settling;

}  // namespace

void StartSettling(int slot, int fd, const unsigned char* bytes, bool toStandardOutput) {
  SettlingSlot& s = Settling.Slots[slot];
  s.Settles = true;
  s.CutsAtEnd = false;
  s.ToStandardOutput = toStandardOutput;
  ArmPendingWrite(slot, fd, bytes);
}

void CutAtEnd(int slot) {
  Settling.Slots[slot].CutsAtEnd = true;
  Ends.Pending[slot].CutAfter = 1;
}

bool Settles(int slot) { return Settling.Slots[slot].Settles; }

bool CutsAtEnd(int slot) { return Settling.Slots[slot].CutsAtEnd; }

bool SettledAtEnd(int slot) { return Settling.Slots[slot].Settles && !Ends.Pending[slot].Armed; }

void HoldSettling(int slot) {
  if (Settling.Slots[slot].Settles) DisarmPendingWrite(slot);
}

void ResumeSettling(int slot, const unsigned char* bytes) {
  const SettlingSlot& s = Settling.Slots[slot];
  if (s.Settles) ArmPendingWrite(slot, Ends.Pending[slot].Fd, bytes, s.CutsAtEnd);
}

void StopSettling(int slot) { Settling.Slots[slot].Settles = false; }

void EndSettling(int slot) {
  DisarmPendingWrite(slot);
  Settling.Slots[slot] = SettlingSlot{};
}

void SettleTextFiles() {
  for (int i = 0; i < PendingWriteSlots; ++i) {
    PendingWrite& p = Ends.Pending[i];
    if (!p.Armed) continue;
    p.Armed = 0;
    // Whatever this write does, the program's end and its code stay.
    std::size_t count = std::size_t(p.Length);
    if (count > 0) {
      [[maybe_unused]] Failure failure = Settling.Slots[i].ToStandardOutput
                                             ? WriteStandardOutput(p.Bytes, count, false)
                                             : DosWriteUnchecked(p.Fd, p.Bytes, count);
    }
    if (p.CutAfter) CutHere(p.Fd);
  }
}

void ResetTextSettling() {
  for (int i = 0; i < PendingWriteSlots; ++i) DisarmPendingWrite(i);
  Settling = TextSettling{};
}
