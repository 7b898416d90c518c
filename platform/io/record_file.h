// Record files: fixed-size records, opened with the record open-mode byte,
// positioned by record number. Operations set the sticky FileResult on
// failure (100 for a short record read), as text files do.
//
// Once the records are counted (RecordFileSize), a record among them is
// read from a read-ahead window of at most 64 KiB, the last file opened
// holding it: the window is filled, from the record asked for, only when a
// record beyond it is read, and never reaches past the records counted. Each
// positioning and each read still acts on a pending termination signal. A
// read that the file ends or refuses inside the window gives its code (100,
// or the system's) at the record holding the place where it stopped.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/base/file_identity.h"
#include "platform/base/runtime.h"
#include "platform/base/short_string.h"
#include "platform/base/signal_notes.h"
#include "platform/io/text_buffer.h"

// The open-mode byte used by ResetRecordFile: access bits 0-2, sharing bits 4-6.
extern std::uint8_t RecordOpenMode;
void SetRecordOpenMode(std::uint8_t mode);
// The open mode of a program's start (0x42: read/write, deny none). The
// read-ahead window stays: its ticket only counts on, so that no file's old
// window is taken for a new one's; the buffer lent to it goes back with the
// pool's.
void ResetRecordFiles();

inline constexpr int RecordWindowBytes = 64 * 1024;

struct RecordFile {
  ShortString<255> Name;
  bool Bound = false;
  int Handle = -1;
  bool Open = false;
  std::uint32_t RecordSize = 0;
  // The read-ahead window: this file holds it while its ticket is the
  // window's. CountedEnd is the end of the counted records (-1: not counted).
  std::uint32_t WindowTicket = 0;
  std::int64_t CountedEnd = -1;
  std::int64_t WindowRecords = 0;  // the records numbered below it are read through the window
  std::int64_t Position = 0;      // where the next record read begins
  bool FromWindow = false;        // the next read is served from the window
  bool HandleMoved = false;       // the handle's own position is not Position
  // The file as its handle identified it when last opened (kept after the close).
  FileIdentity Identity;
};

// The window's bytes: from Start, Filled bytes read of the Span asked for;
// a fill that stopped short keeps its failure (100 at the end of the file).
struct RecordWindow {
  std::uint32_t Ticket = 0;
  std::int64_t Start = 0;
  std::int64_t Filled = 0;
  std::int64_t Span = 0;
  Failure Stop;
  // The window's bytes are a large text buffer lent while a file holds the
  // window, so that the pages its reads brought in serve the text files
  // written after it; its own when the pool has none free (WindowBytes).
  TextBuffer Lent;
  alignas(4096) unsigned char Own[RecordWindowBytes];  // page-aligned, for the system's copies
};
static_assert(RecordWindowBytes <= LargeTextBuffer);

extern RecordWindow ReadAhead;

inline unsigned char* WindowBytes() {
  return ReadAhead.Lent.Slot ? ReadAhead.Lent.Slot->Bytes : ReadAhead.Own;
}

void AssignRecordFile(RecordFile& f, std::string_view name);
void ResetRecordFile(RecordFile& f, std::uint32_t recordSize);
// Number of whole records; a partial record at the end does not count.
std::int64_t RecordFileSize(RecordFile& f);

// What SeekRecord and ReadRecordBytes do where the window does not already
// hold the record: a positioning of the file, a fill of the window, a read.
void SeekRecordByCall(RecordFile& f, std::int64_t recordNumber);
const unsigned char* ReadRecordByCall(RecordFile& f, void* buffer);

// True when a record among the counted ones is read through the window.
inline bool WindowReaches(const RecordFile& f, std::int64_t recordNumber) {
  return recordNumber >= 0 && recordNumber < f.WindowRecords && f.WindowTicket == ReadAhead.Ticket;
}
// After the record at byte `at` was taken from the window.
inline void PassWindowRecord(RecordFile& f, std::int64_t at) {
  f.Position = at + f.RecordSize;
  f.FromWindow = f.Position + f.RecordSize <= f.CountedEnd;
  f.HandleMoved = true;
}

// A record that the window reaches is positioned without a call.
inline void SeekRecord(RecordFile& f, std::int64_t recordNumber) {
  if (!FileFailed() && f.Open && WindowReaches(f, recordNumber)) {
    CheckTermination();
    f.Position = recordNumber * f.RecordSize;
    f.FromWindow = true;
    return;
  }
  SeekRecordByCall(f, recordNumber);
}
// Reads exactly one record, else sets FileResult to 100, and gives where its
// bytes are: in the window (until the next read) without a copy, else in
// buffer. A record that the window holds is read without a call.
inline const unsigned char* ReadRecordBytes(RecordFile& f, void* buffer) {
  std::int64_t at = f.Position - ReadAhead.Start;
  if (!FileFailed() && f.Open && f.FromWindow && f.WindowTicket == ReadAhead.Ticket && at >= 0 &&
      at + f.RecordSize <= ReadAhead.Filled) {
    CheckTermination();
    PassWindowRecord(f, f.Position);
    return WindowBytes() + at;
  }
  return ReadRecordByCall(f, buffer);
}
// The records from recordNumber on, at most `wanted`, that SeekRecord and
// ReadRecordBytes would give one after another from the window without a
// call, checked once for them all: their count in `count` (0: none, read
// the record as usual) and the first one's bytes, each next one RecordSize
// bytes on. The caller acts on a pending termination before each record it
// takes, as those two do, and passes the last one with PassWindowRecord.
inline const unsigned char* RecordsInWindow(const RecordFile& f, std::int64_t recordNumber,
                                            std::int64_t wanted, std::int64_t& count) {
  count = 0;
  if (FileFailed() || !f.Open || !WindowReaches(f, recordNumber)) return nullptr;
  std::int64_t at = recordNumber * f.RecordSize - ReadAhead.Start;
  if (at < 0 || at + f.RecordSize > ReadAhead.Filled) return nullptr;
  count = (ReadAhead.Filled - at) / f.RecordSize;
  if (count > f.WindowRecords - recordNumber) count = f.WindowRecords - recordNumber;
  if (count > wanted) count = wanted;
  return WindowBytes() + at;
}
// The same read, always into buffer.
void ReadRecord(RecordFile& f, void* buffer);
void CloseRecordFile(RecordFile& f);
