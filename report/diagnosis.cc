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
#include "platform/base/path_walk.h"
#include "platform/base/runtime.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/dos_errors.h"
#include "platform/host/terminal_view.h"
#include "platform/program/program.h"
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

// The failure's own words, else the system's for its errno, else greet's
// own for its code.
std::string ReasonOf(const Failure& failure) {
  if (!failure.Reason.empty()) return failure.Reason;
  if (failure.Error != 0) return std::strerror(failure.Error);
  switch (failure.Code) {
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

// What the display file's path held when the run looked (the scan's
// look-up, or a look now when the run ended before it): a regular file of
// yesterday's, or none, or something that is no bulletin at all.
enum class DisplayThere { File, Missing, NotABulletin, Unknown };

DisplayThere WhatIsThere() {
  struct stat st {};
  if (Report.DisplayLookedAt) {
    st = Report.DisplayStatus;
    if (st.st_mode == 0)
      return Report.DisplayLookCode == DosFileNotFound ? DisplayThere::Missing
                                                       : DisplayThere::Unknown;
  } else {
    WalkedPath walked;
    Failure failure = WalkDosPath(Report.Config.DisplayFileName.View(), WalkNoFlags, walked);
    CloseWalk(walked);
    if (failure.Code == DosFileNotFound) return DisplayThere::Missing;
    if (failure) return DisplayThere::Unknown;
    st = walked.Status;
  }
  if (!S_ISREG(st.st_mode)) return DisplayThere::NotABulletin;
  FileIdentity there = IdentifyStatus(st);
  for (const FileIdentity& input : DisplayInputs(Report.Files))
    if (SameFile(there, input)) return DisplayThere::NotABulletin;
  return DisplayThere::File;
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
  bool partWritten = Report.DisplayInPlace;
  if (Report.Config.DisplayFileName.Empty())
    return partWritten ? "the bulletin on standard output is incomplete"
                       : "no bulletin was written to standard output";
  std::string name = Shown(Concern::DisplayFile);
  if (partWritten)
    return "the bulletin " + name + " was left part-written (it cannot be replaced whole)";
  // The unfinished replacement that the end removes.
  std::string removed = Report.DisplayBegun ? " (the unfinished new one was removed)" : "";
  switch (WhatIsThere()) {
    case DisplayThere::File: return "yesterday's bulletin " + name + " was kept" + removed;
    case DisplayThere::Missing:
      return "no bulletin was written (" + name + " does not exist yet" +
             (Report.DisplayBegun ? "; the unfinished new one was removed" : "") + ")";
    case DisplayThere::NotABulletin:
    case DisplayThere::Unknown: break;
  }
  return "no bulletin was written";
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

std::string MissingSettingsLine() {
  std::string line = Shown(Report.MissingSettings) + ": " + ReasonOf(Report.SettingsFailure);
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

// What a failure's line calls the run's own file that line 5 names.
std::string OwnInputName() {
  FileIdentity there = IdentifyStatus(Report.DisplayStatus);
  if (Report.DisplayLookedAt) {
    if (SameFile(there, Report.Files.UserFile)) return "the user database";
    if (SameFile(there, Report.Files.Config)) return ConfigFileName;
    if (SameFile(there, Report.Files.Colours)) return ColourFileName;
    if (SameFile(there, Report.Files.List)) return NewCallerListName;
  }
  return "one of the files that this run reads";
}

// The part of a path that a failure on the way is about, for a person: a
// part of the path as GREET.CFG writes it (not upper-cased), or a link.
std::string SubjectOf(const Failure& failure) {
  std::string subject = MessagePath(failure.Subject);
  std::string written;
  if (Report.Concerning == Concern::UserFile) written = UserFileAsWritten();
  if (Report.Concerning == Concern::DisplayFile)
    written = std::string(Report.DisplayFileLine.View());
  std::string part = DosPathPart(written, failure.Part);
  std::size_t slash = subject.rfind('/');
  if (part.empty() || slash == std::string::npos) return subject;
  return subject.substr(0, slash + 1) + part;
}

// Where a path came from, when a failure is about a part of it.
std::string LineOf(Concern which) {
  if (which == Concern::UserFile) return "line 4 of GREET.CFG";
  if (which == Concern::DisplayFile) return "line 5 of GREET.CFG";
  return "";
}

// "(run-time error NNN)", with what it is about first when there is more.
std::string Tag(int code, const std::string& about = "") {
  return "(" + (about.empty() ? "" : about + "; ") + "run-time error " + Code(code) + ")";
}

// A refusal whose line is more than the file the run works on: what a rule
// refused, and why.
std::string RefusalLine(const Failure& failure) {
  std::string tag = " " + Tag(failure.Code);
  switch (failure.Kind) {
    case FailureKind::Plain: break;
    case FailureKind::Refused:
    case FailureKind::UntrustedDirectory:
      return MessagePath(failure.Subject) + ": " + failure.Reason + tag;
    case FailureKind::OwnInput:
      return MessagePath(failure.Subject) + ": line 5 of GREET.CFG names " + OwnInputName() +
             ", which this run reads and never writes over" + tag;
    case FailureKind::AnotherRun:
      return "another greet is running in " + MessagePath(failure.Subject) + "; try again later" +
             tag;
    case FailureKind::AnotherReplacing:
      return "another greet is replacing " + std::string(NewCallerListName) + " in " +
             MessagePath(failure.Subject) + "; try again later" + tag;
  }
  return "";
}

std::string RunErrorLine(const Failure& failure) {
  int code = failure.Code;
  if (failure.Kind != FailureKind::Plain) return RefusalLine(failure);
  if (code == DosInvalidHandle && Report.Concerning == Concern::DisplayFile &&
      Report.Config.DisplayFileName.Empty())
    return "standard output: closed when greet started, and GREET.CFG's empty line 5 sends "
           "the bulletin there (run-time error 006)";
  if (Internal(code))
    return "internal error: run-time error " + Code(code) + " on " + Shown(Report.Concerning);
  // A part of the path on the way (a missing directory, a link): named
  // itself, as the line of GREET.CFG that gave the path writes it.
  if (!failure.Subject.empty())
    return SubjectOf(failure) + ": " + ReasonOf(failure) + " " +
           Tag(code, LineOf(Report.Concerning));
  if (Report.Concerning == Concern::DisplayFile && failure.Error == EISDIR)
    return Shown(Report.Concerning) +
           ": line 5 of GREET.CFG names a directory, not a file for the bulletin " + Tag(code);
  return Shown(Report.Concerning) + ": " + ReasonOf(failure) + " " + Tag(code);
}

// Off a terminal the screen's picture is the run's log (cron's mail, a
// file, the journal): a picture that standard output would not take ends a
// run that had gone well with the write's code, told as such. A write that
// a signal gave up leaves the signal's end.
bool PictureLost() {
  int lost = Terminal.PictureError;
  if (lost == 0 || lost == EINTR || Runtime.ExitCode != 0 || Runtime.RunErrorRaised) return false;
  Runtime.ExitCode = DosErrorFromErrno(lost);
  Diagnostic.Line.clear();
  SetDiagnostic("standard output: " + std::string(std::strerror(lost)) +
                " (the screen's picture was lost)");
  return true;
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
    if (!failed && PictureLost()) SetDiagnosticOutcome(BulletinOutcome());
    return;
  }
  // A refusal of the report's own told its cause first.
  if (!Runtime.RunErrorRaised || Diagnostic.Line.empty()) {
    std::string line;
    // A signal's end (128 + n) is the last end made, whatever came before.
    if (Runtime.RunErrorRaised)
      line = RunErrorLine(Runtime.EndFailure);
    else if (code > 128 && code < 128 + 65)
      line = SignalLine(code - 128);
    else if (Report.UntrustedSettings != Concern::None)
      line = UntrustedSettingsLine();
    else if (Report.MissingSettings != Concern::None)
      line = MissingSettingsLine();
    else if (WindowManager.ErrorAborted)
      line = WindowLine();
    else
      line = "ended with exit code " + std::to_string(code);
    Diagnostic.Line.clear();
    SetDiagnostic(line);
  }
  SetDiagnosticOutcome(BulletinOutcome());
}

}  // namespace

int TellRunIdentity(const RunIdentity& identity) {
  const OwnerOutcome& outcome = identity.Outcome;
  std::string here = MessagePath("");
  std::string line;
  switch (outcome.Result) {
    case OwnerTaken::Stayed: return 0;
    case OwnerTaken::Became:
      Diagnostic.Coda = "run as " + outcome.Account + ", the run directory's owner";
      return 0;
    case OwnerTaken::Refused:
      line = here + ": another account can write this run directory (" +
             OwnershipText(OwnershipOf(identity.Directory)) +
             "); run as root, greet starts only in a run directory that no other account can " +
             "write, or in one that another account owns, which it then runs as: chmod go-w " +
             here + ", or give the directory to the BBS's account (chown); nothing was read " +
             "or written";
      break;
    case OwnerTaken::Failed:
      line = identity.Unseen
                 ? here + ": cannot look at the run directory: " + std::strerror(outcome.Error)
                 : here + ": cannot run as " + outcome.Account +
                       ", the run directory's owner: " + std::strerror(outcome.Error) +
                       "; nothing was read or written";
      break;
  }
  SetDiagnostic(line);
  WriteDiagnostic();
  return DosAccessDenied;
}

void StartDiagnosis() {
  Report.PreviousExitHandler = Runtime.ExitHandler;
  Runtime.ExitHandler = DiagnoseEnd;
}
