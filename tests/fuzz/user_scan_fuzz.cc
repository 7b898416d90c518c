// Fuzz target: the scan over an arbitrary user database with a fuzzed
// configuration. The input is today's day number (two bytes), GREET.CFG and
// COLORS.CFG (each after its two-byte length), and then the whole of
// ALLUSERS.DAT. The configuration, colours and scan stages run as one
// program run; line 4's directory is replaced by the scratch directory's, so
// that no database elsewhere on the machine is read.
// Invariant: the run ends with 0 (106 when line 6 is malformed, which ends it
// before the scan). QMDATA.DAT then holds, for each record from 1 on whose
// first call is today or at most DaysWindow days before, one list line of
// exactly 79 bytes plus the six colour strings before its CR LF, made only of
// that record's own fields, the colours and the fixed labels; then an empty
// line and the count line. Record 0 and a trailing partial record are never
// used, and no byte outside a record's fields reaches the list.
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/io/record_file.h"
#include "report/report.h"
#include "tests/fuzz/fuzz_support.h"
#include "util/calendar.h"

namespace {

constexpr std::size_t RecordBytes = 733;

// Today for the run, taken inside it: a run starts from every module's
// reset, the calendar's included.
std::int32_t PendingToday = 0;

void ScanWithFuzzedSettings() {
  TodayDay = PendingToday;
  ReadConfiguration();
  Report.Config.BbsDirectory = "BBS\\";
  Report.UserFilePath = Report.Config.BbsDirectory + std::string_view(UserFileSuffix);
  AssignRecordFile(Report.UserFile, Report.UserFilePath.View());
  ReadColours();
  SetRecordOpenMode(0x40);  // as the driver opens the database: read-only, deny none
  ScanUsers();
}

// The record's layout, as the BBS writes it: texts (a length byte, then the
// bytes) at 4 the caller, 30 the alternate origin, 303 and 334 the origin's
// two parts (of at most 30 and 15 bytes), 398 the handle; the first call's
// day number at 622, little-endian.
// A text field: its length byte, cut to the field's capacity, and that many bytes.
std::string Field(std::string_view record, std::size_t offset, std::size_t capacity = 255) {
  std::size_t length = static_cast<unsigned char>(record[offset]);
  return std::string(record.substr(offset + 1, length < capacity ? length : capacity));
}

std::uint16_t FirstCall(std::string_view record) {
  return std::uint16_t(static_cast<unsigned char>(record[622]) |
                       static_cast<unsigned char>(record[623]) << 8);
}

std::string DateText(std::uint16_t day) {
  using namespace std::chrono;
  year_month_day date{sys_days{year{1900} / January / 1} + days{day}};
  char text[16];
  std::snprintf(text, sizeof text, "%02u/%02u/%02d    ", unsigned(date.month()),
                unsigned(date.day()), int(date.year()) % 100);
  return text;
}

std::string ListLine(std::string_view record) {
  std::string caller;
  if (Report.Config.CallerFieldChoice == std::string_view("1")) caller = Field(record, 4);
  if (Report.Config.CallerFieldChoice == std::string_view("2")) caller = Field(record, 398);
  if (caller.empty()) caller = Field(record, 4);
  std::string origin;
  if (Report.Config.OriginFieldChoice == std::string_view("1"))
    origin = ModelUpper(Field(record, 303, 30)) + ", " + ModelUpper(Field(record, 334, 15));
  if (Report.Config.OriginFieldChoice == std::string_view("2")) origin = Field(record, 30);
  return Report.Colours.CallerColour.Str() + "  " + ModelFitted(caller, 21) +
         Report.Colours.FromLabelColour.Str() + " From " + Report.Colours.OriginColour.Str() +
         ModelFitted(origin, 21) + Report.Colours.FirstCalledLabelColour.Str() + " First Called " +
         Report.Colours.OnLabelColour.Str() + "on " + Report.Colours.DateColour.Str() +
         DateText(FirstCall(record));
}

void CheckList(std::string_view database, std::int32_t today) {
  std::string list;
  FUZZ_CHECK(ReadBytes(NewCallerListName, list), "no QMDATA.DAT after a run that ended with 0");
  const std::size_t lineLength = 79 + Report.Colours.CallerColour.Size() + Report.Colours.FromLabelColour.Size() +
                                 Report.Colours.OriginColour.Size() +
                                 Report.Colours.FirstCalledLabelColour.Size() +
                                 Report.Colours.OnLabelColour.Size() + Report.Colours.DateColour.Size();
  // Walked by the lengths the lines must have: a record's fields may hold
  // CR and LF bytes of their own.
  std::size_t pos = 0;
  int count = 0;
  std::size_t records = database.size() / RecordBytes;
  for (std::size_t r = 1; r < records; ++r) {
    std::string_view record = database.substr(r * RecordBytes, RecordBytes);
    std::int32_t first = FirstCall(record);
    if (first > today || today - first > Report.Config.DaysWindow) continue;
    ++count;
    FUZZ_CHECK(list.size() >= pos + lineLength + 2, "QMDATA.DAT ends inside list line %d", count);
    FUZZ_CHECK(list.compare(pos + lineLength, 2, "\r\n") == 0,
               "list line %d (record %zu) is not %zu bytes before its CR LF", count, r, lineLength);
    std::string expected = ListLine(record);
    FUZZ_CHECK(list.compare(pos, lineLength, expected) == 0,
               "list line %d (record %zu):\n  \"%s\"\nexpected\n  \"%s\"", count, r,
               Escaped(std::string_view(list).substr(pos, lineLength)).c_str(),
               Escaped(expected).c_str());
    pos += lineLength + 2;
  }
  FUZZ_CHECK(Report.NewCallerCount == count, "NewCallerCount %lld, expected %d",
             static_cast<long long>(Report.NewCallerCount), count);
  std::string closing = "\r\n" + Report.Colours.SummaryColour.Str() + "               There Have Been " +
                        std::to_string(count) + " New Callers In The Last " +
                        std::to_string(Report.Config.DaysWindow) + " Days\r\n";
  FUZZ_CHECK(list.compare(pos, std::string::npos, closing) == 0,
             "after %d list lines:\n  \"%s\"\nexpected\n  \"%s\"", count,
             Escaped(std::string_view(list).substr(pos < list.size() ? pos : list.size())).c_str(),
             Escaped(closing).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MakeScratchDirectory();
  InScratchDirectory here;
  mkdir("BBS", 0755);
  mkdir("BBS/DATA", 0755);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InScratchDirectory here;
  InputParts input{std::string_view(reinterpret_cast<const char*>(data), size)};
  std::int32_t today = input.Number();
  WriteBytes(ConfigFileName, input.Part());
  WriteBytes(ColourFileName, input.Part());
  std::string_view database = input.Rest;
  WriteBytes("BBS/DATA/ALLUSERS.DAT", database);
  RemoveFile(NewCallerListName);

  PendingToday = today;
  int code = RunStageAsProgram(ScanWithFuzzedSettings);
  FUZZ_CHECK(code == 0 || code == 106, "exit code %d", code);
  if (code == 0) {
    CheckList(database, today);
  } else {
    std::string list;
    FUZZ_CHECK(!ReadBytes(NewCallerListName, list), "106 came after the scan had begun");
  }
  return 0;
}
