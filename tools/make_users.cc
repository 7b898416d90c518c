// make_users: writes a sample user database for greet, one 733-byte record
// per user line, with the six fields greet reads at their offsets and zero
// bytes everywhere else.
//
//   make_users FILE [LINE...]
//
// The user lines are the arguments after FILE, or else the lines of standard
// input. A user line is
//
//   caller|city|state|altorigin|handle|first-call
//
// caller, city, state, altorigin (the alternate origin) and handle are texts,
// read as UTF-8 and stored in code page 437 (glibc's iconv, no
// transliteration); first-call is N (N days before today; negative for a day
// to come) or =D (the day number D itself, days since 1 January 1900).
// Fields left off at the end are empty; a missing first-call is today. In a
// field, \xNN is the byte NN as it stands, \| a bar and \\ a backslash. A
// line "-" is an all-zero record; empty lines and lines starting with '#' are
// skipped. Record 0 comes first: greet never lists it. A line that is not
// valid UTF-8, or holds a character code page 437 has no byte for, is refused
// with its number, and nothing is written.
#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "report/user_record.h"
#include "util/calendar.h"

namespace {

struct FieldSpec {
  const char* Name;
  int Offset;
  int Room;  // characters that fit before the next field
};

// In line order; the room keeps every text clear of the fields after it.
const FieldSpec TextFields[] = {
    {"caller", CallerPrimaryOffset, AlternateOriginOffset - CallerPrimaryOffset - 1},
    {"city", OriginFirstOffset, OriginFirstCapacity},
    {"state", OriginSecondOffset, OriginSecondCapacity},
    {"altorigin", AlternateOriginOffset, 255},
    {"handle", AlternateCallerOffset, FirstCallDayOffset - AlternateCallerOffset - 1},
};

const char Usage[] =
    "Usage: make_users FILE [LINE...]\n"
    "       make_users --help\n"
    "Writes a sample user database for greet to FILE: one 733-byte record per\n"
    "LINE, the arguments after FILE or else the lines of standard input.\n"
    "\n"
    "  LINE        caller|city|state|altorigin|handle|first-call\n"
    "  first-call  N days before today (negative: a day to come), or =D for\n"
    "              day number D (days since 1 January 1900); empty or left\n"
    "              off: today\n"
    "  -           alone on a line: an all-zero record\n"
    "  #           at the start of a line: a comment (empty lines are skipped too)\n"
    "\n"
    "The texts are read as UTF-8 and stored in code page 437; \\xNN stores the\n"
    "byte NN as it stands, \\| a bar and \\\\ a backslash. Record 0 comes first:\n"
    "greet never lists it.\n";

[[noreturn]] void Fail(int lineNumber, const std::string& message) {
  std::cerr << "make_users: line " << lineNumber << ": " << message << "; nothing was written\n";
  std::exit(2);
}

// glibc's converter from UTF-8 to `to`, opened once: every open loads the
// converter's module anew, and a database of many lines converts thousands
// of fields.
iconv_t Converter(const char* to) {
  static struct Opened {
    std::vector<std::pair<std::string, iconv_t>> List;
    ~Opened() {
      for (const auto& [name, cd] : List) iconv_close(cd);
    }
  } opened;
  for (const auto& [name, cd] : opened.List)
    if (name == to) return cd;
  iconv_t cd = iconv_open(to, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::cerr << "make_users: iconv cannot convert UTF-8 to " << to << "\n";
    std::exit(1);
  }
  opened.List.emplace_back(to, cd);
  return cd;
}

// One conversion of glibc's iconv over a whole text. Returns how many bytes
// of the input were converted: all of them, or those before the first that
// could not be (errno tells why).
std::size_t Convert(const char* to, const std::string& text, std::string& out) {
  iconv_t cd = Converter(to);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // from the initial state
  std::string buffer(text.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char* outPointer = buffer.data();
  std::size_t outLeft = buffer.size();
  int error = 0;
  if (iconv(cd, &in, &inLeft, &outPointer, &outLeft) == static_cast<std::size_t>(-1))
    error = errno;
  out.assign(buffer.data(), buffer.size() - outLeft);
  errno = error;
  return text.size() - inLeft;
}

// Refuses a line that is not valid UTF-8 (glibc's decoder: no overlong
// forms, no surrogates, nothing past U+10FFFF, no sequence cut short).
void CheckUtf8(const std::string& line, int lineNumber) {
  std::string ignored;
  if (Convert("UTF-32LE", line, ignored) != line.size())
    Fail(lineNumber, "not valid UTF-8");
}

// UTF-8 text (already checked) in code page 437, character for character.
std::string ToCp437(const std::string& text, int lineNumber) {
  std::string cp437;
  std::size_t done = Convert("CP437", text, cp437);
  if (done == text.size()) return cp437;
  // The character that has no byte: its UTF-8 bytes and its code point.
  std::size_t length = 1;
  while (done + length < text.size() && (text[done + length] & 0xC0) == 0x80) ++length;
  std::string utf32;
  Convert("UTF-32LE", text.substr(done, length), utf32);
  unsigned codePoint = 0;
  for (std::size_t i = utf32.size(); i-- > 0;)
    codePoint = codePoint * 256 + static_cast<unsigned char>(utf32[i]);
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", codePoint);
  Fail(lineNumber, "\"" + text.substr(done, length) + "\" (" + name +
                       ") has no byte in code page 437");
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Splits at unescaped bars, converts the text between escapes to code page
// 437 and resolves the escapes, \xNN to the byte NN unconverted. Bars and
// backslashes are ASCII, which is never part of a longer UTF-8 character.
std::vector<std::string> SplitFields(const std::string& line, int lineNumber) {
  std::vector<std::string> fields(1);
  std::string text;  // UTF-8 since the last escape or bar
  auto flush = [&] {
    fields.back() += ToCp437(text, lineNumber);
    text.clear();
  };
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '|') {
      flush();
      fields.emplace_back();
    } else if (c == '\\') {
      flush();
      if (i + 1 < line.size() && (line[i + 1] == '|' || line[i + 1] == '\\')) {
        fields.back() += line[++i];
      } else if (i + 3 < line.size() && line[i + 1] == 'x' && HexValue(line[i + 2]) >= 0 &&
                 HexValue(line[i + 3]) >= 0) {
        fields.back() += static_cast<char>(HexValue(line[i + 2]) * 16 + HexValue(line[i + 3]));
        i += 3;
      } else {
        Fail(lineNumber, "a backslash must start \\xNN, \\| or \\\\");
      }
    } else {
      text += c;
    }
  }
  flush();
  return fields;
}

long ParseWhole(const std::string& s, int lineNumber) {
  char* end = nullptr;
  errno = 0;
  long value = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end != '\0' || errno != 0) Fail(lineNumber, "not a whole number: " + s);
  // Anything further out than this is outside every day number anyway, and
  // keeps today minus the value from overflowing.
  if (value < -1000000 || value > 1000000) Fail(lineNumber, "first call outside day 0 to 65535");
  return value;
}

UserRecord MakeRecord(const std::string& line, int lineNumber) {
  UserRecord record;
  std::memset(record.Bytes, 0, sizeof record.Bytes);
  if (line == "-") return record;

  std::vector<std::string> fields = SplitFields(line, lineNumber);
  if (fields.size() > 6) Fail(lineNumber, "more than six fields");
  for (std::size_t i = 0; i < 5 && i < fields.size(); ++i) {
    const FieldSpec& spec = TextFields[i];
    const std::string& text = fields[i];
    if (static_cast<int>(text.size()) > spec.Room)
      Fail(lineNumber, std::string(spec.Name) + " is longer than " + std::to_string(spec.Room) +
                           " characters");
    record.Bytes[spec.Offset] = static_cast<std::uint8_t>(text.size());
    std::memcpy(record.Bytes + spec.Offset + 1, text.data(), text.size());
  }

  long day = TodayDay;
  if (fields.size() == 6 && !fields[5].empty()) {
    const std::string& when = fields[5];
    if (!when.empty() && when[0] == '=')
      day = ParseWhole(when.substr(1), lineNumber);
    else
      day = TodayDay - ParseWhole(when, lineNumber);
  }
  if (day < 0 || day > 65535) Fail(lineNumber, "first call outside day 0 to 65535");
  record.Bytes[FirstCallDayOffset] = static_cast<std::uint8_t>(day & 0xFF);
  record.Bytes[FirstCallDayOffset + 1] = static_cast<std::uint8_t>(day >> 8);
  return record;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << Usage << std::flush;
    return std::cout ? 0 : 1;
  }
  if (argc < 2) {
    std::cerr << "make_users: no FILE given\n" << Usage;
    return 2;
  }
  CalendarStartup();

  std::vector<std::string> lines;
  if (argc > 2) {
    for (int i = 2; i < argc; ++i) lines.emplace_back(argv[i]);
  } else {
    for (std::string line; std::getline(std::cin, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
  }

  // Every line is checked before the file is touched.
  std::vector<UserRecord> records;
  int lineNumber = 0;
  for (const std::string& line : lines) {
    ++lineNumber;
    CheckUtf8(line, lineNumber);
    if (line.empty() || line[0] == '#') continue;
    records.push_back(MakeRecord(line, lineNumber));
  }

  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) {
    std::cerr << "make_users: " << argv[1] << ": " << std::strerror(errno)
              << "; nothing was written\n";
    return 1;
  }
  // The first failure's errno is the one told.
  int error = 0;
  for (const UserRecord& record : records)
    if (std::fwrite(record.Bytes, sizeof record.Bytes, 1, out) != 1 && error == 0) error = errno;
  if (std::fclose(out) != 0 && error == 0) error = errno;
  if (error != 0) {
    std::cerr << "make_users: " << argv[1] << ": " << std::strerror(error) << "; " << argv[1]
              << " is incomplete\n";
    return 1;
  }
  return 0;
}
