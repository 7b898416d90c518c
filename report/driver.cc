// The driver: the state the stages share, their order, and the common end.
#include "platform/base/runtime.h"
#include "platform/io/console.h"
#include "platform/io/record_file.h"
#include "report/report.h"

ReportState Report;

// The user database is only read, so it is opened for reading with deny-none
// sharing: the BBS may have it open, and a maintenance account that may only
// read it can still run the report.
static constexpr std::uint8_t UserFileOpenMode = 0x40;

static void BindUserFile() {
  Report.UserFilePath = Report.Config.BbsDirectory + std::string_view(UserFileSuffix);
  AssignRecordFile(Report.UserFile, Report.UserFilePath.View());
}

void PrepareRun() {
  SetRecordOpenMode(UserFileOpenMode);
  Report.NewCallerCount = 0;
  Report.RecordNumber = 1;
}

void RunDriver() {
  PrepareRun();
  PrepareStatusWindow();
  OpenStatusWindow();
  ReadConfiguration();
  BindUserFile();
  ReadColours();
  if (Report.Mode == RunMode::Check) {
    CheckRun();
  } else {
    ScanUsers();
    WriteDisplayFile();
  }
  EndRun();
}

void EndRun() { EndRunWith(0); }

void ResetReport() {
  DosDropLookUp(Report.DisplayLookUp);
  Report = ReportState{};
  ResetWindowManager();
}

void EndRunWith(int exitCode) {
  SetTextBackground(0);
  SetTextColour(7);
  Halt(exitCode);
}
