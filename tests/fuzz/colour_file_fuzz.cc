// Fuzz target: the COLORS.CFG reader. The input is the whole file; the stage
// runs as a program run in the scratch directory.
// Invariant: the run ends with 0, and the seven colour strings are the
// file's first seven lines exactly as they stand (at most 255 bytes each, no
// byte changed, trimmed or added), empty for lines the file does not have.
#include <cstdint>
#include <string>

#include "report/report.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MakeScratchDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InScratchDirectory here;
  std::string_view file(reinterpret_cast<const char*>(data), size);
  WriteBytes(ColourFileName, file);
  int code = RunStageAsProgram(ReadColours);
  FUZZ_CHECK(code == 0, "exit code %d", code);

  const ShortString<255>* fields[] = {
      &Report.Colours.CallerColour,    &Report.Colours.OriginColour,           &Report.Colours.DateColour,
      &Report.Colours.FromLabelColour, &Report.Colours.FirstCalledLabelColour, &Report.Colours.OnLabelColour,
      &Report.Colours.SummaryColour,
  };
  ModelText model(file, true);  // a lone LF ends a settings line too
  for (int i = 0; i < 7; ++i) {
    std::string expected = model.ReadLine(255);
    model.SkipLine();
    FUZZ_CHECK(fields[i]->View() == expected, "colour %d: \"%s\", expected \"%s\"", i + 1,
               Escaped(fields[i]->View()).c_str(), Escaped(expected).c_str());
  }
  return 0;
}
