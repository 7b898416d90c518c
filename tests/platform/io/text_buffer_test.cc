// The text buffers' pool and the settling: more files open than the pool
// has buffers, the layer's reset, and a file that outlived the reset.
#include "platform/io/text_buffer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/base/runtime.h"
#include "platform/io/io_reset.h"
#include "platform/io/text_file.h"
#include "platform/io/text_settling.h"
#include "tests/support/current_dir.h"
#include "tests/support/file_bytes.h"

namespace {

std::string Bytes(int count, char first) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += char(first + i % 26);
  return bytes;
}

// A file beyond the pool's buffers writes through its own 128 bytes; left
// open at the end, it holds what the pool's files settle to.
TEST(TextBuffers, AFileBeyondThePoolLeavesWhatThePoolsFilesLeave) {
  ScratchDir dir;
  constexpr int Files = LargeTextBuffers + 1;
  TextFile files[Files];
  for (int i = 0; i < Files; ++i) {
    AssignText(files[i], "OUT" + std::to_string(i) + ".TXT");
    RewriteText(files[i]);
    WriteText(files[i], Bytes(300, char('a' + i)));
  }
  ASSERT_EQ(Runtime.FileResult.Code, 0);
  SettleTextFiles();
  for (int i = 0; i < Files; ++i)
    EXPECT_EQ(ReadFile("OUT" + std::to_string(i) + ".TXT"), Bytes(256, char('a' + i))) << i;
}

// The reset puts the program back to its start: what a file left open
// before it owed is not written at the next end, and its buffer is free,
// with nothing of its settling left (a file rewritten whole through it
// still gets every byte).
TEST(TextBuffers, TheResetForgetsWhatAFileLeftOpenOwed) {
  ScratchDir dir;
  TextFile before;
  AssignText(before, "BEFORE.TXT");
  RewriteText(before);
  WriteText(before, Bytes(300, 'b'));
  ResetIo();
  SettleTextFiles();
  close(before.Handle);
  EXPECT_EQ(ReadFile("BEFORE.TXT"), "");
  TextFile files[LargeTextBuffers];
  for (int i = 0; i < LargeTextBuffers; ++i) {
    AssignText(files[i], "OUT" + std::to_string(i) + ".TXT");
    if (i == 0)
      RewriteTextWhole(files[i]);
    else
      RewriteText(files[i]);
    EXPECT_NE(files[i].Large.Slot, nullptr) << i;
  }
  WriteText(files[0], Bytes(300, 'w'));
  for (TextFile& f : files) CloseText(f);
  EXPECT_EQ(Runtime.FileResult.Code, 0);
  EXPECT_EQ(ReadFile("OUT0.TXT"), Bytes(300, 'w'));
}

// A file that held a buffer before the reset gives back nothing when it is
// bound again: the buffer is another file's now, and a third file must not
// be lent it too and mix its bytes in.
TEST(TextBuffers, AFileFromBeforeTheResetGivesBackNoOtherFilesBuffer) {
  ScratchDir dir;
  TextFile stale, owner, third;
  AssignText(stale, "STALE.TXT");
  RewriteText(stale);
  int staleHandle = stale.Handle;
  ResetIo();
  AssignText(owner, "OWNER.TXT");
  RewriteText(owner);
  AssignText(stale, "STALE.TXT");
  AssignText(third, "THIRD.TXT");
  RewriteText(third);
  std::string ownerBytes = Bytes(1000, 'o'), thirdBytes = Bytes(1000, 't');
  WriteText(owner, ownerBytes);
  WriteText(third, thirdBytes);
  CloseText(owner);
  CloseText(third);
  close(staleHandle);
  EXPECT_EQ(Runtime.FileResult.Code, 0);
  EXPECT_EQ(ReadFile("OWNER.TXT"), ownerBytes);
  EXPECT_EQ(ReadFile("THIRD.TXT"), thirdBytes);
}

}  // namespace
