// Record files: fixed-size records, opened with the record open-mode byte,
// positioned by record number. Operations set the sticky FileResult on
// failure (100 for a short record read), as text files do.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/base/short_string.h"

// The open-mode byte used by ResetRecordFile: access bits 0-2, sharing bits 4-6.
extern std::uint8_t RecordOpenMode;

struct RecordFile {
  ShortString<255> Name;
  bool Bound = false;
  int Handle = -1;
  bool Open = false;
  std::uint32_t RecordSize = 0;
};

void AssignRecordFile(RecordFile& f, std::string_view name);
void ResetRecordFile(RecordFile& f, std::uint32_t recordSize);
// Number of whole records; a partial record at the end does not count.
std::int64_t RecordFileSize(RecordFile& f);
void SeekRecord(RecordFile& f, std::int64_t recordNumber);
// Reads exactly one record into buffer, else sets FileResult to 100.
void ReadRecord(RecordFile& f, void* buffer);
void CloseRecordFile(RecordFile& f);
