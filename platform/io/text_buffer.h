// The large text buffers: a pool of 64 KiB buffers lent to text files on
// regular files, which reach the disk as a text file's 128-byte buffer
// would wherever that can be seen: a pending termination signal is acted on
// each time 128 bytes would have been written, and the bytes that 128-byte
// writes would have put on the disk by then are the ones a file written in
// place owes at an abnormal end (platform/io/text_settling.h).
#pragma once

#include <cstdint>

#include "platform/base/failure.h"
#include "platform/base/signal_notes.h"
#include "platform/io/text_settling.h"

inline constexpr int SmallTextBuffer = 128;
inline constexpr int LargeTextBuffer = 64 * 1024;
inline constexpr int LargeTextBuffers = 4;

// One of the pool's buffers, and what the file holding it wrote through it.
struct TextBufferSlot {
  unsigned char* Bytes = nullptr;
  int Index = 0;  // also the slot of the bytes it owes (text_settling.h)
  bool InUse = false;
  std::uint32_t Ticket = 0;  // which taking this is
  // Output: the front bytes that 128-byte writes would have written by now;
  // the rest (under 128) would still wait.
  int Committed = 0;
  bool Spent = false;  // a write failed: nothing more is written
};

// A text file's handle on a large buffer: none (the file's own 128 bytes),
// or one of the pool's for the taking that Ticket names.
struct TextBuffer {
  TextBufferSlot* Slot = nullptr;
  std::uint32_t Ticket = 0;
};

// A free buffer for a regular file, or none when the pool has none free.
TextBuffer TakeTextBuffer();
// Gives the buffer back, unless a later taking holds it now; owes nothing more.
void ReleaseTextBuffer(TextBuffer& b);
// Every buffer back in the pool, those that a failed run left taken included.
void ResetTextBuffers();

// True once the file takes no more writes: a write failed, or it settled at
// the program's end.
bool TextBufferClosed(const TextBufferSlot& s);

// A write that the end gave up (its pipe or terminal takes nothing more),
// or one that failed (`failure`) while a break or a termination was noted,
// ends the run now, as the noted end would at the next check: the failure
// was most likely the signal's own work (Ctrl-C ends the pipe's reader
// too), and it is the end that counts. A break echoes its "^C" on the
// console, and nothing more is written to the file that blocked. For every
// buffer's write, the 128-byte one's too.
void ActOnStoppedWrite(const Failure& failure);

// The bytes up to `end` have joined the stream. Each time they fill 128
// bytes, the 128-byte buffer would have been written there: a pending
// termination signal is acted on, and the bytes are committed (and owed,
// while the file settles).
inline void CommitTextBuffer(TextBufferSlot& s, int end) {
  if (end - s.Committed < SmallTextBuffer) return;
  int pieces = (end - s.Committed) / SmallTextBuffer;
  if (Signals.TerminationSignal) {
    // The first piece's write would have ended the program before it.
    CheckTermination();
  }
  s.Committed += pieces * SmallTextBuffer;
  OweTextBytes(s.Index, s.Committed);
}

// Writes the committed bytes to the file's handle (or the standard output)
// and keeps the rest at the front, `waiting` bytes in all before and after.
// A failed write keeps what the system took and writes nothing more.
void WriteCommitted(TextBufferSlot& s, int& waiting, int handle, bool standardOutput);
// What is left (under 128 bytes) is written as a 128-byte buffer's last,
// partial write would be: checked, then written.
void FlushTextBuffer(TextBufferSlot& s, int& waiting, int handle, bool standardOutput);
// At the close, after the last write: a file opened without truncating is
// cut where its writes end (after a failed write it already was).
void CutWhereWritesEnd(const TextBufferSlot& s, int handle);
