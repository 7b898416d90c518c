// Fuzz target: the text-file line and number readers over arbitrary bytes.
// The input is a script and a file: its first byte (bit 7: a lone LF ends a
// line, as in the settings files; bits 0-6: k), then k script bytes (each a
// read of a line of some capacity, a line skip, a number read or an end
// test), then the file's bytes. The script runs on the file, and after
// it the rest of the file is read line by line to its end.
// Invariant: every read gives what the reader's rules (ModelText) give for
// the same bytes, across its 128-byte buffer: the same line bytes, the same
// number, the same end; the only failure is 106, exactly for a number token
// that is no whole number; nothing is read past the first 0x1A.
#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/base/error_codes.h"
#include "platform/base/runtime.h"
#include "platform/io/text_file.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr const char* FileName = "INPUT.TXT";

void CheckLine(TextFile& f, ModelText& model, int capacity) {
  char chars[255];
  std::uint8_t length = 0;
  ReadText(f, chars, capacity, length);
  std::string expected = model.ReadLine(std::size_t(capacity));
  FUZZ_CHECK(Runtime.FileResult.Code == 0, "a line read failed with %d", Runtime.FileResult.Code);
  FUZZ_CHECK(std::string(chars, length) == expected,
             "line of capacity %d: read \"%s\", expected \"%s\"", capacity,
             Escaped(std::string(chars, length)).c_str(), Escaped(expected).c_str());
}

void CheckSkip(TextFile& f, ModelText& model) {
  SkipLine(f);
  model.SkipLine();
  FUZZ_CHECK(Runtime.FileResult.Code == 0, "a line skip failed with %d", Runtime.FileResult.Code);
}

// False once the reader has failed, as the model says it must.
bool CheckNumber(TextFile& f, ModelText& model) {
  std::int32_t value = ReadInteger(f);
  ModelText::Number expected = model.ReadNumber();
  if (!expected.Valid) {
    FUZZ_CHECK(Runtime.FileResult.Code == InvalidNumber, "a malformed number gave %d (result %d)",
               value, Runtime.FileResult.Code);
    return false;
  }
  FUZZ_CHECK(Runtime.FileResult.Code == 0, "a number read failed with %d", Runtime.FileResult.Code);
  FUZZ_CHECK(value == expected.Value, "number read %d, expected %d", value, expected.Value);
  return true;
}

void CheckEnd(TextFile& f, const ModelText& model) {
  bool atEnd = EndOfText(f);
  FUZZ_CHECK(atEnd == model.AtEnd(), "end of text %d, expected %d at byte %zu", atEnd,
             model.AtEnd(), model.Pos);
}

// Runs the script; false when it ended with the reader's failure.
bool RunScript(TextFile& f, ModelText& model, const std::uint8_t* script, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    std::uint8_t op = script[i];
    switch (op & 3) {
      case 0: {
        // Capacities 1, 5, 9, ..., 249 and 255.
        int step = op >> 2;
        CheckLine(f, model, step == 63 ? 255 : step * 4 + 1);
        break;
      }
      case 1:
        CheckSkip(f, model);
        break;
      case 2:
        if (!CheckNumber(f, model)) return false;
        break;
      case 3:
        CheckEnd(f, model);
        break;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MakeScratchDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InScratchDirectory here;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::size_t scriptSize = 0;
  bool lineFeedEnds = false;
  if (!rest.empty()) {
    scriptSize = std::min<std::size_t>(data[0] & 0x7F, rest.size() - 1);
    lineFeedEnds = (data[0] & 0x80) != 0;
    rest.remove_prefix(1);
  }
  const std::uint8_t* script = size > 0 ? data + 1 : data;
  std::string_view file = rest.substr(scriptSize);
  WriteBytes(FileName, file);

  ResetRuntime();  // the reader's only state besides the file: its result
  TextFile f;
  AssignText(f, FileName);
  f.LineFeedEndsLine = lineFeedEnds;
  ResetText(f);
  FUZZ_CHECK(Runtime.FileResult.Code == 0, "cannot open the input: %d", Runtime.FileResult.Code);
  ModelText model(file, lineFeedEnds);
  if (RunScript(f, model, script, scriptSize)) {
    for (;;) {
      CheckEnd(f, model);
      if (model.AtEnd()) break;
      CheckLine(f, model, 255);
      CheckSkip(f, model);
    }
  }
  TakeFileResult();
  CloseText(f);
  FUZZ_CHECK(Runtime.FileResult.Code == 0, "close failed with %d", Runtime.FileResult.Code);
  return 0;
}
