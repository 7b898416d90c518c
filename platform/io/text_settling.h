// Text files written in place, at an abnormal end: a file that the program
// leaves without closing it (a run-time error, a signal) is settled to the
// bytes that 128-byte writes would have put on the disk by then, which its
// large buffer hands down as it commits them (platform/io/text_buffer.h):
// by SettleTextFiles at the program's end, or by the fatal signals' handler
// (platform/base/signal_ends.h). A file opened without truncating is cut
// where those bytes end, and so at its close where its writes end.
#pragma once

#include <atomic>

#include "platform/base/signal_ends.h"

// Hands down the large buffer `slot` of a file written in place on fd (the
// standard output's device when toStandardOutput), owing nothing yet.
void StartSettling(int slot, int fd, const unsigned char* bytes, bool toStandardOutput);
// True while the slot's file is written in place and owes its bytes.
bool Settles(int slot);
// The file of a settling slot was opened without truncating: cut at every end.
void CutAtEnd(int slot);
bool CutsAtEnd(int slot);
// True once the settling slot has settled at the program's end.
bool SettledAtEnd(int slot);
// Around the buffer's own write: nothing is owed while it writes, then the
// buffer owes again from its front (a slot that settles only).
void HoldSettling(int slot);
void ResumeSettling(int slot, const unsigned char* bytes);
// After a failed write: the file owes nothing more.
void StopSettling(int slot);
// The buffer goes back to the pool: nothing owed, nothing to cut.
void EndSettling(int slot);

// The front `length` bytes of the slot's buffer are owed (while it settles;
// a slot that does not is never written from).
inline void OweTextBytes(int slot, int length) {
  // The bytes are in the buffer before the handler may read the length.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  SetPendingLength(slot, length);
}

// At the program's end: every file still open for writing in place gets
// the bytes it is owed, through a write that ignores a pending signal; a
// failed write is not tried again. Leaves those files closed to further
// writes.
void SettleTextFiles();
// Nothing settles: the state of a program's start.
void ResetTextSettling();
