// Text files: the line reader, the writer, the standard files and the codes
// of misuse, on real files.
#include "platform/io/text_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/runtime.h"
#include "platform/base/signal_notes.h"
#include "tests/support/current_dir.h"
#include "tests/support/file_bytes.h"
#include "tests/support/pseudo_terminal.h"

namespace {

// A standard descriptor replaced by a copy of another for the life of the
// object, then put back.
struct Redirected {
  Redirected(int target, int with) : Target(target), Saved(dup(target)) { dup2(with, target); }
  ~Redirected() {
    dup2(Saved, Target);
    close(Saved);
  }
  Redirected(const Redirected&) = delete;
  Redirected& operator=(const Redirected&) = delete;
  int Target, Saved;
};

class TextFileTest : public testing::Test {
 protected:
  // Reads a file the way the display file's copy loop does: while not at the
  // end, one line (at most 255 bytes) and the rest of it skipped. A regular
  // file is read through a 64 KiB buffer; the same bytes are also read
  // through a pipe on standard input (128 bytes at a time), and both must
  // give the same lines.
  std::vector<std::string> ReadLines(const std::string& bytes, bool lineFeedEndsLine = false) {
    WriteFile("IN.TXT", bytes);
    std::vector<std::string> lines = ReadAllLines("IN.TXT", lineFeedEndsLine);
    if (bytes.size() < 32768) {
      int pipeEnds[2];
      EXPECT_EQ(pipe(pipeEnds), 0);
      EXPECT_EQ(write(pipeEnds[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
      close(pipeEnds[1]);
      Redirected input(STDIN_FILENO, pipeEnds[0]);
      close(pipeEnds[0]);
      EXPECT_EQ(ReadAllLines("", lineFeedEndsLine), lines) << "through a pipe";
    }
    return lines;
  }
  std::vector<std::string> ReadAllLines(const std::string& name, bool lineFeedEndsLine) {
    TextFile f;
    AssignText(f, name);
    f.LineFeedEndsLine = lineFeedEndsLine;
    ResetText(f);
    std::vector<std::string> lines;
    while (!EndOfText(f) && lines.size() < 100000) {
      ShortString<255> line;
      ReadText(f, line);
      SkipLine(f);
      lines.push_back(line.Str());
    }
    CloseText(f);
    EXPECT_EQ(Runtime.FileResult.Code, 0);
    return lines;
  }
  ScratchDir dir_;
};

using LineList = std::vector<std::string>;

// The lines of a file: a lone LF is an ordinary byte, or (for the settings
// files) a line end of its own.
TEST_F(TextFileTest, LineEnds) {
  struct Case { std::string bytes; LineList lines, linesWhereLineFeedEnds; };
  const Case cases[] = {
      {"", {}, {}},
      {"ab\r\ncd\r\n", {"ab", "cd"}, {"ab", "cd"}},
      {"ab\rcd", {"ab", "cd"}, {"ab", "cd"}},                      // CR alone ends a line
      {"ab\ncd\r\n", {"ab\ncd"}, {"ab", "cd"}},
      {"ab\ncd\n", {"ab\ncd\n"}, {"ab", "cd"}},
      {"ab\n\r\n", {"ab\n"}, {"ab", ""}},
      {"ab\n\rcd", {"ab\n", "cd"}, {"ab", "", "cd"}},              // LF CR is two line ends
      {"ab\r\n\r\ncd", {"ab", "", "cd"}, {"ab", "", "cd"}},
      {"ab\r\r\ncd", {"ab", "", "cd"}, {"ab", "", "cd"}},
      {"ab\r\n\ncd\r\n", {"ab", "\ncd"}, {"ab", "", "cd"}},        // only one LF belongs to the CR
      {"last line", {"last line"}, {"last line"}},
      {"ab\x1A" "cd\r\nef\r\n", {"ab"}, {"ab"}},                 // 0x1A ends the file
      {"ab\n\x1A" "cd\n", {"ab\n"}, {"ab"}},
      {"ab\r\n\x1A", {"ab"}, {"ab"}},
      {"\x1A" "ab", {}, {}},
      {"a\tb \x01\xFF\r\n", {"a\tb \x01\xFF"}, {"a\tb \x01\xFF"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadLines(c.bytes), c.lines) << testing::PrintToString(c.bytes);
    EXPECT_EQ(ReadLines(c.bytes, true), c.linesWhereLineFeedEnds)
        << testing::PrintToString(c.bytes) << " where a lone LF ends a line";
  }
}

TEST_F(TextFileTest, ALongLineKeepsItsFirst255Bytes) {
  std::string longLine(300, 'x');
  longLine[0] = 'a';
  longLine[254] = 'z';
  EXPECT_EQ(ReadLines(longLine + "\r\nnext\r\n"), (LineList{longLine.substr(0, 255), "next"}));
}

TEST_F(TextFileTest, LineEndsAcrossTheBufferBoundary) {
  // 127 bytes, then a CR that is the buffer's last byte and its LF in the next.
  std::string first(127, 'a');
  EXPECT_EQ(ReadLines(first + "\r\nb\r\n"), (LineList{first, "b"}));
  std::string second(128, 'c');
  EXPECT_EQ(ReadLines(second + "\r\nd"), (LineList{second, "d"}));
  // The same at the end of a 64 KiB buffer: a CR as its last byte, a line
  // longer than 255 bytes across it, a 0x1A just after it.
  std::string filler = std::string(200, 'f') + "\r\n";
  std::string block;
  while (block.size() + filler.size() <= 65536 - 20) block += filler;
  LineList blockLines(block.size() / filler.size(), std::string(200, 'f'));
  std::string upToCr(65535 - block.size(), 'g');
  LineList expected = blockLines;
  expected.insert(expected.end(), {upToCr, "h"});
  EXPECT_EQ(ReadLines(block + upToCr + "\r\nh"), expected);
  std::string across(300, 'i');
  expected = blockLines;
  expected.insert(expected.end(), {across.substr(0, 255), "j"});
  EXPECT_EQ(ReadLines(block + across + "\r\nj\r\n"), expected);
  std::string upToEnd(65536 - block.size(), 'k');
  expected = blockLines;
  expected.push_back(upToEnd);
  EXPECT_EQ(ReadLines(block + upToEnd + "\x1A" "after\r\n"), expected);
}

TEST_F(TextFileTest, TheRestOfALineWaitsForSkipLine) {
  WriteFile("IN.TXT", "abcdefghijkl\r\nmn\r\n");
  TextFile f;
  AssignText(f, "IN.TXT");
  ResetText(f);
  ShortString<10> part;
  ReadText(f, part);
  EXPECT_EQ(part.Str(), "abcdefghij");
  ReadText(f, part);
  EXPECT_EQ(part.Str(), "kl");
  ReadText(f, part);  // stops at the CR, which stays
  EXPECT_EQ(part.Str(), "");
  SkipLine(f);
  ReadText(f, part);
  EXPECT_EQ(part.Str(), "mn");
  EXPECT_EQ(Runtime.FileResult.Code, 0);
  CloseText(f);
}

TEST_F(TextFileTest, ReadingAtTheEndGivesEmptyTextsWithoutError) {
  WriteFile("IN.TXT", "only\x1A" "after");
  TextFile f;
  AssignText(f, "IN.TXT");
  ResetText(f);
  ShortString<255> line;
  ReadText(f, line);
  EXPECT_EQ(line.Str(), "only");
  for (int i = 0; i < 3; ++i) {
    SkipLine(f);
    line = "stale";
    ReadText(f, line);
    EXPECT_EQ(line.Str(), "");
    EXPECT_TRUE(EndOfText(f));  // the 0x1A is never taken
  }
  EXPECT_EQ(Runtime.FileResult.Code, 0);
  CloseText(f);
  EXPECT_EQ(Runtime.FileResult.Code, 0);
}

TEST_F(TextFileTest, WritingTextsIntegersAndLineEnds) {
  TextFile f;
  AssignText(f, "OUT.TXT");
  RewriteText(f);
  WriteText(f, "abc");
  WriteInteger(f, -42);
  WriteText(f, " ");
  WriteInteger(f, 0);
  WriteText(f, " ");
  WriteInteger(f, 2147483648LL);
  WriteLineEnd(f);
  std::string block(300, '\xC4');  // more than two buffers' worth
  WriteText(f, block);
  WriteLineEnd(f);
  WriteLineEnd(f);
  CloseText(f);
  EXPECT_EQ(Runtime.FileResult.Code, 0);
  EXPECT_EQ(ReadFile("OUT.TXT"), "abc-42 0 2147483648\r\n" + block + "\r\n\r\n");
}

TEST_F(TextFileTest, RewriteTruncatesAnExistingFile) {
  WriteFile("OUT.TXT", std::string(1000, 'o'));
  TextFile f;
  AssignText(f, "out.txt");
  RewriteText(f);
  WriteText(f, "new");
  CloseText(f);
  EXPECT_EQ(Runtime.FileResult.Code, 0);
  EXPECT_EQ(ReadFile("OUT.TXT"), "new");
}

TEST_F(TextFileTest, TheWholeLongNameIsBound) {
  // More than 79 characters: a cut name would open a different file.
  std::string dirs = "a-directory-with-a-long-name/another-directory-with-a-long-name";
  std::filesystem::create_directories(dirs);
  std::string name = dirs + "/THE-DISPLAY-FILE.TXT";
  ASSERT_GT(name.size(), 79u);
  TextFile f;
  AssignText(f, name);
  EXPECT_EQ(f.Name.Str(), name);
  RewriteText(f);
  WriteText(f, "shown");
  CloseText(f);
  EXPECT_EQ(Runtime.FileResult.Code, 0);
  EXPECT_EQ(ReadFile(name), "shown");
  EXPECT_FALSE(std::filesystem::exists(name.substr(0, 79)));
}

TEST_F(TextFileTest, MisuseCodes) {
  WriteFile("IN.TXT", "x\r\n");
  struct Case { const char* what; void (*step)(); int code; };
  static TextFile f;
  const Case cases[] = {
      {"reset of a file never bound", [] { f = TextFile{}; ResetText(f); }, 102},
      {"rewrite of a file never bound", [] { f = TextFile{}; RewriteText(f); }, 102},
      {"read of a file not open", [] { AssignText(f, "IN.TXT"); ShortString<9> s; ReadText(f, s); }, 103},
      {"write to a file not open", [] { AssignText(f, "IN.TXT"); WriteText(f, "x"); }, 103},
      {"close of a file not open", [] { AssignText(f, "IN.TXT"); CloseText(f); }, 103},
      {"end test of a file not open", [] { AssignText(f, "IN.TXT"); EndOfText(f); }, 103},
      {"read of an output file", [] { AssignText(f, "OUT.TXT"); RewriteText(f); ReadInteger(f); }, 104},
      {"skip in an output file", [] { AssignText(f, "OUT.TXT"); RewriteText(f); SkipLine(f); }, 104},
      {"write to an input file", [] { AssignText(f, "IN.TXT"); ResetText(f); WriteLineEnd(f); }, 105},
      {"reset of a missing file", [] { AssignText(f, "MISSING.TXT"); ResetText(f); }, 2},
      {"reset of a directory", [] { AssignText(f, "."); ResetText(f); }, 5},
      {"rewrite in a missing directory", [] { AssignText(f, "NODIR\\OUT.TXT"); RewriteText(f); }, 3},
  };
  for (const Case& c : cases) {
    TakeFileResult();
    c.step();
    EXPECT_EQ(Runtime.FileResult.Code, c.code) << c.what;
    int code = TakeFileResult().Code;
    if (f.Mode != TextMode::Closed) CloseText(f);
    SetFileResult(code);
  }
}

TEST_F(TextFileTest, AKeptFailureStopsLaterOperations) {
  TextFile good, closed;
  AssignText(good, "OUT.TXT");
  RewriteText(good);
  WriteText(good, "before ");
  AssignText(closed, "IN.TXT");
  WriteText(closed, "x");  // 103
  WriteText(good, "skipped");
  WriteLineEnd(good);
  ResetText(closed);
  EXPECT_EQ(closed.Mode, TextMode::Closed);
  EXPECT_EQ(Runtime.FileResult.Code, 103);
  TakeFileResult();
  CloseText(good);
  EXPECT_EQ(ReadFile("OUT.TXT"), "before ");
}

TEST_F(TextFileTest, AFullDiskIsReportedWhenTheBufferIsWritten) {
  TextFile f;
  AssignText(f, "/dev/full");
  RewriteText(f);
  WriteText(f, "short line");
  WriteLineEnd(f);
  EXPECT_EQ(Runtime.FileResult.Code, 0);  // still in the buffer
  CloseText(f);
  EXPECT_EQ(Runtime.FileResult.Code, 101);
  EXPECT_EQ(f.Mode, TextMode::Closed);

  TakeFileResult();
  AssignText(f, "/dev/full");
  RewriteText(f);
  WriteText(f, std::string(200, 'x'));
  EXPECT_EQ(Runtime.FileResult.Code, 101);
  TakeFileResult();
  CloseText(f);
}

// A regular file is written 64 KiB at a time, yet a run that ends without
// closing it (SettleTextFiles at the program's end) leaves what 128-byte
// writes would have: the whole 128-byte pieces of what was written, counted
// from the last flush; after that nothing more is written to it.
TEST_F(TextFileTest, AnUnclosedFileSettlesToWhole128BytePieces) {
  struct Case {
    const char* what;
    std::vector<int> writes;  // byte counts; -1 flushes
    std::size_t kept;
  } cases[] = {
      {"nothing", {}, 0},
      {"less than a piece", {127}, 0},
      {"one piece", {128}, 128},
      {"list lines", {81, 81, 81, 81}, 256},
      {"a piece short of the buffer", {65535}, 65408},
      {"the buffer full", {65536}, 65536},
      {"past the buffer", {1000, 65000, 4000}, 69888},
      {"a flush moves the pieces", {100, -1, 300}, 356},
      {"a flush of whole pieces", {256, -1, 129}, 384},
      {"many buffers", {200000, 1}, 199936},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextFile f;
    AssignText(f, "OUT.TXT");
    RewriteText(f);
    std::string written;
    for (int n : c.writes) {
      if (n < 0) {
        FlushText(f);
        continue;
      }
      std::string bytes;
      for (int i = 0; i < n; ++i) bytes += char('a' + (written.size() + i) % 26);
      WriteText(f, bytes);
      written += bytes;
    }
    ASSERT_EQ(Runtime.FileResult.Code, 0);
    SettleTextFiles();
    EXPECT_EQ(ReadFile("OUT.TXT"), written.substr(0, c.kept));
    WriteText(f, std::string(300, 'z'));
    CloseText(f);
    EXPECT_EQ(ReadFile("OUT.TXT"), written.substr(0, c.kept));
    EXPECT_EQ(Runtime.FileResult.Code, 0);
  }
}

// A noted termination signal is acted on where a 128-byte buffer would have
// been written, before that piece is written; a closed file owes nothing.
TEST_F(TextFileTest, ATerminationEndsAWriteWhereAPieceWouldBeWritten) {
  for (std::size_t before : {0u, 100u, 200u, 70000u}) {
    SCOPED_TRACE(before);
    static TextFile f;
    AssignText(f, "OUT.TXT");
    RewriteText(f);
    WriteText(f, std::string(before, 'b'));
    Signals.TerminationSignal = SIGTERM;  // as the handler notes it
    RunEndStep([] { WriteText(f, std::string(200, 'a')); });
    EXPECT_EQ(Runtime.ExitCode, 128 + SIGTERM);
    SettleTextFiles();
    EXPECT_EQ(ReadFile("OUT.TXT"), std::string(before / 128 * 128, 'b'));
    ResetRuntime();
    ClearPendingSignals();
  }
  TextFile closed;
  AssignText(closed, "DONE.TXT");
  RewriteText(closed);
  WriteText(closed, std::string(300, 'c'));
  CloseText(closed);
  SettleTextFiles();
  EXPECT_EQ(ReadFile("DONE.TXT"), std::string(300, 'c'));
}

// A write that the system refuses half way (a file-size limit) keeps what
// the system took, as 128-byte writes would have, and the settling at the
// end adds nothing.
TEST_F(TextFileTest, ARefusedWriteKeepsWhatTheSystemTook) {
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit limit = saved;
  limit.rlim_cur = 1000;
  setrlimit(RLIMIT_FSIZE, &limit);
  TextFile f;
  AssignText(f, "OUT.TXT");
  RewriteText(f);
  WriteText(f, std::string(70000, 'x'));  // the first 64 KiB are written here
  int code = Runtime.FileResult.Code;
  TakeFileResult();
  WriteText(f, "more");
  SettleTextFiles();
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_EQ(code, 101);
  EXPECT_EQ(ReadFile("OUT.TXT"), std::string(1000, 'x'));
  TakeFileResult();
  CloseText(f);
}

// A list of `count` lines of `length` bytes, each with CR LF, its letters
// shifted from line to line.
std::string EqualLines(int count, int length) {
  std::string bytes;
  for (int i = 0; i < count; ++i) {
    for (int j = 0; j < length; ++j) bytes += char('a' + (i + j) % 26);
    bytes += "\r\n";
  }
  return bytes;
}

// The copy of one file into another, as the display file copies the list,
// goes in blocks where the lines stand as they are and line by line where
// they do not: what it writes is what the line rule reads (at most 255
// bytes of a line, each then with CR LF), the lines that cross either
// file's 64 KiB buffer included. The destination starts with 0 or 1000
// bytes, so that its buffer's end falls elsewhere than the source's.
TEST_F(TextFileTest, CopyLinesWritesTheLinesTheLineRuleReads) {
  const std::string lines = EqualLines(2000, 105);  // 214,000 bytes
  auto at = [&](int line, int offset) { return std::size_t(line * 107 + offset); };
  std::string mixed;
  for (int i = 0; i < 3000; ++i) mixed += EqualLines(1, i * 7 % 300);
  struct Case {
    const char* what;
    std::string list;
  } cases[] = {
      {"equal lines", lines},
      {"a CR inside one of them", std::string(lines).replace(at(900, 50), 1, "\r")},
      {"a lone CR", std::string(lines).replace(at(900, 106), 1, "Q")},
      {"a lone LF inside one", std::string(lines).replace(at(900, 50), 1, "\n")},
      {"a Ctrl-Z inside one", std::string(lines).replace(at(700, 10), 1, "\x1a")},
      {"a Ctrl-Z that starts one", std::string(lines).replace(at(1200, 0), 1, "\x1a")},
      {"lines of 255 bytes", EqualLines(600, 255)},
      {"lines of 256 bytes, cut", EqualLines(600, 256)},
      {"empty lines", EqualLines(40000, 0)},
      {"a last line without its CR LF", lines + "the last"},
      {"lines of many lengths", mixed},
  };
  for (const Case& c : cases) {
    WriteFile("IN.TXT", c.list);
    std::vector<std::string> read = ReadAllLines("IN.TXT", false);
    for (int before : {0, 1000}) {
      SCOPED_TRACE(std::string(c.what) + ", after " + std::to_string(before) + " bytes");
      TextFile from, to;
      AssignText(from, "IN.TXT");
      ResetText(from);
      AssignText(to, "OUT.TXT");
      RewriteText(to);
      WriteText(to, std::string(before, '#'));
      CopyLines(from, to, 255);
      CloseText(from);
      CloseText(to);
      ASSERT_EQ(Runtime.FileResult.Code, 0);
      std::string expected(before, '#');
      for (const std::string& line : read) expected += line + "\r\n";
      std::string written = ReadFile("OUT.TXT");
      ASSERT_EQ(written.size(), expected.size());
      EXPECT_TRUE(written == expected);
    }
  }
}

// Lines laid in place are the lines WriteLine writes: where a line does not
// fit before the buffer's end there is no room, and WriteLine writes it
// across; the room that a commit hands back is the room asked for next.
TEST_F(TextFileTest, LinesLaidInPlaceAreTheLinesWritten) {
  TextFile f;
  AssignText(f, "OUT.TXT");
  RewriteText(f);
  const std::string lines = EqualLines(1500, 105);  // across two buffers' ends
  char* handedBack = nullptr;
  int laid = 0;
  for (std::size_t at = 0; at < lines.size(); at += 107) {
    std::string line = lines.substr(at, 105);
    char* room = TextLineRoom(f, 105);
    if (handedBack) {
      EXPECT_EQ(handedBack, room) << at;
    }
    handedBack = nullptr;
    if (room) {
      std::memcpy(room, line.data(), line.size());
      handedBack = CommitTextLine(f, 105);
      ++laid;
    } else {
      WriteLine(f, line);
    }
  }
  CloseText(f);
  EXPECT_EQ(Runtime.FileResult.Code, 0);
  EXPECT_EQ(laid, 1500 - 2);  // one line across each buffer's end
  EXPECT_TRUE(ReadFile("OUT.TXT") == lines);
}

TEST_F(TextFileTest, NoRoomForALineWhereWriteLineMustWriteIt) {
  TextFile closed, input, device, full, failed;
  AssignText(closed, "CLOSED.TXT");
  EXPECT_EQ(TextLineRoom(closed, 10), nullptr) << "not open";
  WriteFile("IN.TXT", "text\r\n");
  AssignText(input, "IN.TXT");
  ResetText(input);
  EXPECT_EQ(TextLineRoom(input, 10), nullptr) << "open for reading";
  CloseText(input);
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  {
    Redirected output(STDOUT_FILENO, pipeEnds[1]);
    AssignText(device, "");
    RewriteText(device);
    EXPECT_EQ(TextLineRoom(device, 10), nullptr) << "a pipe's 128 bytes";
  }
  close(pipeEnds[0]);
  close(pipeEnds[1]);
  AssignText(full, "FULL.TXT");
  RewriteText(full);
  EXPECT_NE(TextLineRoom(full, LargeTextBuffer - 2), nullptr);
  EXPECT_EQ(TextLineRoom(full, LargeTextBuffer - 1), nullptr) << "longer than the buffer";
  WriteText(full, std::string(LargeTextBuffer - 100, 'x'));
  EXPECT_NE(TextLineRoom(full, 98), nullptr);
  EXPECT_EQ(TextLineRoom(full, 99), nullptr) << "past the buffer's end";
  char* last = TextLineRoom(full, 96);
  ASSERT_NE(last, nullptr);
  std::memset(last, 'y', 96);
  EXPECT_EQ(CommitTextLine(full, 96), nullptr) << "the buffer full";
  CloseText(full);
  EXPECT_EQ(ReadFile("FULL.TXT"),
            std::string(LargeTextBuffer - 100, 'x') + std::string(96, 'y') + "\r\n");
  AssignText(failed, "FAILED.TXT");
  RewriteText(failed);
  SetFileResult(101);
  EXPECT_EQ(TextLineRoom(failed, 10), nullptr) << "a failure held";
  TakeFileResult();
  CloseText(failed);
}

// A noted termination is acted on by a laid line or a copied block where a
// 128-byte buffer would have been written, before its bytes are committed:
// the file written in place keeps the whole pieces from before. (The copy's
// first line goes by the line rule, and its CR LF crosses no piece's end.)
TEST_F(TextFileTest, ATerminationEndsALaidLineOrACopiedBlockBeforeItsPieces) {
  WriteFile("IN.TXT", EqualLines(100, 105));
  static void (*const steps[])() = {
      [] {
        static TextFile f;
        AssignText(f, "OUT.TXT");
        RewriteText(f);
        WriteText(f, std::string(266, 'b'));
        Signals.TerminationSignal = SIGTERM;
        std::memset(TextLineRoom(f, 150), 'a', 150);
        CommitTextLine(f, 150);
      },
      [] {
        static TextFile from, to;
        AssignText(from, "IN.TXT");
        ResetText(from);
        AssignText(to, "OUT.TXT");
        RewriteText(to);
        WriteText(to, std::string(266, 'b'));
        Signals.TerminationSignal = SIGTERM;
        CopyLines(from, to, 255);
      },
  };
  for (auto step : steps) {
    RunEndStep(step);
    EXPECT_EQ(Runtime.ExitCode, 128 + SIGTERM);
    SettleTextFiles();
    EXPECT_EQ(ReadFile("OUT.TXT"), std::string(256, 'b'));
    ResetRuntime();
    ClearPendingSignals();
  }
}

TEST_F(TextFileTest, AnEmptyNameIsTheStandardInput) {
  WriteFile("IN.TXT", "from standard input\r\n");
  ShortString<255> line;
  bool stillOpen;
  {
    int in = open("IN.TXT", O_RDONLY);
    Redirected input(STDIN_FILENO, in);
    close(in);
    TextFile f;
    AssignText(f, "");
    EXPECT_EQ(f.Device, TextDevice::Standard);
    ResetText(f);
    ReadText(f, line);
    CloseText(f);
    stillOpen = fcntl(STDIN_FILENO, F_GETFD) != -1;
  }
  EXPECT_EQ(Runtime.FileResult.Code, 0);
  EXPECT_EQ(line.Str(), "from standard input");
  EXPECT_TRUE(stillOpen);
}

TEST_F(TextFileTest, AnEmptyNameIsTheStandardOutput) {
  testing::internal::CaptureStdout();
  TextFile f;
  AssignText(f, "");
  RewriteText(f);
  WriteText(f, "line one");
  WriteLineEnd(f);
  WriteInteger(f, 7);
  CloseText(f);
  bool stillOpen = fcntl(STDOUT_FILENO, F_GETFD) != -1;
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(Runtime.FileResult.Code, 0);
  EXPECT_EQ(out, "line one\r\n7");
  EXPECT_TRUE(stillOpen);
}

TEST_F(TextFileTest, StandardOutputOnATerminalShowsEachWriteAtOnce) {
  PseudoTerminal terminal;
  ASSERT_TRUE(OpenPseudoTerminal(terminal));
  std::fflush(stdout);
  std::string seen;
  {
    Redirected output(STDOUT_FILENO, terminal.Slave);
    TextFile f;
    AssignText(f, "");
    RewriteText(f);
    WriteText(f, "shown");
    // Still open: a terminal must have the bytes without a close or a flush.
    pollfd ready{terminal.Master, POLLIN, 0};
    while (seen.size() < 5 && poll(&ready, 1, 5000) == 1) {
      char bytes[16];
      ssize_t n = read(terminal.Master, bytes, sizeof bytes);
      if (n <= 0) break;
      seen.append(bytes, static_cast<std::size_t>(n));
    }
    CloseText(f);
  }
  EXPECT_EQ(Runtime.FileResult.Code, 0);
  EXPECT_EQ(seen, "shown");
}

}  // namespace
