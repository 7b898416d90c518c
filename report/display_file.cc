// The display file: a boxed header, the new-caller list copied from
// QMDATA.DAT, a boxed footer with the credit line, and a pause directive.
// Box characters are single CP437 bytes; the "@XX@" codes are the BBS's
// colour mark-up (background digit, then foreground digit).
#include <unistd.h>

#include <string>

#include "platform/base/diagnostic.h"
#include "platform/base/error_codes.h"
#include "platform/base/runtime.h"
#include "platform/dos/dos_files.h"
#include "report/report.h"
#include "util/strings.h"

static TextFile DisplayFile;

static const std::string BoxTop = " @10@\xDA" + std::string(73, '\xC4') + "@19@\xB7@0F@";
static const std::string BoxBottom = " @10@\xD4@19@" + std::string(73, '\xCD') + "\xBC@0F@";
static constexpr std::string_view BoxLeft = " @10@\xB3";
static constexpr std::string_view BoxRight = "@19@\xBA@0F@";
static constexpr std::string_view CreditLine =
    " @10@\xB3@1A@       Greeter Ver 1.01 - "
    "@1D@By Quillmere Systems (555) 010-0100/0199       @19@\xBA@0F@";

static void WriteWholeLine(std::string_view text) {
  WriteLine(DisplayFile, text);
  CheckFileResult();
}

static void WriteTitleLine(std::string_view colour, const ShortString<255>& title) {
  WriteText(DisplayFile, BoxLeft);
  WriteText(DisplayFile, colour);
  WriteText(DisplayFile, title);
  WriteText(DisplayFile, BoxRight);
  WriteLineEnd(DisplayFile);
  CheckFileResult();
}

// Creating the display file over QMDATA.DAT, the user database, GREET.CFG
// or COLORS.CFG would destroy what the run is made from, whatever spelling,
// case or link names them: such a file is refused as the operating system
// refuses a file it may not write (access denied), before anything is
// truncated. The files are the ones the run opened, as their handles
// identified them, and the display file is compared on its own descriptor,
// at its create and again just before the rename that puts it in place.
// Standard output redirected onto QMDATA.DAT is refused too: the copy would
// read back what it appends and never end.
static bool StandardOutputIsAnInput(const RunFileSet& inputs) {
  FileIdentity target = IdentifyHandle(STDOUT_FILENO);
  for (const FileIdentity& input : inputs)
    if (SameFile(target, input)) return true;
  return false;
}

void WriteDisplayFile() {
  ShowProgress(6, "Writing " + Report.Config.DisplayFileName, 54);
  AssignText(DisplayFile, Report.Config.DisplayFileName.View());
  Report.Config.HeaderTitle1 = CenterText(Report.Config.HeaderTitle1, 73);

  // Written whole: callers never see half a bulletin, whatever ends the run.
  // The list's lock keeps other runs out only while QMDATA.DAT still leads
  // to the list locked: a run whose list another run's exchange has taken
  // away publishes nothing.
  Report.Concerning = Concern::NewCallerList;
  CheckTextExclusive(Report.NewCallerList);
  CheckFileResult();
  const RunFileSet inputs = DisplayInputs(Report.Files);
  Report.Concerning = Concern::DisplayFile;
  // A trial run refuses the display file as a run would, then writes the
  // bulletin to standard output instead.
  WholeFileInPlace inPlace;
  if (Report.Mode == RunMode::DryRun && !Report.Config.DisplayFileName.Empty()) {
    DosDropLookUp(Report.DisplayLookUp);
    SetFileFailure(DosPlanReplacing(Report.Config.DisplayFileName.View(), inputs.data(),
                                    int(inputs.size()), inPlace));
    CheckFileResult();
    AssignText(DisplayFile, "");
  }
  if (DisplayFile.Device == TextDevice::Standard && StandardOutputIsAnInput(inputs)) {
    SetDiagnostic(
        "standard output: is a file that this run reads, never written over (run-time error 005)");
    SetFileResult(DosAccessDenied);
  } else {
    RewriteTextWhole(DisplayFile, inputs.data(), int(inputs.size()), &Report.DisplayLookUp);
  }
  CheckFileResult();
  Report.DisplayInPlace = !TextReplacedWhole(DisplayFile);
  Report.DisplayBegun = true;

  WriteWholeLine("@07@@CLS@@0F@");
  WriteWholeLine(BoxTop);
  WriteTitleLine("@1D@", Report.Config.HeaderTitle1);
  WriteTitleLine("@1C@", Report.Config.HeaderTitle2);
  WriteWholeLine(BoxBottom);
  WriteWholeLine("");

  // One line at a time, at most 255 characters of it, whatever the size of
  // the list. A 0x1A byte ends the copy: it ends a text file. Read through
  // the open file that the scan made, not by its name: a link renamed into
  // its place since would copy whatever it leads to into the bulletin.
  Report.Concerning = Concern::NewCallerList;
  ResetTextExclusive(Report.NewCallerList);
  CheckFileResult();
  // The copy's failures are the bulletin's: a read of the list that the run
  // itself made and holds locked does not fail but with the disk.
  Report.Concerning = Concern::DisplayFile;
  CopyLines(Report.NewCallerList, DisplayFile, 255);
  CheckFileResult();

  WriteWholeLine("");
  WriteWholeLine(BoxTop);
  WriteWholeLine(CreditLine);
  WriteWholeLine(BoxBottom);
  WriteWholeLine("@PAUSE@");

  Report.Concerning = Concern::NewCallerList;
  CloseText(Report.NewCallerList);
  CheckFileResult();
  Report.Concerning = Concern::DisplayFile;
  CloseText(DisplayFile);
  CheckFileResult();
  Report.DisplayWritten = true;
}
