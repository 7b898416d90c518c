// The pool of large text buffers and their writes, which reach the disk
// only where a 128-byte buffer's would have.
#include "platform/io/text_buffer.h"

#include <cstring>

#include "platform/base/error_codes.h"
#include "platform/base/full_write.h"
#include "platform/base/runtime.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/standard_output.h"
#include "platform/io/console.h"

// Lends four fixed buffers to files and writes out the committed front part of each. A taking
// stamps the slot and the returned handle with the same new ticket, and a release frees the slot
// only while the two still match. Flushing commits the remainder and then uses the same write as a
// full buffer; a failed write marks the slot spent, which stops later ones.
static_assert(LargeTextBuffers == PendingWriteSlots, "one pending write per large buffer");
// A full buffer is thus exactly 512 pieces of 128 bytes, so CommitTextBuffer has committed all of
// it and WriteCommitted can empty it.
static_assert(LargeTextBuffer % SmallTextBuffer == 0);

namespace {

struct TextBufferPool {
  TextBufferSlot Slots[LargeTextBuffers];
  std::uint32_t LastTicket = 0;
  // Page-aligned, for the system's copies.
  alignas(4096) unsigned char Bytes[LargeTextBuffers][LargeTextBuffer];
};

TextBufferPool Pool;

// A slot freed and taken again carries a newer ticket, so an old handle to it no longer matches.
bool Owns(const TextBuffer& b) { return b.Slot && b.Slot->InUse && b.Slot->Ticket == b.Ticket; }

}  // namespace

TextBuffer TakeTextBuffer() {
  for (int i = 0; i < LargeTextBuffers; ++i) {
    TextBufferSlot& s = Pool.Slots[i];
    if (s.InUse) continue;
    s.Bytes = Pool.Bytes[i];
    s.Index = i;
    s.InUse = true;
    s.Ticket = ++Pool.LastTicket;
    s.Committed = 0;
    s.Spent = false;
    return TextBuffer{&s, s.Ticket};
  }
  return TextBuffer{};
}

void ReleaseTextBuffer(TextBuffer& b) {
  if (Owns(b)) {
    EndSettling(b.Slot->Index);
    b.Slot->InUse = false;
  }
  b = TextBuffer{};
}

void ResetTextBuffers() {
  // LastTicket keeps counting, so a handle from before cannot match a slot's next taking.
  for (TextBufferSlot& s : Pool.Slots) s.InUse = false;
}

bool TextBufferClosed(const TextBufferSlot& s) { return s.Spent || SettledAtEnd(s.Index); }

void ActOnStoppedWrite(const Failure& failure) {
  if (WritesGivenUp() || failure) CheckBreak();
}

void WriteCommitted(TextBufferSlot& s, int& waiting, int handle, bool standardOutput) {
  int count = s.Committed;
  if (count == 0 || TextBufferClosed(s)) return;
  unsigned char* bytes = s.Bytes;
  HoldSettling(s.Index);
  Failure failure = standardOutput ? WriteStandardOutput(bytes, std::size_t(count), false)
                                   : DosWriteUnchecked(handle, bytes, std::size_t(count));
  ActOnStoppedWrite(failure);
  if (failure) {
    StopSettling(s.Index);
    s.Spent = true;
    // What the system took is all the file holds, as after a truncation.
    if (CutsAtEnd(s.Index)) (void)DosCutHere(handle);
    return SetFileFailure(failure);
  }
  // With 300 bytes waiting and 256 committed, the last 44 move to the front and waiting becomes
  // 44.
  waiting -= count;
  std::memmove(bytes, bytes + count, std::size_t(waiting));
  s.Committed = 0;
  ResumeSettling(s.Index, bytes);
}

void FlushTextBuffer(TextBufferSlot& s, int& waiting, int handle, bool standardOutput) {
  // Committed bytes had their termination check in CommitTextBuffer; only a remainder needs one
  // here.
  if (waiting > s.Committed && !TextBufferClosed(s)) {
    CheckTermination();
    s.Committed = waiting;
    OweTextBytes(s.Index, s.Committed);
  }
  WriteCommitted(s, waiting, handle, standardOutput);
}

void CutWhereWritesEnd(const TextBufferSlot& s, int handle) {
  if (CutsAtEnd(s.Index) && !s.Spent && !FileFailed()) SetFileFailure(DosCutHere(handle));
}
