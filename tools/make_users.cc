// make_users: writes a sample user database for greet, one 733-byte record
// per user line, with the six fields greet reads at their offsets and zero
// bytes everywhere else.
//
//   make_users FILE [LINE...]
//
// The user lines are the arguments after FILE, or else the lines of standard
// input. A user line is
//
//   caller|origin1|origin2|altorigin|altcaller|first-call
//
// caller, origin1 (city), origin2 (state), altorigin and altcaller are texts;
// first-call is N (N days before today; negative for a day to come) or =D
// (the day number D itself, days since 1 January 1900). Fields left off at
// the end are empty; a missing first-call is today. In a field, \xNN is the
// byte NN, \| a bar and \\ a backslash. A line "-" is an all-zero record;
// empty lines and lines starting with '#' are skipped. Record 0 comes first:
// greet never lists it.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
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
    {"origin1", OriginFirstOffset, OriginFirstCapacity},
    {"origin2", OriginSecondOffset, OriginSecondCapacity},
    {"altorigin", AlternateOriginOffset, 255},
    {"altcaller", AlternateCallerOffset, FirstCallDayOffset - AlternateCallerOffset - 1},
};

[[noreturn]] void Fail(int lineNumber, const std::string& message) {
  std::cerr << "make_users: line " << lineNumber << ": " << message << "\n";
  std::exit(2);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Splits at unescaped bars and resolves the escapes.
std::vector<std::string> SplitFields(const std::string& line, int lineNumber) {
  std::vector<std::string> fields(1);
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '|') {
      fields.emplace_back();
    } else if (c == '\\') {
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
      fields.back() += c;
    }
  }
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
  if (argc < 2) {
    std::cerr << "usage: make_users FILE [LINE...]\n"
                 "  LINE: caller|origin1|origin2|altorigin|altcaller|first-call\n"
                 "  first-call: N days before today, or =D for day number D\n"
                 "  without LINE arguments the lines are read from standard input\n";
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
    if (line.empty() || line[0] == '#') continue;
    records.push_back(MakeRecord(line, lineNumber));
  }

  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) {
    std::cerr << "make_users: " << argv[1] << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  bool written = true;
  for (const UserRecord& record : records)
    if (std::fwrite(record.Bytes, sizeof record.Bytes, 1, out) != 1) written = false;
  if (std::fclose(out) != 0) written = false;
  if (!written) {
    std::cerr << "make_users: " << argv[1] << ": write failed\n";
    return 1;
  }
  return 0;
}
