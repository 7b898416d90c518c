// Fuzz target: the copy of an arbitrary QMDATA.DAT into the display file.
// The input is a choice of display file name (two bytes), the two titles
// (each after its two-byte length; the second normalised as the
// configuration reader leaves it) and then the whole of QMDATA.DAT, which
// the run makes through the list's exclusive create before the stage runs,
// in the scratch directory that also holds the user database.
// Invariant: a name the stage may write ends the run with 0, and the display
// file is 674 bytes plus each copied line's length plus 2: the fixed header
// with the first title centred to 73 bytes, QMDATA.DAT's lines as the reader
// takes them (at most 255 bytes each, to the first 0x1A), each with CR LF,
// and the fixed footer. A name of QMDATA.DAT, of the user database or of a
// directory ends it with 5, one in a missing directory with 3, and neither
// input is ever changed.
#include <sys/stat.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "platform/base/runtime.h"
#include "report/report.h"
#include "tests/fuzz/fuzz_support.h"
#include "util/strings.h"

namespace {

constexpr const char* UsersPath = "BBS/DATA/ALLUSERS.DAT";
const std::string Users(733 * 2, 'U');

struct NameCase {
  const char* Name;  // as the configuration holds it
  int ExitCode;
};
const NameCase Names[] = {
    {"OUT.BBS", 0},
    {".\\OUT.BBS", 0},
    {"QMDATA.DAT", 5},
    {".\\QMDATA.DAT", 5},
    {"BBS\\DATA\\ALLUSERS.DAT", 5},
    {"BBS", 5},  // a directory
    {"NODIR\\OUT.BBS", 3},
};

const std::string Top = " @10@\xDA" + std::string(73, '\xC4') + "@19@\xB7@0F@\r\n";
const std::string Bottom = " @10@\xD4@19@" + std::string(73, '\xCD') + "\xBC@0F@\r\n";

std::string Header(const std::string& title1, const std::string& title2) {
  return "@07@@CLS@@0F@\r\n" + Top + " @10@\xB3@1D@" + title1 + "@19@\xBA@0F@\r\n" +
         " @10@\xB3@1C@" + title2 + "@19@\xBA@0F@\r\n" + Bottom + "\r\n";
}

const std::string Footer =
    "\r\n" + Top +
    " @10@\xB3@1A@       Greeter Ver 1.01 - @1D@By Quillmere Systems (555) 010-0100/0199"
    "       @19@\xBA@0F@\r\n" +
    Bottom + "@PAUSE@\r\n";

// What the configuration would hold when the stage starts, and the list.
struct Settings {
  const char* DisplayFileName;
  std::string HeaderTitle1, HeaderTitle2;
  std::string_view List;
} Pending;

// The writer reads back only the list that the run made: made first, as the
// scan makes it, in the same run, after the user database was opened.
void WriteWithPendingSettings() {
  Report.Config.DisplayFileName = Pending.DisplayFileName;
  Report.Config.HeaderTitle1 = Pending.HeaderTitle1;
  Report.Config.HeaderTitle2 = CenterText(TrimRight(Text(Pending.HeaderTitle2)), 73);
  Report.UserFilePath = "BBS\\DATA\\ALLUSERS.DAT";
  // Opened and closed as the scan does: the run's inputs are guarded by the
  // files it opened, not by their names.
  AssignRecordFile(Report.UserFile, Report.UserFilePath.View());
  ResetRecordFile(Report.UserFile, UserRecordSize);
  Report.Files.UserFile = Report.UserFile.Identity;
  CloseRecordFile(Report.UserFile);
  CheckFileResult();
  AssignText(Report.NewCallerList, NewCallerListName);
  RewriteTextExclusive(Report.NewCallerList, nullptr, 0);
  Report.Files.List = Report.NewCallerList.Identity;
  WriteText(Report.NewCallerList, Pending.List);
  CloseText(Report.NewCallerList);
  CheckFileResult();
  WriteDisplayFile();
}

void CheckDisplayFile(std::string_view list, const std::string& title1, const std::string& title2) {
  std::string written;
  FUZZ_CHECK(ReadBytes("OUT.BBS", written), "no display file after a run that ended with 0");
  std::vector<std::string> lines = ModelLines(list);
  std::size_t size = 674;
  std::string copy;
  for (const std::string& line : lines) {
    size += line.size() + 2;
    copy += line + "\r\n";
  }
  FUZZ_CHECK(written.size() == size, "display file of %zu bytes for %zu copied lines, expected %zu",
             written.size(), lines.size(), size);
  std::string header = Header(ModelCentred(title1, 73), title2);
  FUZZ_CHECK(written.compare(0, header.size(), header) == 0,
             "header:\n  \"%s\"\nexpected\n  \"%s\"",
             Escaped(written.substr(0, header.size())).c_str(), Escaped(header).c_str());
  FUZZ_CHECK(written.compare(header.size(), copy.size(), copy) == 0,
             "copied lines:\n  \"%s\"\nexpected\n  \"%s\"",
             Escaped(written.substr(header.size(), copy.size())).c_str(), Escaped(copy).c_str());
  FUZZ_CHECK(written.compare(header.size() + copy.size(), std::string::npos, Footer) == 0,
             "footer:\n  \"%s\"", Escaped(written.substr(header.size() + copy.size())).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MakeScratchDirectory();
  InScratchDirectory here;
  mkdir("BBS", 0755);
  mkdir("BBS/DATA", 0755);
  WriteBytes(UsersPath, Users);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InScratchDirectory here;
  InputParts input{std::string_view(reinterpret_cast<const char*>(data), size)};
  const NameCase& name = Names[input.Number() % std::size(Names)];
  // The configuration holds at most 255 bytes of a title.
  std::string title1(input.Part().substr(0, 255));
  std::string title2(input.Part().substr(0, 255));
  std::string_view list = input.Rest;
  RemoveFile(NewCallerListName);
  RemoveFile("OUT.BBS");

  Pending = {name.Name, title1, title2, list};
  int code = RunStageAsProgram(WriteWithPendingSettings);
  FUZZ_CHECK(code == name.ExitCode, "display file %s: exit code %d, expected %d", name.Name, code,
             name.ExitCode);
  std::string after;
  FUZZ_CHECK(ReadBytes(NewCallerListName, after) && after == list, "QMDATA.DAT was changed");
  FUZZ_CHECK(ReadBytes(UsersPath, after) && after == Users, "the user database was changed");
  if (code == 0)
    CheckDisplayFile(list, title1, ModelCentred(title2, 73));
  else
    FUZZ_CHECK(!ReadBytes("OUT.BBS", after), "a display file after exit code %d", code);
  return 0;
}
