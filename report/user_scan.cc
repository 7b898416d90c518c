// The scan of the user database: one line of QMDATA.DAT per caller whose
// first call lies within the last DaysWindow days, then the count line.
#include <iterator>

#include "platform/base/runtime.h"
#include "platform/dos/dos_files.h"
#include "platform/io/record_file.h"
#include "report/report.h"
#include "util/calendar.h"
#include "util/strings.h"

static UserRecord Record;
static ShortString<255> CallerColumn;
static ShortString<255> OriginColumn;
static ShortString<255> FirstCallText;

// Not later than today, and at most DaysWindow days back; a negative window
// selects nobody. Compared as whole numbers, without wrap-around.
static bool IsNewCaller(const UserRecord& r) {
  std::int32_t first = FirstCallDay(r);
  return first <= TodayDay && TodayDay - first <= Config.DaysWindow;
}

// Kept: the choices are compared as whole texts, so " 1" or "01" matches
// neither and leaves the column blank.
static Text OriginText(const UserRecord& r) {
  if (Config.OriginFieldChoice == std::string_view("1"))
    return UpperText(UserText(r, OriginFirstOffset, OriginFirstCapacity)) + std::string_view(", ") +
           UpperText(UserText(r, OriginSecondOffset, OriginSecondCapacity));
  if (Config.OriginFieldChoice == std::string_view("2")) return UserText(r, AlternateOriginOffset);
  return Text();
}

// Kept: the fallback is tested before fitting, so a handle of blanks gives
// a blank column, not the primary name.
static Text CallerText(const UserRecord& r) {
  Text caller;
  if (Config.CallerFieldChoice == std::string_view("1"))
    caller = UserText(r, CallerPrimaryOffset);
  else if (Config.CallerFieldChoice == std::string_view("2"))
    caller = UserText(r, AlternateCallerOffset);
  if (caller.Empty()) caller = UserText(r, CallerPrimaryOffset);
  return caller;
}

static void WriteListLine(const UserRecord& r) {
  FirstCallText = FormatDayText(FirstCallDay(r));
  OriginColumn = FitText(OriginText(r), 21);
  CallerColumn = FitText(CallerText(r), 21);

  WriteText(NewCallerList, Colours.CallerColour);
  WriteText(NewCallerList, "  ");
  WriteText(NewCallerList, CallerColumn);
  WriteText(NewCallerList, Colours.FromLabelColour);
  WriteText(NewCallerList, " From ");
  WriteText(NewCallerList, Colours.OriginColour);
  WriteText(NewCallerList, OriginColumn);
  WriteText(NewCallerList, Colours.FirstCalledLabelColour);
  WriteText(NewCallerList, " First Called ");
  WriteText(NewCallerList, Colours.OnLabelColour);
  WriteText(NewCallerList, "on ");
  WriteText(NewCallerList, Colours.DateColour);
  WriteText(NewCallerList, FirstCallText);
  WriteLineEnd(NewCallerList);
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
