// The line on standard error at the end of a run that did not succeed: the
// file or the cause in the sysop's words, why, and what became of
// yesterday's bulletin. The screen, the report line and the exit code stay
// what the program has always given; this line is all that is added.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/diagnostic.h"
#include "platform/base/error_codes.h"
#include "platform/base/file_trust.h"
#include "platform/base/runtime.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/replace_file.h"
#include "report/report.h"
#include "vevede/vevede.h"

namespace {

// The user database as GREET.CFG's line 4 reads, with the path the driver
// adds to it.
std::string UserFileAsWritten() {
  std::string path(Report.BbsDirectoryLine.View());
  if (path.empty() || path.back() != '\\') path += '\\';
  path += UserFileSuffix;
  return path.substr(0, 255);
}

std::string Shown(Concern which) {
  switch (which) {
    case Concern::None:
    case Concern::Screen: return "standard output";
    case Concern::Config: return ShownDosPath(ConfigFileName, ConfigFileName);
    case Concern::Colours: return ShownDosPath(ColourFileName, ColourFileName);
    case Concern::UserFile:
      return ShownDosPath(Report.UserFilePath.View(), UserFileAsWritten());
    case Concern::NewCallerList: return ShownDosPath(NewCallerListName, NewCallerListName);
    case Concern::DisplayFile:
      if (Report.Config.DisplayFileName.Empty()) return "standard output";
      return ShownDosPath(Report.Config.DisplayFileName.View(), Report.DisplayFileLine.View());
  }
  return "standard output";
}

std::string Code(int code) {
  char text[8];
  std::snprintf(text, sizeof text, "%03d", code);
  return text;
}

// The system's words for the failure that ended the run, else greet's own.
std::string ReasonOf(int code) {
  std::string noted = ReasonFor(code);
  if (!noted.empty()) return noted;
  switch (code) {
    case DosFileNotFound: return std::strerror(ENOENT);
    case DosPathNotFound: return "a directory on the way is missing";
    case DosNoHandles: return std::strerror(EMFILE);
    case DosAccessDenied: return std::strerror(EACCES);
    case RecordTooShort:
      return "cut short while it was read (record " + std::to_string(Report.RecordNumber) +
             " of " + std::to_string(UserRecordSize) + " bytes is incomplete)";
    case DosDiskFull: return "the disk is full, or the file reached its size limit";
    case InvalidNumber: return "line 6 (the number of days) is not a whole number";
    case DosWriteProtected: return std::strerror(EROFS);
    case DosGeneralFailure: return std::strerror(EIO);
    case HeapOverflow: return "out of memory";
    default: return "failed";
  }
}

bool Internal(int code) {
  return code == DosInvalidHandle || code == DosInvalidAccess ||
         (code >= FileNotBound && code <= FileNotOpenForOutput);
}

// What became of the bulletin, which is what the BBS's callers see.
std::string BulletinOutcome() {
  // A refused settings file: nothing that the settings name is looked at.
  if (!Report.DisplayNameRead || Report.UntrustedSettings != Concern::None)
    return "no bulletin was written";
  if (Report.DisplayWritten)
    return Report.Config.DisplayFileName.Empty()
               ? "today's bulletin was written to standard output"
               : "today's bulletin " + Shown(Concern::DisplayFile) + " was written";
  // Written in place and begun: what is there is neither old nor whole.
  bool partWritten = Report.DisplayInPlace && !PendingReplacement.Active;
  if (Report.Config.DisplayFileName.Empty())
    return partWritten ? "the bulletin on standard output is incomplete"
                       : "no bulletin was written to standard output";
  std::string name = Shown(Concern::DisplayFile);
  if (partWritten)
    return "the bulletin " + name + " was left part-written (it cannot be replaced whole)";
  if (!IdentifyFile(Report.Config.DisplayFileName.View()).Exists)
    return "no bulletin was written (" + name + " does not exist yet)";
  return "yesterday's bulletin " + name + " was kept";
}

std::string SignalLine(int signal) {
  const char* name = sigabbrev_np(signal);
  std::string line = "stopped by ";
  line += name ? "SIG" + std::string(name) : "signal " + std::to_string(signal);
  line += " (";
  line += strsignal(signal);
  line += ")";
  return line;
}

std::string WindowLine() {
  if (WindowManager.LastError == ErrBadCoords && WindowManager.ErrorOperation == "DefineWindow") {
    return "the terminal is " + std::to_string(WindowManager.ScreenWidth) + "x" +
           std::to_string(WindowManager.ScreenHeight) + ", too small for the status window, " +
           "which needs at least " + std::to_string(Report.StatusWindow.X2) + "x" +
           std::to_string(Report.StatusWindow.Y2) +
           ": enlarge the terminal, or run greet off a terminal (its screen is then 80x25)";
  }
  return "internal error: the window manager refused " +
         std::string(WindowManager.ErrorOperation.View()) + " (" +
         std::string(ErrorMessage(WindowManager.LastError).View()) + ")";
}

std::string MissingSettingsLine(int code) {
  std::string line = Shown(Report.MissingSettings) + ": " + ReasonOf(code);
  const char* name = Report.MissingSettings == Concern::Config ? ConfigFileName : ColourFileName;
  line += " (greet reads " + std::string(name) +
          " from the current directory: start it in its run directory";
  // The screen's text sends the sysop to a DOS program: the Linux answer.
  if (Report.MissingSettings == Concern::Config) line += "; greet(1) gives its nine lines";
  return line + ")";
}

// A settings file that another account could have changed: whose it is,
// and the commands that make it one greet obeys.
std::string UntrustedSettingsLine() {
  const FileOwnership& file = Report.UntrustedOwnership;
  std::string shown = Shown(Report.UntrustedSettings);
  bool root = RunAccount() == 0;
  std::string line = shown + ": another account could change these settings (" +
                     OwnershipText(file) + "); ";
  line += root ? "run as root, greet obeys only settings that root owns and that neither group "
                 "nor others may write"
               : "greet obeys only settings owned by root or by " + AccountName(RunAccount()) +
                     " that others may not write";
  std::vector<std::string> fixes;
  if (root ? file.Owner != 0 : file.Owner != 0 && file.Owner != RunAccount())
    fixes.push_back("chown " + std::string(root ? "root" : AccountName(RunAccount())) + " " + shown);
  if (file.Mode & (root ? (S_IWGRP | S_IWOTH) : S_IWOTH))
    fixes.push_back(std::string(root ? "chmod go-w " : "chmod o-w ") + shown);
  for (std::size_t i = 0; i < fixes.size(); ++i) line += (i == 0 ? ": " : ", then ") + fixes[i];
  return line;
}

std::string RunErrorLine(int code) {
  if (code == DosInvalidHandle && Report.Concerning == Concern::DisplayFile &&
      Report.Config.DisplayFileName.Empty())
    return "standard output: closed when greet started, and GREET.CFG's empty line 5 sends "
           "the bulletin there (run-time error 006)";
  if (Internal(code))
    return "internal error: run-time error " + Code(code) + " on " + Shown(Report.Concerning);
  return Shown(Report.Concerning) + ": " + ReasonOf(code) + " (run-time error " + Code(code) + ")";
}

void DiagnoseEnd() {
  Runtime.ExitHandler = Report.PreviousExitHandler;
  int code = Runtime.ExitCode;
  bool failed = code != 0 || Runtime.RunErrorRaised;
  // Ctrl-C ends as the sysop asked: nothing to tell. A run that went well
  // keeps what became of the bulletin, in case the screen's picture is lost
  // after it.
  if (!failed || (code == 255 && !Runtime.RunErrorRaised)) {
    Diagnostic.Line.clear();
    if (!failed) SetDiagnosticOutcome(BulletinOutcome());
    return;
  }
  // A refusal below told its own cause first (a directory others can write,
  // a file of the run in the bulletin's place, another run's lock).
  if (!Runtime.RunErrorRaised || Diagnostic.Line.empty()) {
    std::string line;
    // A signal's end (128 + n) is the last end made, whatever came before.
    if (Runtime.RunErrorRaised)
      line = RunErrorLine(code);
    else if (code > 128 && code < 128 + 65)
      line = SignalLine(code - 128);
    else if (Report.UntrustedSettings != Concern::None)
      line = UntrustedSettingsLine();
    else if (Report.MissingSettings != Concern::None)
      line = MissingSettingsLine(code);
    else if (WindowManager.ErrorAborted)
      line = WindowLine();
    else
      line = "ended with exit code " + std::to_string(code);
    Diagnostic.Line.clear();
    SetDiagnostic(line);
  }
  // Last: its look at the bulletin notes words of its own.
  SetDiagnosticOutcome(BulletinOutcome());
}

}  // namespace

void StartDiagnosis() {
  Report.PreviousExitHandler = Runtime.ExitHandler;
  Runtime.ExitHandler = DiagnoseEnd;
}
