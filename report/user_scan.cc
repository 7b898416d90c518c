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

// Where a record read one by one goes; one read through the window is used
// where it lies.
static UserRecord Record;

// One list line, built whole before it is written with its CR LF.
struct ListLine {
  static constexpr int ColumnWidth = 21;
  static constexpr int Capacity = 6 * 255 + 79;
  char Bytes[Capacity];
  int Length = 0;
  void Append(std::string_view s) {
    char* to = Bytes + Length;
    std::size_t n = s.size();
    // Colour strings and labels are mostly short: copied without a call.
    if (n >= 8 && n <= 16) {
      std::memcpy(to, s.data(), 8);
      std::memcpy(to + n - 8, s.data() + n - 8, 8);
    } else if (n >= 4 && n < 8) {
      std::memcpy(to, s.data(), 4);
      std::memcpy(to + n - 4, s.data() + n - 4, 4);
    } else if (n > 16) {
      std::memcpy(to, s.data(), n);
    } else {
      for (std::size_t i = 0; i < n; ++i) to[i] = s[i];
    }
    Length += int(n);
  }
  // A column: s trimmed, cut to 21 characters and padded to 21.
  void AppendColumn(std::string_view s) {
    FitInto<ColumnWidth>(Bytes + Length, s);
    Length += ColumnWidth;
  }
  std::string_view View() const { return std::string_view(Bytes, std::size_t(Length)); }
};

// Not later than today, and at most DaysWindow days back; a negative window
// selects nobody. Compared as whole numbers, without wrap-around.
static bool IsNewCaller(UserBytes r) {
  std::int32_t first = FirstCallDay(r);
  return first <= TodayDay && TodayDay - first <= Config.DaysWindow;
}

// The field choices of GREET.CFG, read once for the scan. Kept: they are
// compared as whole texts, so " 1" or "01" matches neither.
enum class FieldChoice { One, Two, Other };
static FieldChoice CallerChoice, OriginChoice;

static FieldChoice ChoiceOf(const ShortString<255>& value) {
  if (value == std::string_view("1")) return FieldChoice::One;
  if (value == std::string_view("2")) return FieldChoice::Two;
  return FieldChoice::Other;
}

// Any other choice leaves the column blank. The text is made in `room`.
static std::string_view OriginText(UserBytes r, char (&room)[48]) {
  if (OriginChoice == FieldChoice::One) {
    std::string_view first = UserText(r, OriginFirstOffset, OriginFirstCapacity);
    std::string_view second = UserText(r, OriginSecondOffset, OriginSecondCapacity);
    UpperInto(room, first);
    std::memcpy(room + first.size(), ", ", 2);
    UpperInto(room + first.size() + 2, second);
    return std::string_view(room, first.size() + 2 + second.size());
  }
  if (OriginChoice == FieldChoice::Two) return UserText(r, AlternateOriginOffset);
  return {};
}

// Kept: the fallback is tested before fitting, so a handle of blanks gives
// a blank column, not the primary name.
static std::string_view CallerText(UserBytes r) {
  std::string_view caller;
  if (CallerChoice == FieldChoice::One)
    caller = UserText(r, CallerPrimaryOffset);
  else if (CallerChoice == FieldChoice::Two)
    caller = UserText(r, AlternateCallerOffset);
  if (caller.empty()) caller = UserText(r, CallerPrimaryOffset);
  return caller;
}

static void WriteListLine(UserBytes r) {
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
  WriteLine(NewCallerList, line.View());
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

  CallerChoice = ChoiceOf(Config.CallerFieldChoice);
  OriginChoice = ChoiceOf(Config.OriginFieldChoice);
  // Record 0 is never examined. A database without a record 1 is simply
  // empty: no record is read and the list holds only its closing lines.
  for (; RecordNumber < recordCount; ++RecordNumber) {
    SeekRecord(UserFile, RecordNumber);
    CheckFileResult();
    UserBytes record = ReadRecordBytes(UserFile, Record.Bytes);
    CheckFileResult();
    if (IsNewCaller(record)) {
      WriteListLine(record);
      ++NewCallerCount;
    }
  }

  WriteClosingLines();
  CloseRecordFile(UserFile);
  CheckFileResult();
  CloseText(NewCallerList);
  CheckFileResult();
}
