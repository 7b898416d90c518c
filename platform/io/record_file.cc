// Record files: fixed-size records over the DOS file services, with the same
// sticky file result as text files.
#include "platform/io/record_file.h"

#include "platform/base/error_codes.h"
#include "platform/base/runtime.h"
#include "platform/dos/dos_files.h"

// Read/write access, deny-none sharing.
std::uint8_t RecordOpenMode = 0x42;

namespace {

bool ReadyForUse(RecordFile& f) {
  if (Runtime.FileResult != 0) return false;
  if (f.Open) return true;
  SetFileResult(FileNotOpen);
  return false;
}

}  // namespace

void AssignRecordFile(RecordFile& f, std::string_view name) {
  f = RecordFile{};
  f.Name = name;
  f.Bound = true;
}

void ResetRecordFile(RecordFile& f, std::uint32_t recordSize) {
  if (Runtime.FileResult != 0) return;
  if (!f.Bound) return SetFileResult(FileNotBound);
  if (f.Open) {
    CloseRecordFile(f);
    if (Runtime.FileResult != 0) return;
  }
  int handle = -1;
  if (int code = DosOpen(f.Name.View(), RecordOpenMode, handle)) return SetFileResult(code);
  f.Handle = handle;
  f.Open = true;
  // A record has at least one byte.
  f.RecordSize = recordSize ? recordSize : 1;
}

std::int64_t RecordFileSize(RecordFile& f) {
  if (!ReadyForUse(f)) return 0;
  std::int64_t bytes = 0;
  if (int code = DosFileSize(f.Handle, bytes)) {
    SetFileResult(code);
    return 0;
  }
  return bytes / f.RecordSize;
}

void SeekRecord(RecordFile& f, std::int64_t recordNumber) {
  if (!ReadyForUse(f)) return;
  if (recordNumber < 0 || recordNumber > INT64_MAX / f.RecordSize) {
    return SetFileResult(DosAccessDenied);
  }
  SetFileResult(DosSeek(f.Handle, recordNumber * f.RecordSize));
}

void ReadRecord(RecordFile& f, void* buffer) {
  if (!ReadyForUse(f)) return;
  unsigned char* bytes = static_cast<unsigned char*>(buffer);
  std::size_t have = 0;
  while (have < f.RecordSize) {
    std::size_t got = 0;
    if (int code = DosRead(f.Handle, bytes + have, f.RecordSize - have, got)) {
      return SetFileResult(code);
    }
    if (got == 0) return SetFileResult(RecordTooShort);
    have += got;
  }
}

void CloseRecordFile(RecordFile& f) {
  if (!ReadyForUse(f)) return;
  int handle = f.Handle;
  f.Open = false;
  f.Handle = -1;
  SetFileResult(DosClose(handle));
}
