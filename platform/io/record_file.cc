// Record files: fixed-size records over the DOS file services, with the same
// sticky file result as text files, and the read-ahead window.
#include "platform/io/record_file.h"

#include <cstring>

#include "platform/base/error_codes.h"
#include "platform/base/runtime.h"
#include "platform/base/signal_notes.h"
#include "platform/dos/dos_files.h"

// Read/write access, deny-none sharing.
std::uint8_t RecordOpenMode = 0x42;

void SetRecordOpenMode(std::uint8_t mode) { RecordOpenMode = mode; }

void ResetRecordFiles() {
  RecordOpenMode = 0x42;
  ReadAhead.Lent = TextBuffer{};
}

RecordWindow ReadAhead;

namespace {

bool ReadyForUse(RecordFile& f) {
  if (FileFailed()) return false;
  if (f.Open) return true;
  SetFileResult(FileNotOpen);
  return false;
}

// Fills the window from `position`: as many whole records as fit, but none
// beyond the counted ones.
void FillWindow(RecordFile& f, std::int64_t position) {
  std::int64_t records = RecordWindowBytes / f.RecordSize;
  std::int64_t span = records * f.RecordSize;
  if (span > f.CountedEnd - position) span = f.CountedEnd - position;
  ReadAhead.Start = position;
  ReadAhead.Span = span;
  ReadAhead.Filled = 0;
  ReadAhead.Stop = Failure{};
  while (ReadAhead.Filled < span) {
    std::size_t got = 0;
    Failure failure =
        DosReadAt(f.Handle, WindowBytes() + ReadAhead.Filled, std::size_t(span - ReadAhead.Filled),
                  position + ReadAhead.Filled, got);
    if (failure || got == 0) {
      ReadAhead.Stop =
          failure ? failure : CodeFailure(RecordTooShort);
      return;
    }
    ReadAhead.Filled += static_cast<std::int64_t>(got);
  }
}

bool HeldInWindow(const RecordFile& f, std::int64_t at) {
  return at >= ReadAhead.Start && at + f.RecordSize <= ReadAhead.Start + ReadAhead.Filled;
}

// The record at the file's position, in the window; null when the reads
// ended or failed before its end.
const unsigned char* FromWindow(RecordFile& f) {
  CheckTermination();
  std::int64_t at = f.Position;
  if (!HeldInWindow(f, at)) {
    // Inside a fill that stopped short: that fill's code, as a read of this
    // record would have met it.
    bool stopped = ReadAhead.Stop && at >= ReadAhead.Start && at < ReadAhead.Start + ReadAhead.Span;
    if (!stopped) FillWindow(f, at);
    if (!HeldInWindow(f, at)) {
      SetFileFailure(ReadAhead.Stop);
      return nullptr;
    }
  }
  PassWindowRecord(f, at);
  return WindowBytes() + (at - ReadAhead.Start);
}

// One record read from the handle's position, as the file holds it now.
void ReadDirectly(RecordFile& f, void* buffer) {
  if (f.HandleMoved) {
    if (Failure failure = DosSeek(f.Handle, f.Position)) return SetFileFailure(failure);
    f.HandleMoved = false;
  }
  unsigned char* bytes = static_cast<unsigned char*>(buffer);
  std::size_t have = 0;
  while (have < f.RecordSize) {
    std::size_t got = 0;
    if (Failure failure = DosRead(f.Handle, bytes + have, f.RecordSize - have, got)) {
      return SetFileFailure(failure);
    }
    if (got == 0) return SetFileResult(RecordTooShort);
    have += got;
  }
  f.Position += f.RecordSize;
}

}  // namespace

void AssignRecordFile(RecordFile& f, std::string_view name) {
  f = RecordFile{};
  f.Name = name;
  f.Bound = true;
}

void ResetRecordFile(RecordFile& f, std::uint32_t recordSize) {
  if (FileFailed()) return;
  if (!f.Bound) return SetFileResult(FileNotBound);
  if (f.Open) {
    CloseRecordFile(f);
    if (FileFailed()) return;
  }
  int handle = -1;
  OpenedFile opened;
  if (Failure failure = DosOpen(f.Name.View(), RecordOpenMode, handle, &opened))
    return SetFileFailure(failure);
  f.Handle = handle;
  f.Open = true;
  f.Identity = opened.Identity;
  // A record has at least one byte.
  f.RecordSize = recordSize ? recordSize : 1;
  f.CountedEnd = -1;
  f.WindowRecords = 0;
  f.Position = 0;
  f.FromWindow = false;
  f.HandleMoved = false;
  // The window is this file's now, empty.
  f.WindowTicket = ++ReadAhead.Ticket;
  ReadAhead.Start = ReadAhead.Filled = ReadAhead.Span = 0;
  ReadAhead.Stop = Failure{};
  ReleaseTextBuffer(ReadAhead.Lent);
  ReadAhead.Lent = TakeTextBuffer();
}

std::int64_t RecordFileSize(RecordFile& f) {
  if (!ReadyForUse(f)) return 0;
  std::int64_t bytes = 0;
  if (Failure failure = DosFileSize(f.Handle, bytes)) {
    SetFileFailure(failure);
    return 0;
  }
  std::int64_t records = bytes / f.RecordSize;
  f.CountedEnd = records * f.RecordSize;
  f.WindowRecords = f.RecordSize <= std::uint32_t(RecordWindowBytes) ? records : 0;
  return records;
}

// Reached only for a record that the window does not reach.
void SeekRecordByCall(RecordFile& f, std::int64_t recordNumber) {
  if (!ReadyForUse(f)) return;
  if (recordNumber < 0 || recordNumber > INT64_MAX / f.RecordSize) {
    return SetFileResult(DosAccessDenied);
  }
  f.Position = recordNumber * f.RecordSize;
  f.FromWindow = false;
  if (Failure failure = DosSeek(f.Handle, f.Position)) return SetFileFailure(failure);
  f.HandleMoved = false;
}

void ReadRecord(RecordFile& f, void* buffer) {
  const unsigned char* bytes = ReadRecordBytes(f, buffer);
  if (bytes != buffer && !FileFailed()) std::memcpy(buffer, bytes, f.RecordSize);
}

const unsigned char* ReadRecordByCall(RecordFile& f, void* buffer) {
  unsigned char* own = static_cast<unsigned char*>(buffer);
  if (!ReadyForUse(f)) return own;
  if (f.FromWindow && f.WindowTicket == ReadAhead.Ticket) {
    const unsigned char* bytes = FromWindow(f);
    return bytes ? bytes : own;
  }
  ReadDirectly(f, buffer);
  return own;
}

void CloseRecordFile(RecordFile& f) {
  if (!ReadyForUse(f)) return;
  int handle = f.Handle;
  f.Open = false;
  f.Handle = -1;
  if (f.WindowTicket == ReadAhead.Ticket) {
    ++ReadAhead.Ticket;  // nobody's
    ReleaseTextBuffer(ReadAhead.Lent);
  }
  SetFileFailure(DosClose(handle));
}
