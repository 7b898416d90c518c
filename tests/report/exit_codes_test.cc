// The exit codes as the README's table and greet(1)'s EXIT STATUS list
// them, compared with greet's own table (report/exit_status.h): the same
// codes in both, and each entry in the words of the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <sstream>

#include "report/exit_status.h"
#include "tests/support/file_bytes.h"

namespace {

using Entries = std::map<int, std::string>;  // code: its entry's text

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::vector<int> NumbersIn(const std::string& text) {
  std::vector<int> numbers;
  std::string digits;
  for (char c : text + " ") {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digits += c;
    } else if (!digits.empty()) {
      numbers.push_back(std::stoi(digits));
      digits.clear();
    }
  }
  return numbers;
}

void Add(Entries& entries, const std::string& codes, const std::string& text) {
  for (int code : NumbersIn(codes)) {
    EXPECT_EQ(entries.count(code), 0u) << "code " << code << " listed twice";
    entries[code] += text;
  }
}

// The rows of the table under "### Exit codes": "| 2, 3 | meaning |".
Entries ReadmeEntries() {
  std::istringstream in(ReadFile(std::string(GREET_SOURCE_DIR) + "/README.md"));
  std::string line;
  while (std::getline(in, line) && line != "### Exit codes") {}
  Entries entries;
  bool inTable = false;
  while (std::getline(in, line)) {
    if (line.rfind("|", 0) != 0) {
      if (inTable) break;
      continue;
    }
    inTable = true;
    std::size_t second = line.find('|', 1);
    std::string codes = line.substr(1, second - 1);
    if (codes.find("Code") != std::string::npos || codes.find("---") != std::string::npos) continue;
    Add(entries, codes, line.substr(second + 1));
  }
  return entries;
}

// greet(1)'s EXIT STATUS: each .TP's tag line holds its codes, the lines
// up to the next .TP or .PP its text (macros and escapes dropped).
Entries ManEntries() {
  std::istringstream in(ReadFile(std::string(GREET_SOURCE_DIR) + "/man/greet.1"));
  std::string line;
  while (std::getline(in, line) && line != ".SH EXIT STATUS") {}
  Entries entries;
  std::string codes, text;
  bool tag = false;
  auto finish = [&] {
    if (!codes.empty()) Add(entries, codes, text);
    codes.clear();
    text.clear();
  };
  while (std::getline(in, line) && line.rfind(".SH", 0) != 0) {
    if (line.rfind(".TP", 0) == 0 || line.rfind(".PP", 0) == 0) {
      finish();
      tag = line.rfind(".TP", 0) == 0;
      continue;
    }
    if (tag) {
      codes = line;
      tag = false;
      continue;
    }
    if (codes.empty()) continue;
    if (line.rfind(".", 0) == 0) line = line.substr(std::min(line.find(' '), line.size()));
    line.erase(std::remove(line.begin(), line.end(), '"'), line.end());
    for (std::size_t at; (at = line.find("\\-")) != std::string::npos;) line.replace(at, 2, "-");
    for (std::size_t at; (at = line.find("\\e")) != std::string::npos;) line.replace(at, 2, "\\");
    text += " " + line;
  }
  finish();
  return entries;
}

void ExpectTheProgramsTable(const Entries& entries, const char* document) {
  std::set<int> listed, known;
  for (const auto& [code, text] : entries) listed.insert(code);
  for (const ExitStatus& status : ExitStatuses) {
    known.insert(status.Code);
    auto entry = entries.find(status.Code);
    if (entry == entries.end()) continue;
    EXPECT_NE(Lower(entry->second).find(Lower(status.Meaning)), std::string::npos)
        << document << ": code " << status.Code << " should say \"" << status.Meaning
        << "\": " << entry->second;
  }
  EXPECT_EQ(listed, known) << document;
}

TEST(ExitCodes, TheReadmeListsTheProgramsCodes) {
  Entries readme = ReadmeEntries();
  ASSERT_FALSE(readme.empty());
  ExpectTheProgramsTable(readme, "README.md");
}

TEST(ExitCodes, TheManPageListsTheProgramsCodes) {
  Entries man = ManEntries();
  ASSERT_FALSE(man.empty());
  ExpectTheProgramsTable(man, "greet(1)");
}

}  // namespace
