// greet --check: what a run would read and do, told in plain words on
// standard output, with every rule a run applies and nothing written: no
// QMDATA.DAT, no display file, no temporary file. GREET.CFG and COLORS.CFG
// are read by their own stages before it; a refusal or a failure ends the
// check as it would end the run, with the run's code and line.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/base/error_codes.h"
#include "platform/base/runtime.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/exclusive_file.h"
#include "platform/dos/replace_file.h"
#include "platform/host/cp437.h"
#include "platform/io/record_file.h"
#include "platform/io/text_file.h"
#include "report/report.h"
#include "util/calendar.h"
#include "util/strings.h"

namespace {

// Each stage tells its findings line by line through one text file on standard output and counts
// its warnings for the closing line. CheckRun opens that output first, then tells the settings and
// looks at the user database, the caller list and the display file in turn. The stages share
// Report: the database's identity must be stored before the later two build their sets of files
// from Report.Files. A failure at any step ends the check there, so the closing line is reached
// only when every stage has passed.
TextFile Told;  // standard output
int WarningCount = 0;

// A line, out at once: a failure later ends the check where it is.
void Tell(const std::string& line) {
  WriteText(Told, line);
  WriteText(Told, "\n");
  FlushText(Told);
  // A line that standard output refuses ends the check here, so callers of Tell need no test of
  // their own.
  CheckFileResult();
}

// Warnings never stop the check or change its exit code; the count only feeds CheckRun's closing
// line.
void Warn(const std::string& warning) {
  ++WarningCount;
  Tell("warning: " + warning);
}

// CP437 text as a person reads it (UTF-8).
std::string Glyphs(std::string_view bytes) {
  std::string out;
  for (char c : bytes) AppendGlyph(out, static_cast<std::uint8_t>(c), true);
  return out;
}

// Whether the bytes hold UTF-8 beyond ASCII and nothing that is no UTF-8:
// a settings line typed in a UTF-8 editor, which the BBS would show as
// CP437 (an "é" as two glyphs).
bool ReadsAsUtf8(std::string_view s) {
  bool beyondAscii = false;
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<std::uint8_t>(s[i]);
    // The lead byte's high bits give the sequence's length, and a byte that cannot lead gives 0.
    // "é" in UTF-8 is C3 A9: C3 masked with E0 is C0, so n is 2, and A9 passes as a continuation
    // byte. "é" in CP437 is the single byte 82, which gives 0, so the text is not taken for UTF-8.
    std::size_t n = c < 0x80             ? 1
                    : (c & 0xE0) == 0xC0 ? 2
                    : (c & 0xF0) == 0xE0 ? 3
                    : (c & 0xF8) == 0xF0 ? 4
                                         : 0;
    // The length test must come before the loop below, which reads up to s[i + n - 1]. Lead bytes
    // C0 and C1 could only encode ASCII in two bytes, which UTF-8 forbids.
    if (n == 0 || i + n > s.size() || (n == 2 && c < 0xC2)) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<std::uint8_t>(s[i + k]) & 0xC0) != 0x80) return false;
    beyondAscii = beyondAscii || n > 1;
    i += n;
  }
  // Plain ASCII and an empty text give false: they read the same in both encodings, so there is
  // nothing to convert.
  return beyondAscii;
}

// The bytes go into the message as they are, since they have just proved to be UTF-8; through
// Glyphs an "é" would come out as "├⌐".
void WarnUtf8(const std::string& what, std::string_view bytes, const char* file) {
  if (!ReadsAsUtf8(bytes)) return;
  Warn(what + " reads as UTF-8 (" + std::string(bytes) + "), but " + file +
       " is code page 437, as the BBS shows it: convert the file with iconv -f UTF-8 -t CP437");
}

std::string Iso(std::int32_t day) {
  CalendarDate d;
  DayToDate(DayNumber(day), d);
  char text[16];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u", d.Year, d.Month, d.Day);
  return text;
}

// The list's own form drops the century, so the full date stands in front of it: 2024-03-05
// (03/05/24).
std::string DateText(std::int32_t day) {
  return Iso(day) + " (" + std::string(FormatDayText(DayNumber(day)).View()).substr(0, 8) + ")";
}

// Only an exact "1" or "2" selects a named choice. Anything else, an empty line included, is
// quoted as read and told with the fallback text.
std::string Choice(const ShortString<255>& value, const char* one, const char* two,
                   const char* other) {
  if (value == std::string_view("1")) return "1, " + std::string(one);
  if (value == std::string_view("2")) return "2, " + std::string(two);
  return "\"" + Glyphs(value.View()) + "\", " + other;
}

void TellSettings() {
  const ProgramConfig& c = Report.Config;
  Tell("GREET.CFG: " + ShownDosPath(ConfigFileName, ConfigFileName));
  Tell("  title 1 (line 2): " + Glyphs(TrimRightView(c.HeaderTitle1.View())));
  // ReadConfiguration has centred this title in 73 columns, so both sides are trimmed to leave the
  // padding out.
  Tell("  title 2 (line 9): " + Glyphs(TrimView(c.HeaderTitle2.View())));
  Tell("  BBS directory (line 4): " + Glyphs(Report.BbsDirectoryLine.View()));
  Tell("  display file (line 5): " +
       (c.DisplayFileName.Empty() ? std::string("empty: the bulletin goes to standard output")
                                  : Glyphs(Report.DisplayFileLine.View())));
  std::string days = "  days (line 6): " + std::to_string(c.DaysWindow);
  if (c.DaysWindow < 0)
    days += ": a negative window, nobody is new";
  else
    days += ": first calls from " + DateText(TodayDay - c.DaysWindow) + " to " + DateText(TodayDay);
  Tell(days);
  Tell("  caller column (line 7): " + Choice(c.CallerFieldChoice, "the user's name",
                                             "the user's handle, else the name",
                                             "the user's name"));
  Tell("  origin column (line 8): " + Choice(c.OriginFieldChoice, "\"CITY, STATE\" in upper case",
                                             "the alternate origin as stored", "left blank"));
  Tell("COLORS.CFG: " + ShownDosPath(ColourFileName, ColourFileName));
  WarnUtf8("line 2 of GREET.CFG (title 1)", TrimView(c.HeaderTitle1.View()), ConfigFileName);
  WarnUtf8("line 9 of GREET.CFG (title 2)", TrimView(c.HeaderTitle2.View()), ConfigFileName);
  // The order is that in which ReadColours reads the lines, because the index plus one is told as
  // the line number. A colour added there needs its place here and a higher loop bound.
  const ShortString<255>* colours[] = {&Report.Colours.CallerColour,
                                       &Report.Colours.OriginColour,
                                       &Report.Colours.DateColour,
                                       &Report.Colours.FromLabelColour,
                                       &Report.Colours.FirstCalledLabelColour,
                                       &Report.Colours.OnLabelColour,
                                       &Report.Colours.SummaryColour};
  for (int i = 0; i < 7; ++i)
    WarnUtf8("line " + std::to_string(i + 1) + " of COLORS.CFG", colours[i]->View(),
             ColourFileName);
}

// The database read as the scan reads it: opened by the same rules, each
// record after the sysop's tested, nothing written.
void CheckUsers() {
  // Set before the first file operation, so that a failure's line on standard error names the user
  // database.
  Report.Concerning = Concern::UserFile;
  ResetRecordFile(Report.UserFile, UserRecordSize);
  CheckFileResult();
  Report.Files.UserFile = Report.UserFile.Identity;
  std::int64_t records = RecordFileSize(Report.UserFile);
  CheckFileResult();
  UserRecord record;
  // The loop counts in Report.RecordNumber, not in a local, because the line for a record cut
  // short tells that number.
  for (; Report.RecordNumber < records; ++Report.RecordNumber) {
    SeekRecord(Report.UserFile, Report.RecordNumber);
    CheckFileResult();
    UserBytes bytes = ReadRecordBytes(Report.UserFile, record.Bytes);
    CheckFileResult();
    if (IsNewCaller(bytes)) ++Report.NewCallerCount;
  }
  // The size in bytes is asked while the handle is still open; it shows the leftover that a count
  // of records does not.
  std::int64_t size = 0;
  SetFileFailure(DosFileSize(Report.UserFile.Handle, size));
  CheckFileResult();
  CloseRecordFile(Report.UserFile);
  CheckFileResult();
  Tell("user database: " + ShownDosPath(Report.UserFilePath.View(), Report.UserFilePath.View()) +
       ", " + std::to_string(records) + " records of " + std::to_string(UserRecordSize) +
       " bytes (record 0, the sysop's, never listed)");
  Tell("  callers who would be listed: " + std::to_string(Report.NewCallerCount));
  if (records < 2) Warn("the user database holds no caller after the sysop's record");
  // A file of two whole records and 5 more bytes leaves a remainder of 5, and the warning names
  // those 5 bytes.
  if (size % UserRecordSize != 0)
    Warn("the user database is not a whole number of " + std::to_string(UserRecordSize) +
         "-byte records: the last " + std::to_string(size % UserRecordSize) +
         " bytes are no record (is it the BBS's user file?)");
}

void CheckList() {
  Report.Concerning = Concern::NewCallerList;
  const RunFileSet others = ListOthers(Report.Files);
  bool fresh = false;
  SetFileFailure(DosPlanExclusive(NewCallerListName, others.data(), int(others.size()), fresh));
  CheckFileResult();
  // Whether the file exists is asked apart from the plan, and it decides first below: fresh
  // matters only for a list that is already there.
  bool there = IdentifyFile(NewCallerListName).Exists;
  Tell(std::string(NewCallerListName) + ": " + ShownDosPath(NewCallerListName, NewCallerListName) +
       (!there  ? " would be made, mode 0600, locked while greet runs"
        : fresh ? " would be replaced by a fresh file (others could open the old one), mode 0600"
                : " would be rewritten, mode 0600, locked while greet runs"));
}

// CheckDisplay asks for a reason only when the answer is not No, so the empty text never reaches
// its line.
const char* InPlaceWhy(WholeFileInPlace why) {
  switch (why) {
    case WholeFileInPlace::No: break;
    case WholeFileInPlace::NotAFile: return "it is a device";
    case WholeFileInPlace::SecondLink: return "it has a second hard link";
    case WholeFileInPlace::OwnerNotKept: return "a new file could not be given its owner and group";
    case WholeFileInPlace::NoNewFiles: return "its directory takes no new file";
  }
  return "";
}

void CheckDisplay() {
  Report.Concerning = Concern::DisplayFile;
  const RunFileSet inputs = DisplayInputs(Report.Files);
  if (Report.Config.DisplayFileName.Empty()) {
    Tell("display file: standard output");
    // Under a service whose standard output goes nowhere, the bulletin would
    // go nowhere too.
    struct stat out;
    // Character device 1, 3 is /dev/null on Linux. If fstat fails, nothing is known of the output
    // and this stays false.
    bool nowhere =
        fstat(STDOUT_FILENO, &out) == 0 && S_ISCHR(out.st_mode) && out.st_rdev == makedev(1, 3);
    // systemd sets INVOCATION_ID for the processes of its units, so its presence stands for
    // running as a service, even when the output is not /dev/null.
    if (nowhere || std::getenv("INVOCATION_ID"))
      Warn(
          "line 5 of GREET.CFG is empty, so the bulletin goes to standard output, which under "
          "a service unit goes to the journal or nowhere: name the display file on line 5");
    return;
  }
  LookUpDisplayFile();
  // The plan below works from the path's name, so the look-up is dropped before it.
  DosDropLookUp(Report.DisplayLookUp);
  WholeFileInPlace inPlace;
  SetFileFailure(DosPlanReplacing(Report.Config.DisplayFileName.View(), inputs.data(),
                                  int(inputs.size()), inPlace));
  CheckFileResult();
  std::string shown =
      ShownDosPath(Report.Config.DisplayFileName.View(), Report.DisplayFileLine.View());
  if (inPlace == WholeFileInPlace::No)
    Tell("display file: " + shown +
         (Report.Files.Display.Exists ? " would be replaced whole" : " would be made"));
  else
    Tell("display file: " + shown + " would be written in place, as " + InPlaceWhy(inPlace));
}

}  // namespace

void CheckRun() {
  AssignText(Told, "");
  RewriteText(Told);
  CheckFileResult();
  TellSettings();
  CheckUsers();
  CheckList();
  CheckDisplay();
  // Warnings leave the promised 0 as it is: a refusal or failure would have ended the check before
  // this line.
  Tell((WarningCount == 0
            ? std::string("no warnings")
            : std::to_string(WarningCount) + (WarningCount == 1 ? " warning" : " warnings")) +
       "; a run now would end with 0");
  CloseText(Told);
  CheckFileResult();
}
