// What GREET.CFG and COLORS.CFG share: the existence test, which is the
// open itself, the line ends (CR LF, CR or LF), reading one line with the
// rest of it, and the end of a missing-file report.
#include "platform/base/error_codes.h"
#include "platform/base/file_trust.h"
#include "platform/base/runtime.h"
#include "platform/io/console.h"
#include "platform/io/pause.h"
#include "report/report.h"

Failure OpenSettingsFile(TextFile& f, const char* name) {
  AssignText(f, name);
  // Written on DOS with CR LF, or edited on Linux with LF alone.
  f.LineFeedEndsLine = true;
  // The file that passes the test is the one read: no second open.
  ResetText(f);
  // Whatever refused the file (missing, a directory, no handle left) is the
  // caller's report and exit code, not a run-time error: taken out here.
  Failure refused = TakeFileResult();
  if (!refused && !SettingsTrusted(f.Ownership)) {
    // It can be opened, so it is no missing file: it must not be obeyed.
    Report.UntrustedSettings = Report.Concerning;
    Report.UntrustedOwnership = f.Ownership;
    CloseText(f);
    TakeFileResult();
    EndRunWith(DosAccessDenied);
  }
  return refused;
}

void ReadSettingsLine(TextFile& f, ShortString<255>& line) {
  ReadText(f, line);
  CheckFileResult();
  SkipLine(f);
  CheckFileResult();
}

void EndMissingFileReport(int refused) {
  FlushConsole();
  // A check or a trial run shows no screen to pause on.
  if (Report.Mode == RunMode::Run) Pause(4000);
  EndRunWith(refused);
}
