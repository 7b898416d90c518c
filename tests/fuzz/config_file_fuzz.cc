// Fuzz target: the GREET.CFG reader. The input is the whole file; the stage
// runs as a program run in the scratch directory.
// Invariant: the run ends with 0, or with 106 exactly when the number on
// line 6 (wherever the number reader finds it) is no whole number; after 0
// each of the seven values is what the file's lines give under their rules:
// titles and choices without trailing blanks, the BBS directory and the
// display file in upper case, the directory ending in a backslash, the
// number's low 16 bits, and the second title centred to exactly 73 bytes.
#include <cstdint>
#include <string>

#include "report/report.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

struct Expected {
  bool NumberValid = true;
  ProgramConfig Config;
};

Expected ModelConfiguration(std::string_view file) {
  ModelText model(file, true);  // a lone LF ends a settings line too
  auto line = [&model] {
    std::string s = model.ReadLine(255);
    model.SkipLine();
    return s;
  };
  Expected e;
  line();
  e.Config.HeaderTitle1 = ModelTrimRight(line());
  line();
  std::string directory = ModelTrimRight(ModelUpper(line()));
  if (directory.empty() || directory.back() != '\\') directory += '\\';
  e.Config.BbsDirectory = directory;
  e.Config.DisplayFileName = ModelTrimRight(ModelUpper(line()));
  ModelText::Number days = model.ReadNumber();
  e.NumberValid = days.Valid;
  model.SkipLine();
  e.Config.DaysWindow = std::int16_t(std::uint16_t(std::uint32_t(days.Value)));
  e.Config.CallerFieldChoice = ModelTrimRight(line());
  e.Config.OriginFieldChoice = ModelTrimRight(line());
  e.Config.HeaderTitle2 = ModelCentred(line(), 73);
  return e;
}

void CheckText(const char* what, const ShortString<255>& got, const ShortString<255>& expected) {
  FUZZ_CHECK(got == expected, "%s: \"%s\", expected \"%s\"", what, Escaped(got.View()).c_str(),
             Escaped(expected.View()).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MakeScratchDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InScratchDirectory here;
  std::string_view file(reinterpret_cast<const char*>(data), size);
  WriteBytes(ConfigFileName, file);
  int code = RunStageAsProgram(ReadConfiguration);

  Expected e = ModelConfiguration(file);
  FUZZ_CHECK(code == (e.NumberValid ? 0 : 106), "exit code %d; the number is %s", code,
             e.NumberValid ? "valid" : "malformed");
  if (code != 0) return 0;
  CheckText("HeaderTitle1", Report.Config.HeaderTitle1, e.Config.HeaderTitle1);
  CheckText("BbsDirectory", Report.Config.BbsDirectory, e.Config.BbsDirectory);
  CheckText("DisplayFileName", Report.Config.DisplayFileName, e.Config.DisplayFileName);
  FUZZ_CHECK(Report.Config.DaysWindow == e.Config.DaysWindow, "DaysWindow %d, expected %d",
             Report.Config.DaysWindow, e.Config.DaysWindow);
  CheckText("CallerFieldChoice", Report.Config.CallerFieldChoice, e.Config.CallerFieldChoice);
  CheckText("OriginFieldChoice", Report.Config.OriginFieldChoice, e.Config.OriginFieldChoice);
  CheckText("HeaderTitle2", Report.Config.HeaderTitle2, e.Config.HeaderTitle2);
  FUZZ_CHECK(Report.Config.HeaderTitle2.Size() == 73, "HeaderTitle2 of %d bytes",
             Report.Config.HeaderTitle2.Size());
  return 0;
}
