// The driver: the state the stages share, their order, and the common end.
#include "platform/base/runtime.h"
#include "platform/io/console.h"
#include "platform/io/record_file.h"
#include "report/report.h"

ProgramConfig Config;
ColourSet Colours;
std::int64_t NewCallerCount;
std::int64_t RecordNumber;
ShortString<255> UserFilePath;
RecordFile UserFile;
ShortString<255> ProgressText;
TextFile NewCallerList;

// The user database is only read, so it is opened for reading with deny-none
// sharing: the BBS may have it open, and a maintenance account that may only
// read it can still run the report.
static constexpr std::uint8_t UserFileOpenMode = 0x40;

static void BindUserFile() {
  UserFilePath = Config.BbsDirectory + std::string_view(UserFileSuffix);
  AssignRecordFile(UserFile, UserFilePath.View());
}

void RunDriver() {
  SetRecordOpenMode(UserFileOpenMode);
  NewCallerCount = 0;
  RecordNumber = 1;
  PrepareStatusWindow();
  OpenStatusWindow();
  ReadConfiguration();
  BindUserFile();
  ReadColours();
  ScanUsers();
  WriteDisplayFile();
  EndRun();
}

void EndRun() { EndRunWith(0); }

void EndRunWith(int exitCode) {
  SetTextBackground(0);
  SetTextColour(7);
  Halt(exitCode);
}
