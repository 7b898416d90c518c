// Record files: whole records counted, positioned by number, read exactly.
#include "platform/io/record_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/base/runtime.h"
#include "tests/support/current_dir.h"
#include "tests/support/file_bytes.h"

namespace {

constexpr std::uint32_t Size = 733;

// n records, each filled with its own number, and a partial one of 100 bytes.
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

TEST_F(RecordFileTest, SizeInWholeRecordsAndAReadPastTheEnd) {
  mkdir("Data", 0755);
  WriteFile("Data/AllUsers.dat", Records(5));
  AssignRecordFile(f_, "DATA\\ALLUSERS.DAT");
  ResetRecordFile(f_, Size);
  ASSERT_EQ(Runtime.FileResult, 0);
  EXPECT_EQ(RecordFileSize(f_), 5);

  char record[Size];
  for (int n : {3, 1, 4}) {
    SeekRecord(f_, n);
    ReadRecord(f_, record);
    EXPECT_EQ(Runtime.FileResult, 0);
    EXPECT_EQ(std::string(record, Size), std::string(Size, static_cast<char>('A' + n)));
  }
  SeekRecord(f_, 5);  // only the 100 bytes of the partial record are there
  EXPECT_EQ(Runtime.FileResult, 0);
  ReadRecord(f_, record);
  EXPECT_EQ(Runtime.FileResult, 100);
  Runtime.FileResult = 0;
  SeekRecord(f_, 9);
  ReadRecord(f_, record);
  EXPECT_EQ(Runtime.FileResult, 100);
  Runtime.FileResult = 0;
  CloseRecordFile(f_);
  EXPECT_EQ(Runtime.FileResult, 0);
  EXPECT_FALSE(f_.Open);
}

TEST_F(RecordFileTest, SmallFilesHoldNoWholeRecord) {
  for (std::size_t bytes : {0u, 1u, 732u}) {
    WriteFile("SMALL.DAT", std::string(bytes, 'x'));
    AssignRecordFile(f_, "small.dat");
    ResetRecordFile(f_, Size);
    EXPECT_EQ(RecordFileSize(f_), 0) << bytes;
    char record[Size];
    SeekRecord(f_, 1);
    ReadRecord(f_, record);
    EXPECT_EQ(Runtime.FileResult, 100) << bytes;
    Runtime.FileResult = 0;
    CloseRecordFile(f_);
  }
}

TEST_F(RecordFileTest, TheOpenModeIsHonoured) {
  WriteFile("USERS.DAT", Records(2));
  RecordOpenMode = 0x40;  // read only, deny none
  AssignRecordFile(f_, "USERS.DAT");
  ResetRecordFile(f_, Size);
  EXPECT_EQ(Runtime.FileResult, 0);
  EXPECT_EQ(RecordFileSize(f_), 2);
  CloseRecordFile(f_);

  RecordOpenMode = 0x43;  // no such access
  ResetRecordFile(f_, Size);
  EXPECT_EQ(Runtime.FileResult, 12);
}

TEST_F(RecordFileTest, MisuseAndMissingFiles) {
  char record[Size];
  RecordFile never;
  ResetRecordFile(never, Size);
  EXPECT_EQ(Runtime.FileResult, 102);

  Runtime.FileResult = 0;
  AssignRecordFile(f_, "MISSING.DAT");
  ResetRecordFile(f_, Size);
  EXPECT_EQ(Runtime.FileResult, 2);
  Runtime.FileResult = 0;
  AssignRecordFile(f_, "NODIR\\USERS.DAT");
  ResetRecordFile(f_, Size);
  EXPECT_EQ(Runtime.FileResult, 3);

  for (auto step : {+[](RecordFile& f, void* r) { ReadRecord(f, r); },
                    +[](RecordFile& f, void*) { SeekRecord(f, 1); },
                    +[](RecordFile& f, void*) { RecordFileSize(f); },
                    +[](RecordFile& f, void*) { CloseRecordFile(f); }}) {
    Runtime.FileResult = 0;
    step(f_, record);
    EXPECT_EQ(Runtime.FileResult, 103);
  }
}

}  // namespace
