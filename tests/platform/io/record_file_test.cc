// Record files: whole records counted, positioned by number, read exactly.
#include "platform/io/record_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/base/runtime.h"
#include "tests/support/current_dir.h"
#include "tests/support/file_bytes.h"

namespace {

constexpr std::uint32_t Size = 733;

// n records, each filled with its own letter, and a partial one of 100 bytes.
std::string Records(int n) {
  std::string bytes;
  for (int i = 0; i < n; ++i) bytes += std::string(Size, static_cast<char>('A' + i));
  return bytes + std::string(100, 'z');
}

class RecordFileTest : public testing::Test {
 protected:
  void TearDown() override {
    if (f_.Open) close(f_.Handle);
  }
  ScratchDir dir_;
  RecordFile f_;
};

// Positions at record n and reads it; the file result of the two, taken
// back to 0 for the next read.
int ReadRecordAt(RecordFile& f, int n, char* record) {
  SeekRecord(f, n);
  ReadRecord(f, record);
  int code = Runtime.FileResult.Code;
  TakeFileResult();
  return code;
}

TEST_F(RecordFileTest, SizeInWholeRecordsAndAReadPastTheEnd) {
  mkdir("Data", 0755);
  WriteFile("Data/AllUsers.dat", Records(5));
  AssignRecordFile(f_, "DATA\\ALLUSERS.DAT");
  ResetRecordFile(f_, Size);
  ASSERT_EQ(Runtime.FileResult.Code, 0);
  EXPECT_EQ(RecordFileSize(f_), 5);

  char record[Size];
  for (int n : {3, 1, 4}) {
    EXPECT_EQ(ReadRecordAt(f_, n, record), 0);
    EXPECT_EQ(std::string(record, Size), std::string(Size, static_cast<char>('A' + n)));
  }
  SeekRecord(f_, 5);  // only the 100 bytes of the partial record are there
  EXPECT_EQ(Runtime.FileResult.Code, 0);
  ReadRecord(f_, record);
  EXPECT_EQ(Runtime.FileResult.Code, 100);
  TakeFileResult();
  EXPECT_EQ(ReadRecordAt(f_, 9, record), 100);
  CloseRecordFile(f_);
  EXPECT_EQ(Runtime.FileResult.Code, 0);
  EXPECT_FALSE(f_.Open);
}

TEST_F(RecordFileTest, SmallFilesHoldNoWholeRecord) {
  for (std::size_t bytes : {0u, 1u, 732u}) {
    WriteFile("SMALL.DAT", std::string(bytes, 'x'));
    AssignRecordFile(f_, "small.dat");
    ResetRecordFile(f_, Size);
    EXPECT_EQ(RecordFileSize(f_), 0) << bytes;
    char record[Size];
    EXPECT_EQ(ReadRecordAt(f_, 1, record), 100) << bytes;
    CloseRecordFile(f_);
  }
}

// Records of a file, each holding its own number in its first bytes.
std::string NumberedRecords(int n) {
  std::string bytes;
  for (int i = 0; i < n; ++i) {
    std::string record(Size, '.');
    std::string number = std::to_string(i);
    record.replace(0, number.size(), number);
    bytes += record;
  }
  return bytes;
}

std::string NumberIn(const char* record) { return std::string(record, std::strchr(record, '.')); }

// Once counted, records are read through a window of 64 KiB (89 records),
// filled from the record asked for: what a file becomes after the window
// read it is not seen until a record beyond the window is read.
TEST_F(RecordFileTest, TheWindowHoldsWhatItReadUntilARecordBeyondIt) {
  WriteFile("USERS.DAT", NumberedRecords(300));
  AssignRecordFile(f_, "USERS.DAT");
  ResetRecordFile(f_, Size);
  ASSERT_EQ(RecordFileSize(f_), 300);
  char record[Size];
  SeekRecord(f_, 1);
  ReadRecord(f_, record);  // the window: records 1 to 89
  ASSERT_EQ(NumberIn(record), "1");
  ASSERT_EQ(truncate("USERS.DAT", 50 * Size), 0);
  for (int n = 2; n < 90; ++n) {
    ASSERT_EQ(ReadRecordAt(f_, n, record), 0) << n;
    ASSERT_EQ(NumberIn(record), std::to_string(n));
  }
  EXPECT_EQ(ReadRecordAt(f_, 90, record), 100);
  // Back inside the file as it is now.
  EXPECT_EQ(ReadRecordAt(f_, 49, record), 0);
  EXPECT_EQ(NumberIn(record), "49");
  CloseRecordFile(f_);
}

// The window never reads past the records counted; records appended later
// are read one by one, as the file holds them then, and reads in a row
// follow each other without a positioning between them.
TEST_F(RecordFileTest, TheWindowEndsAtTheCountedRecords) {
  WriteFile("USERS.DAT", NumberedRecords(10));
  AssignRecordFile(f_, "USERS.DAT");
  ResetRecordFile(f_, Size);
  ASSERT_EQ(RecordFileSize(f_), 10);
  WriteFile("USERS.DAT", NumberedRecords(12));
  char record[Size];
  SeekRecord(f_, 8);
  for (int n = 8; n < 12; ++n) {
    ReadRecord(f_, record);
    ASSERT_EQ(Runtime.FileResult.Code, 0) << n;
    EXPECT_EQ(NumberIn(record), std::to_string(n));
    EXPECT_LE(ReadAhead.Start + ReadAhead.Filled, 10 * Size);
  }
  ReadRecord(f_, record);
  EXPECT_EQ(Runtime.FileResult.Code, 100);
  TakeFileResult();
  CloseRecordFile(f_);
}

// A run of the records that the window holds is what reading them one by
// one would give without a call: it ends at the window's end, at the
// records counted and at the number wanted, and none is given outside the
// window, on a kept failure or for a file that no longer holds the window.
// Passing its last record leaves the file where reading them would.
TEST_F(RecordFileTest, ARunOfTheRecordsInTheWindow) {
  WriteFile("USERS.DAT", NumberedRecords(300));
  WriteFile("OTHER.DAT", NumberedRecords(100));
  AssignRecordFile(f_, "USERS.DAT");
  ResetRecordFile(f_, Size);
  ASSERT_EQ(RecordFileSize(f_), 300);
  char record[Size];
  ASSERT_EQ(ReadRecordAt(f_, 1, record), 0);  // the window: records 1 to 89

  struct Case {
    std::int64_t From, Wanted, Count;
  };
  for (Case c : {Case{1, 1000, 89}, Case{50, 1000, 40}, Case{50, 5, 5}, Case{89, 1000, 1},
                 Case{90, 1000, 0}, Case{0, 1000, 0}, Case{-1, 1000, 0}}) {
    SCOPED_TRACE(c.From);
    std::int64_t count = -1;
    const unsigned char* first = RecordsInWindow(f_, c.From, c.Wanted, count);
    EXPECT_EQ(count, c.Count);
    if (count == 0) continue;
    EXPECT_EQ(NumberIn(reinterpret_cast<const char*>(first)), std::to_string(c.From));
    EXPECT_EQ(NumberIn(reinterpret_cast<const char*>(first + (count - 1) * Size)),
              std::to_string(c.From + count - 1));
  }

  std::int64_t count;
  RecordsInWindow(f_, 10, 20, count);
  ASSERT_EQ(count, 20);
  PassWindowRecord(f_, 29 * std::int64_t(Size));
  ReadRecord(f_, record);
  ASSERT_EQ(Runtime.FileResult.Code, 0);
  EXPECT_EQ(NumberIn(record), "30");

  SetFileFailure(CodeFailure(100));
  EXPECT_EQ(RecordsInWindow(f_, 40, 10, count), nullptr);
  EXPECT_EQ(count, 0);
  TakeFileResult();

  RecordFile other;
  AssignRecordFile(other, "OTHER.DAT");
  ResetRecordFile(other, Size);
  ASSERT_EQ(RecordFileSize(other), 100);
  ASSERT_EQ(ReadRecordAt(other, 5, record), 0);  // the window is the other file's now
  RecordsInWindow(f_, 40, 10, count);
  EXPECT_EQ(count, 0);
  RecordsInWindow(other, 5, 1000, count);
  EXPECT_EQ(count, 89);
  CloseRecordFile(other);
  CloseRecordFile(f_);
}

// The window ends at the counted records for a run too.
TEST_F(RecordFileTest, ARunEndsAtTheCountedRecords) {
  WriteFile("USERS.DAT", NumberedRecords(10));
  AssignRecordFile(f_, "USERS.DAT");
  ResetRecordFile(f_, Size);
  ASSERT_EQ(RecordFileSize(f_), 10);
  char record[Size];
  ASSERT_EQ(ReadRecordAt(f_, 3, record), 0);
  std::int64_t count;
  RecordsInWindow(f_, 3, 1000, count);
  EXPECT_EQ(count, 7);
  CloseRecordFile(f_);
  RecordsInWindow(f_, 3, 1000, count);
  EXPECT_EQ(count, 0);
}

// The last file opened holds the window; another one still reads its own
// records right, one by one.
TEST_F(RecordFileTest, TwoFilesOpenAtOnce) {
  WriteFile("ONE.DAT", NumberedRecords(100));
  WriteFile("TWO.DAT", NumberedRecords(200).substr(100 * Size));
  RecordFile two;
  AssignRecordFile(f_, "ONE.DAT");
  ResetRecordFile(f_, Size);
  RecordFileSize(f_);
  AssignRecordFile(two, "TWO.DAT");
  char record[Size];
  for (int n : {1, 50, 99}) {
    SeekRecord(f_, n);
    ReadRecord(f_, record);
    EXPECT_EQ(NumberIn(record), std::to_string(n));
    ResetRecordFile(two, Size);
    RecordFileSize(two);
    SeekRecord(two, n);
    ReadRecord(two, record);
    EXPECT_EQ(NumberIn(record), std::to_string(100 + n));
    CloseRecordFile(two);
  }
  EXPECT_EQ(Runtime.FileResult.Code, 0);
  CloseRecordFile(f_);
}

// The window reads into a large text buffer while a file holds it, or into
// its own bytes when the pool has none free; the close gives the buffer back.
TEST_F(RecordFileTest, TheWindowBorrowsALargeTextBuffer) {
  WriteFile("ONE.DAT", NumberedRecords(200));
  for (int taken : {0, LargeTextBuffers}) {
    SCOPED_TRACE(std::to_string(taken) + " buffers taken before");
    ResetTextBuffers();
    TextBuffer held[LargeTextBuffers];
    for (int i = 0; i < taken; ++i) held[i] = TakeTextBuffer();
    AssignRecordFile(f_, "ONE.DAT");
    ResetRecordFile(f_, Size);
    ASSERT_EQ(RecordFileSize(f_), 200);
    EXPECT_EQ(ReadAhead.Lent.Slot != nullptr, taken == 0);
    char record[Size];
    for (int n : {1, 88, 89, 150, 199}) {
      EXPECT_EQ(ReadRecordAt(f_, n, record), 0);
      EXPECT_EQ(NumberIn(record), std::to_string(n));
    }
    TextBuffer during = TakeTextBuffer();  // a text file opened while the window is held
    EXPECT_EQ(during.Slot != nullptr, taken == 0);
    if (during.Slot) {
      EXPECT_NE(during.Slot->Bytes, WindowBytes());
    }
    ReleaseTextBuffer(during);
    CloseRecordFile(f_);
    for (TextBuffer& b : held) ReleaseTextBuffer(b);
    // Every buffer is free again.
    for (TextBuffer& b : held) EXPECT_NE((b = TakeTextBuffer()).Slot, nullptr);
    for (TextBuffer& b : held) ReleaseTextBuffer(b);
  }
  EXPECT_EQ(Runtime.FileResult.Code, 0);
}

TEST_F(RecordFileTest, TheOpenModeIsHonoured) {
  WriteFile("USERS.DAT", Records(2));
  SetRecordOpenMode(0x40);  // read only, deny none
  AssignRecordFile(f_, "USERS.DAT");
  ResetRecordFile(f_, Size);
  EXPECT_EQ(Runtime.FileResult.Code, 0);
  EXPECT_EQ(RecordFileSize(f_), 2);
  CloseRecordFile(f_);

  SetRecordOpenMode(0x43);  // no such access
  ResetRecordFile(f_, Size);
  EXPECT_EQ(Runtime.FileResult.Code, 12);
}

TEST_F(RecordFileTest, MisuseAndMissingFiles) {
  char record[Size];
  RecordFile never;
  ResetRecordFile(never, Size);
  EXPECT_EQ(Runtime.FileResult.Code, 102);

  TakeFileResult();
  AssignRecordFile(f_, "MISSING.DAT");
  ResetRecordFile(f_, Size);
  EXPECT_EQ(Runtime.FileResult.Code, 2);
  TakeFileResult();
  AssignRecordFile(f_, "NODIR\\USERS.DAT");
  ResetRecordFile(f_, Size);
  EXPECT_EQ(Runtime.FileResult.Code, 3);

  for (auto step : {+[](RecordFile& f, void* r) { ReadRecord(f, r); },
                    +[](RecordFile& f, void*) { SeekRecord(f, 1); },
                    +[](RecordFile& f, void*) { RecordFileSize(f); },
                    +[](RecordFile& f, void*) { CloseRecordFile(f); }}) {
    TakeFileResult();
    step(f_, record);
    EXPECT_EQ(Runtime.FileResult.Code, 103);
  }
}

}  // namespace
