// The scan of the user database: one line of QMDATA.DAT per caller whose
// first call lies within the last DaysWindow days, then the count line.
#include <unistd.h>

#include <cstdint>
#include <cstring>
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

// Every list line of a scan has the same length: the colour strings and
// labels are fixed for the scan, each column 21 characters and the date 12.
// So the line is laid down from a pattern made once, the fixed pieces with
// blank columns and date between them, straight into the list's buffer
// where there is room: a caller's line is the pattern with the columns'
// texts and the date's digits put in (LayListLine). No line is measured
// again once it is made, and a record's field is read once. The scan comes
// before the pattern's making and the origin's joining, so that the places
// of its checks stay where they were.
constexpr int ColumnWidth = 21;
constexpr int ListLineCapacity = 6 * 255 + 79;

struct ListLinePattern {
  char Bytes[ListLineCapacity];
  int Length;
  int CallerAt, OriginAt, DateAt;
};
static ListLinePattern Pattern;  // the fixed pieces of the scan's lines, with blanks

// Only the list lines are written to the list during the scan, so the room
// that one line's commit hands back is the next one's; none at the start
// of a scan (MakeListLinePattern).
static char* NextListLineRoom;

static void MakeListLinePattern();
[[gnu::always_inline]] static inline void PutOriginText(char* column, UserBytes r);

// The records that the read-ahead window holds are taken in one run, each
// as the scan's loop takes one, but with the window's checks made once
// (after ScanUsers, so that the loop's checks keep their places: a run-time
// error's place is where it is checked). Which records are new is
// IsNewCaller's to say, the check's rule too.
static std::int64_t ScanWindowRun(std::int64_t recordCount);

// The field choices of GREET.CFG, read once for the scan. Kept: they are
// compared as whole texts, so " 1" or "01" matches neither.
enum class FieldChoice { One, Two, Other };
static FieldChoice OriginChoice;

static FieldChoice ChoiceOf(const ShortString<255>& value) {
  if (value == std::string_view("1")) return FieldChoice::One;
  if (value == std::string_view("2")) return FieldChoice::Two;
  return FieldChoice::Other;
}

// The caller column's field: choice 2's handle, else (choice 1 or any
// other) the primary name, which is also the fallback of an empty handle.
static int CallerOffset;

static int OffsetOfCaller(FieldChoice choice) {
  return choice == FieldChoice::Two ? AlternateCallerOffset : CallerPrimaryOffset;
}

// A column's text over its blanks: trimmed and cut to 21 characters.
[[gnu::always_inline]] static inline void PutColumnText(char* column, std::string_view s) {
  s = TrimView(s);
  CopyShort(column, s.data(), s.size() < ColumnWidth ? s.size() : std::size_t(ColumnWidth));
}

// Kept: the fallback to the primary name is tested before fitting, so a
// handle of blanks gives a blank column, not the primary name.
static std::string_view CallerText(UserBytes r) {
  std::string_view caller = UserText(r, CallerOffset);
  if (caller.empty()) caller = UserText(r, CallerPrimaryOffset);
  return caller;
}

// The pattern, then the columns' texts and the date over its blanks.
[[gnu::always_inline]] static inline void LayListLine(char* line, UserBytes r) {
  std::memcpy(line, Pattern.Bytes, std::size_t(Pattern.Length));
  PutColumnText(line + Pattern.CallerAt, CallerText(r));
  PutOriginText(line + Pattern.OriginAt, r);
  WriteDayText(line + Pattern.DateAt, FirstCallDay(r));
}

// The joined origin's fields are read in whole words, which may run on
// past a field's text but never past the record.
static_assert(OriginFirstOffset + 1 + OriginFirstCapacity + 24 <= UserRecordBytes);
static_assert(OriginSecondOffset + 1 + OriginSecondCapacity + 16 <= UserRecordBytes);

// Laid in the list's buffer where the line fits before its end (the room
// that the last line's commit handed back, or else the room asked for);
// where it does not, made here and written as any line is, which writes
// the buffer out as it fills.
[[gnu::always_inline]] static inline void WriteListLine(UserBytes r) {
  char* room = NextListLineRoom;
  if (!room) room = TextLineRoom(Report.NewCallerList, Pattern.Length);
  if (room) {
    LayListLine(room, r);
    NextListLineRoom = CommitTextLine(Report.NewCallerList, Pattern.Length);
    return;
  }
  char line[ListLineCapacity];
  LayListLine(line, r);
  WriteLine(Report.NewCallerList, std::string_view(line, std::size_t(Pattern.Length)));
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
  // The display file is looked up now, so that QMDATA.DAT is never the
  // file that it finds, and the look-up is handed on to its create (--check
  // makes the same look-up); with no name, the file of the standard output
  // is the display file.
  if (Report.Config.DisplayFileName.Empty()) {
    Report.Files.Display = IdentifyHandle(STDOUT_FILENO);
  } else {
    LookUpDisplayFile();
  }
  // GREET.CFG and COLORS.CFG as their opens identified them, the database
  // and the display file: none of them is ever QMDATA.DAT.
  const RunFileSet others = ListOthers(Report.Files);
  Report.Concerning = Concern::NewCallerList;
  AssignText(Report.NewCallerList, NewCallerListName);
  // A trial run's list has no name: it never touches QMDATA.DAT, nor its lock.
  if (Report.Mode == RunMode::DryRun)
    RewriteTextAnonymous(Report.NewCallerList);
  else
    RewriteTextExclusive(Report.NewCallerList, others.data(), int(others.size()));
  CheckFileResult();
  Report.Files.List = Report.NewCallerList.Identity;

  Report.Concerning = Concern::UserFile;
  if (userFileRefused) SetFileFailure(userFileRefused);
  CheckFileResult();
  std::int64_t recordCount = RecordFileSize(Report.UserFile);
  CheckFileResult();

  CallerOffset = OffsetOfCaller(ChoiceOf(Report.Config.CallerFieldChoice));
  OriginChoice = ChoiceOf(Report.Config.OriginFieldChoice);
  MakeListLinePattern();
  // Record 0 is never examined. A database without a record 1 is simply
  // empty: no record is read and the list holds only its closing lines.
  for (; ScanWindowRun(recordCount) < recordCount; ++Report.RecordNumber) {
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

void LookUpDisplayFile() {
  Report.DisplayLookUp = DosLookUpReplaced(Report.Config.DisplayFileName.View());
  Report.Files.Display = Report.DisplayLookUp.Identity;
  Report.DisplayLookedAt = true;
  Report.DisplayLookCode = Report.DisplayLookUp.Code;
  Report.DisplayStatus = Report.DisplayLookUp.Walk.Status;
}

// The records that the read-ahead window holds from the scan's place on,
// each taken as the loop of ScanUsers takes it, a pending termination acted
// on first, but with the window's checks made once for them all. Gives the
// place of the first record left to read one by one.
static std::int64_t ScanWindowRun(std::int64_t recordCount) {
  RecordFile& users = Report.UserFile;
  std::int64_t count;
  UserBytes record =
      RecordsInWindow(users, Report.RecordNumber, recordCount - Report.RecordNumber, count);
  if (count == 0) return Report.RecordNumber;
  for (;;) {
    CheckTermination();
    if (IsNewCaller(record)) {
      Report.Concerning = Concern::NewCallerList;
      WriteListLine(record);
      ++Report.NewCallerCount;
      Report.Concerning = Concern::UserFile;
    }
    if (--count == 0) break;
    ++Report.RecordNumber;
    record += UserRecordSize;
  }
  PassWindowRecord(users, Report.RecordNumber * users.RecordSize);
  return ++Report.RecordNumber;
}

// The pattern: the fixed pieces of a list line, with blanks where the
// columns and the date go.
static void MakeListLinePattern() {
  NextListLineRoom = nullptr;
  const ColourSet& c = Report.Colours;
  char* at = Pattern.Bytes;
  auto put = [&at](std::string_view s) {
    std::memcpy(at, s.data(), s.size());
    at += s.size();
  };
  auto blank = [&at](int width) {
    int start = int(at - Pattern.Bytes);
    std::memset(at, ' ', std::size_t(width));
    at += width;
    return start;
  };
  put(c.CallerColour.View());
  put("  ");
  Pattern.CallerAt = blank(ColumnWidth);
  put(c.FromLabelColour.View());
  put(" From ");
  put(c.OriginColour.View());
  Pattern.OriginAt = blank(ColumnWidth);
  put(c.FirstCalledLabelColour.View());
  put(" First Called ");
  put(c.OnLabelColour.View());
  put("on ");
  put(c.DateColour.View());
  Pattern.DateAt = blank(DayTextLength);
  Pattern.Length = int(at - Pattern.Bytes);
}

// Choice 1: the two origin parts joined by ", ", fitted and upper-cased,
// without the whole joined text being made or measured: its leading blanks
// are the first part's (a first part of blanks leaves the comma first) and
// its trailing blanks the second part's, or, with a second part of blanks,
// the comma's space too; past 21 characters nothing counts. The kept text
// is put together in whole words, then upper-cased as it goes into the
// column. Choice 2: the alternate origin as it stands. Any other choice
// leaves the column blank.
[[gnu::always_inline]] static inline void PutOriginText(char* column, UserBytes r) {
  if (OriginChoice == FieldChoice::Two)
    return PutColumnText(column, UserText(r, AlternateOriginOffset));
  if (OriginChoice != FieldChoice::One) return;
  std::string_view first = TrimLeftView(UserText(r, OriginFirstOffset, OriginFirstCapacity));
  std::string_view second = TrimRightView(UserText(r, OriginSecondOffset, OriginSecondCapacity));
  char joined[64];
  std::size_t n = first.size() < ColumnWidth ? first.size() : std::size_t(ColumnWidth);
  std::memcpy(joined, first.data(), 24);
  joined[n] = ',';
  joined[n + 1] = ' ';
  std::memcpy(joined + n + 2, second.data(), 16);
  std::size_t end = second.empty() ? n + 1 : n + 2 + second.size();
  std::memset(joined + end, ' ', 24);
  CopyUpper(column, joined, ColumnWidth);
}
