// The scan of the user database: one line of QMDATA.DAT per caller whose
// first call lies within the last DaysWindow days, then the count line.
#include <cstring>
#include <iterator>
#include <string_view>

#include "platform/base/runtime.h"
#include "platform/dos/dos_files.h"
#include "platform/io/record_file.h"
#include "report/report.h"
#include "util/calendar.h"
#include "util/strings.h"

static UserRecord Record;

// One list line, built whole before it is written: the pieces and CR LF.
struct ListLine {
  static constexpr int ColumnWidth = 21;
  static constexpr int Capacity = 6 * 255 + 79 + 2;
  char Bytes[Capacity];
  int Length = 0;
  void Append(std::string_view s) {
    std::memcpy(Bytes + Length, s.data(), s.size());
    Length += int(s.size());
  }
  // A column: s trimmed, cut to 21 characters and padded to 21.
  void AppendColumn(std::string_view s) {
    FitInto(Bytes + Length, s, ColumnWidth);
    Length += ColumnWidth;
  }
  std::string_view View() const { return std::string_view(Bytes, std::size_t(Length)); }
};

// Not later than today, and at most DaysWindow days back; a negative window
// selects nobody. Compared as whole numbers, without wrap-around.
static bool IsNewCaller(const UserRecord& r) {
  std::int32_t first = FirstCallDay(r);
  return first <= TodayDay && TodayDay - first <= Config.DaysWindow;
}

// Kept: the choices are compared as whole texts, so " 1" or "01" matches
// neither and leaves the column blank. The text is made in `room`.
static std::string_view OriginText(const UserRecord& r, char (&room)[48]) {
  if (Config.OriginFieldChoice == std::string_view("1")) {
    std::string_view first = UserText(r, OriginFirstOffset, OriginFirstCapacity);
    std::string_view second = UserText(r, OriginSecondOffset, OriginSecondCapacity);
    UpperInto(room, first);
    std::memcpy(room + first.size(), ", ", 2);
    UpperInto(room + first.size() + 2, second);
    return std::string_view(room, first.size() + 2 + second.size());
  }
  if (Config.OriginFieldChoice == std::string_view("2")) return UserText(r, AlternateOriginOffset);
  return {};
}

// Kept: the fallback is tested before fitting, so a handle of blanks gives
// a blank column, not the primary name.
static std::string_view CallerText(const UserRecord& r) {
  std::string_view caller;
  if (Config.CallerFieldChoice == std::string_view("1"))
    caller = UserText(r, CallerPrimaryOffset);
  else if (Config.CallerFieldChoice == std::string_view("2"))
    caller = UserText(r, AlternateCallerOffset);
  if (caller.empty()) caller = UserText(r, CallerPrimaryOffset);
  return caller;
}

static void WriteListLine(const UserRecord& r) {
  char origin[48];
  char date[DayTextLength];
  WriteDayText(date, FirstCallDay(r));
  ListLine line;
  line.Append(Colours.CallerColour.View());
  line.Append("  ");
  line.AppendColumn(CallerText(r));
  line.Append(Colours.FromLabelColour.View());
  line.Append(" From ");
  line.Append(Colours.OriginColour.View());
  line.AppendColumn(OriginText(r, origin));
  line.Append(Colours.FirstCalledLabelColour.View());
  line.Append(" First Called ");
  line.Append(Colours.OnLabelColour.View());
  line.Append("on ");
  line.Append(Colours.DateColour.View());
  line.Append(std::string_view(date, DayTextLength));
  line.Append("\r\n");
  WriteText(NewCallerList, line.View());
  CheckFileResult();
}

static void WriteClosingLines() {
  WriteLineEnd(NewCallerList);
  CheckFileResult();
  WriteText(NewCallerList, Colours.SummaryColour);
  WriteText(NewCallerList, "               There Have Been ");
  WriteInteger(NewCallerList, NewCallerCount);
  WriteText(NewCallerList, " New Callers In The Last ");
  WriteInteger(NewCallerList, Config.DaysWindow);
  WriteText(NewCallerList, " Days");
  WriteLineEnd(NewCallerList);
  CheckFileResult();
}

void ScanUsers() {
  ShowProgress(5, "Reading " + UserFilePath, 54);

  // Created before the user database is opened: a missing database leaves
  // an empty QMDATA.DAT behind. Never through a link and never over one of
  // the run's other files, which a planted QMDATA.DAT would have emptied; a
  // second run in the same directory finds it locked and stops here.
  const FileIdentity others[] = {
      IdentifyFile(UserFilePath.View()), IdentifyFile(ConfigFileName),
      IdentifyFile(ColourFileName),
      Config.DisplayFileName.Empty() ? FileIdentity{} : IdentifyFile(Config.DisplayFileName.View())};
  AssignText(NewCallerList, NewCallerListName);
  RewriteTextExclusive(NewCallerList, others, int(std::size(others)));
  CheckFileResult();

  ResetRecordFile(UserFile, UserRecordSize);
  CheckFileResult();
  std::int64_t recordCount = RecordFileSize(UserFile);
  CheckFileResult();

  // Record 0 is never examined. A database without a record 1 is simply
  // empty: no record is read and the list holds only its closing lines.
  for (; RecordNumber < recordCount; ++RecordNumber) {
    SeekRecord(UserFile, RecordNumber);
    CheckFileResult();
    ReadRecord(UserFile, Record.Bytes);
    CheckFileResult();
    if (IsNewCaller(Record)) {
      WriteListLine(Record);
      ++NewCallerCount;
    }
  }

  WriteClosingLines();
  CloseRecordFile(UserFile);
  CheckFileResult();
  CloseText(NewCallerList);
  CheckFileResult();
}
