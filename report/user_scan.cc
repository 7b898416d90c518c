// The scan of the user database: one line of QMDATA.DAT per caller whose
// first call lies within the last DaysWindow days, then the count line.
#include <unistd.h>

#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/base/runtime.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/replace_file.h"
#include "platform/io/record_file.h"
#include "report/report.h"
#include "util/calendar.h"
#include "util/strings.h"

// Where a record read one by one goes; one read through the window is used
// where it lies.
static UserRecord Record;

// A list line is built whole before it is written with its CR LF: each
// piece is put at the end of what is built, and the new end returned.
constexpr int ColumnWidth = 21;
constexpr int ListLineCapacity = 6 * 255 + 79;

// Colour strings are mostly short: copied without a call.
static char* Put(char* at, std::string_view s) {
  CopyShort(at, s.data(), s.size());
  return at + s.size();
}

// The pieces of a list line that are the same in every line, joined once
// for the scan: before the caller column, between the columns, and between
// the origin column and the date.
struct FixedPieces {
  char Bytes[6 * 255 + 25];
  std::string_view BeforeCaller, BetweenColumns, BeforeDate;
};
static FixedPieces Fixed;

static void JoinFixedPieces() {
  char* at = Fixed.Bytes;
  auto piece = [&at](std::initializer_list<std::string_view> parts) {
    char* start = at;
    for (std::string_view part : parts) at = Put(at, part);
    return std::string_view(start, std::size_t(at - start));
  };
  Fixed.BeforeCaller = piece({Report.Colours.CallerColour.View(), "  "});
  Fixed.BetweenColumns =
      piece({Report.Colours.FromLabelColour.View(), " From ", Report.Colours.OriginColour.View()});
  Fixed.BeforeDate = piece({Report.Colours.FirstCalledLabelColour.View(), " First Called ",
                            Report.Colours.OnLabelColour.View(), "on ", Report.Colours.DateColour.View()});
}

// A column: trimmed, cut to 21 characters and padded to 21.
static char* PutColumn(char* at, std::string_view s) {
  FitInto<ColumnWidth>(at, s);
  return at + ColumnWidth;
}

// Not later than today, and at most DaysWindow days back; a negative window
// selects nobody. Compared as whole numbers, without wrap-around.
bool IsNewCaller(UserBytes r) {
  std::int32_t first = FirstCallDay(r);
  return first <= TodayDay && TodayDay - first <= Report.Config.DaysWindow;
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
  char line[ListLineCapacity];
  char* at = Put(line, Fixed.BeforeCaller);
  at = PutColumn(at, CallerText(r));
  at = Put(at, Fixed.BetweenColumns);
  at = PutColumn(at, OriginText(r, origin));
  at = Put(at, Fixed.BeforeDate);
  WriteDayText(at, FirstCallDay(r));
  at += DayTextLength;
  WriteLine(Report.NewCallerList, std::string_view(line, std::size_t(at - line)));
  CheckFileResult();
}

static void WriteClosingLines() {
  WriteLineEnd(Report.NewCallerList);
  CheckFileResult();
  WriteText(Report.NewCallerList, Report.Colours.SummaryColour);
  WriteText(Report.NewCallerList, "               There Have Been ");
  WriteInteger(Report.NewCallerList, Report.NewCallerCount);
  WriteText(Report.NewCallerList, " New Callers In The Last ");
  WriteInteger(Report.NewCallerList, Report.Config.DaysWindow);
  WriteText(Report.NewCallerList, " Days");
  WriteLineEnd(Report.NewCallerList);
  CheckFileResult();
}

void ScanUsers() {
  ShowProgress(5, "Reading " + Report.UserFilePath, 54);

  // The user database is opened first, and the open identifies it, so that
  // QMDATA.DAT is never the database (nor any other file of the run: the
  // display file as the look-up that its replacement keeps found it, or the
  // standard output when it has no name). QMDATA.DAT is made never through a
  // link and never over one of them, which a planted QMDATA.DAT would have
  // emptied; a second run in the same directory finds it locked and stops
  // there. A database that cannot be opened is told after QMDATA.DAT is
  // made: a missing database leaves an empty QMDATA.DAT behind.
  Report.Concerning = Concern::UserFile;
  ResetRecordFile(Report.UserFile, UserRecordSize);
  Failure userFileRefused = TakeFileResult();
  Report.Files.UserFile = Report.UserFile.Identity;
  if (Report.Config.DisplayFileName.Empty()) {
    Report.Files.Display = IdentifyHandle(STDOUT_FILENO);
  } else {
    Report.DisplayLookUp = DosLookUpReplaced(Report.Config.DisplayFileName.View());
    Report.Files.Display = Report.DisplayLookUp.Identity;
    Report.DisplayLookedAt = true;
    Report.DisplayLookCode = Report.DisplayLookUp.Code;
    Report.DisplayStatus = Report.DisplayLookUp.Walk.Status;
  }
  // GREET.CFG and COLORS.CFG as their opens identified them: the files read.
  const FileIdentity others[] = {Report.Files.UserFile, Report.Files.Config, Report.Files.Colours,
                                 Report.Files.Display};
  Report.Concerning = Concern::NewCallerList;
  AssignText(Report.NewCallerList, NewCallerListName);
  // A trial run's list has no name: it never touches QMDATA.DAT, nor its lock.
  if (Report.Mode == RunMode::DryRun)
    RewriteTextAnonymous(Report.NewCallerList);
  else
    RewriteTextExclusive(Report.NewCallerList, others, int(std::size(others)));
  CheckFileResult();
  Report.Files.List = Report.NewCallerList.Identity;

  Report.Concerning = Concern::UserFile;
  if (userFileRefused) SetFileFailure(userFileRefused);
  CheckFileResult();
  std::int64_t recordCount = RecordFileSize(Report.UserFile);
  CheckFileResult();

  CallerChoice = ChoiceOf(Report.Config.CallerFieldChoice);
  OriginChoice = ChoiceOf(Report.Config.OriginFieldChoice);
  JoinFixedPieces();
  // Record 0 is never examined. A database without a record 1 is simply
  // empty: no record is read and the list holds only its closing lines.
  for (; Report.RecordNumber < recordCount; ++Report.RecordNumber) {
    SeekRecord(Report.UserFile, Report.RecordNumber);
    CheckFileResult();
    UserBytes record = ReadRecordBytes(Report.UserFile, Record.Bytes);
    CheckFileResult();
    if (IsNewCaller(record)) {
      Report.Concerning = Concern::NewCallerList;
      WriteListLine(record);
      ++Report.NewCallerCount;
      Report.Concerning = Concern::UserFile;
    }
  }

  Report.Concerning = Concern::NewCallerList;
  WriteClosingLines();
  Report.Concerning = Concern::UserFile;
  CloseRecordFile(Report.UserFile);
  CheckFileResult();
  Report.Concerning = Concern::NewCallerList;
  CloseText(Report.NewCallerList);
  CheckFileResult();
}
