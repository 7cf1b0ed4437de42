// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "platform/file.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_error.h"
#include "testing/test_support.h"

namespace zk {
namespace {

TEST(FileTest, SharingModesConflictOnlyWithAnExclusiveHolder) {
  test::TempDir dir;
  std::string path = dir / "SHARED.DAT";
  test::WriteFile(path, "abc");
  struct Case {
    ShareMode first, second;
    int expected;
  } cases[] = {
      {ShareMode::kDenyNone, ShareMode::kDenyNone, kDosOk},
      {ShareMode::kDenyNone, ShareMode::kReadOnly, kDosOk},
      {ShareMode::kDenyNone, ShareMode::kExclusive, kDosAccessDenied},
      {ShareMode::kExclusive, ShareMode::kDenyNone, kDosAccessDenied},
      {ShareMode::kExclusive, ShareMode::kExclusive, kDosAccessDenied},
  };
  for (const Case& c : cases) {
    File a, b;
    ASSERT_EQ(a.Open(path, c.first), kDosOk);
    EXPECT_EQ(b.Open(path, c.second), c.expected);
  }
}

TEST(FileTest, MissingFileAndDirectoryGiveDosCodes) {
  test::TempDir dir;
  File f;
  EXPECT_EQ(f.Open(dir / "NONE.DAT", ShareMode::kDenyNone), kDosFileNotFound);
  EXPECT_EQ(f.Open(dir.path(), ShareMode::kReadOnly), kDosAccessDenied);
  EXPECT_EQ(f.Create(dir / "no/such/dir/X", ShareMode::kDenyNone), kDosFileNotFound);
}

TEST(FileTest, ExclusiveCreateRefusesAnExistingFile) {
  test::TempDir dir;
  test::WriteFile(dir / "1.msg", "keep");
  File f;
  EXPECT_EQ(f.Create(dir / "1.msg", ShareMode::kDenyNone, true), kDosFileExists);
  EXPECT_EQ(test::ReadFileOrEmpty(dir / "1.msg"), "keep");
}

TEST(FileTest, ANewFileRefusesATakenNameAndHoldsNoSharingLock) {
  test::TempDir dir;
  test::WriteFile(dir / "TAKEN.TIC", "keep");
  File f;
  EXPECT_EQ(f.CreateNew(dir / "TAKEN.TIC"), kDosFileExists);
  EXPECT_EQ(test::ReadFileOrEmpty(dir / "TAKEN.TIC"), "keep");
  ASSERT_EQ(f.CreateNew(dir / "NEW.TIC"), kDosOk);
  File other;
  EXPECT_EQ(other.Open(dir / "NEW.TIC", ShareMode::kExclusive), kDosOk);
}

// A file without a name shows nowhere until it is named; a taken name stays as it
// was and the file can take another; closed unnamed, it leaves nothing.
TEST(FileTest, AnUnnamedFileAppearsWholeUnderTheFirstFreeName) {
  test::TempDir dir;
  File f;
  int err = f.CreateUnnamed(dir.path());
  if (err == kDosInvalidFunction) GTEST_SKIP() << "no unnamed files on this filesystem";
  ASSERT_EQ(err, kDosOk);
  ASSERT_EQ(f.Write("whole", 5), kDosOk);
  EXPECT_TRUE(test::ListDir(dir.path()).empty());
  test::WriteFile(dir / "2.msg", "another writer's");
  EXPECT_EQ(f.LinkUnnamed(dir / "2.msg"), kDosFileExists);
  EXPECT_EQ(test::ReadFileOrEmpty(dir / "2.msg"), "another writer's");
  ASSERT_EQ(f.LinkUnnamed(dir / "3.msg"), kDosOk);
  ASSERT_EQ(f.Close(), kDosOk);
  EXPECT_EQ(test::ReadFileOrEmpty(dir / "3.msg"), "whole");

  ASSERT_EQ(f.CreateUnnamed(dir.path()), kDosOk);
  ASSERT_EQ(f.Write("lost", 4), kDosOk);
  ASSERT_EQ(f.Close(), kDosOk);
  EXPECT_EQ(test::ListDir(dir.path()), (std::vector<std::string>{"2.msg", "3.msg"}));
  EXPECT_NE(f.CreateUnnamed(dir / "missing/"), kDosOk);
}

TEST(FileTest, PositionedReadAndWrite) {
  test::TempDir dir;
  File f;
  ASSERT_EQ(f.Create(dir / "R.DAT", ShareMode::kDenyNone), kDosOk);
  ASSERT_EQ(f.WriteAt(4, "xy", 2), kDosOk);
  EXPECT_EQ(f.Size(), 6);
  char buf[8] = {};
  size_t got = 0;
  ASSERT_EQ(f.ReadAt(3, buf, 8, &got), kDosOk);
  EXPECT_EQ(got, 3u);
  EXPECT_EQ(std::string(buf + 1, 2), "xy");
}

TEST(FileTest, RangeLocksExcludeOtherOpenFiles) {
  test::TempDir dir;
  test::WriteFile(dir / "L.DAT", "0123456789");
  File a, b;
  ASSERT_EQ(a.Open(dir / "L.DAT", ShareMode::kDenyNone), kDosOk);
  ASSERT_EQ(b.Open(dir / "L.DAT", ShareMode::kDenyNone), kDosOk);
  ASSERT_TRUE(a.LockRange(0, 1));
  EXPECT_FALSE(b.LockRange(0, 1));
  EXPECT_TRUE(b.LockRange(1, 1));  // another byte is free
  ASSERT_TRUE(a.UnlockRange(0, 1));
  EXPECT_TRUE(b.LockRange(0, 1));
}

// What another program left in a directory is opened once, and what was opened is
// what the caller is told: links are not followed, a FIFO does not block, anything
// but a regular file is closed again.
TEST(FileTest, AnInboundOpenTellsWhatItOpenedAndFollowsNoLink) {
  test::TempDir dir;
  test::WriteFile(dir / "PLAIN", "twelve bytes");
  ASSERT_EQ(symlink((dir / "PLAIN").c_str(), (dir / "LINK").c_str()), 0);
  ASSERT_EQ(mkfifo((dir / "FIFO").c_str(), 0644), 0);
  ASSERT_EQ(mkdir((dir / "DIR").c_str(), 0755), 0);
  struct Case {
    const char* name;
    FileKind kind;
    int error;
    bool open;
    uint64_t size;
  } cases[] = {
      {"PLAIN", FileKind::kRegular, kDosOk, true, 12},
      {"LINK", FileKind::kSymlink, kDosOk, false, 0},
      {"FIFO", FileKind::kFifo, kDosOk, false, 0},
      {"DIR", FileKind::kDirectory, kDosOk, false, 0},
      {"NONE", FileKind::kMissing, kDosFileNotFound, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    File f;
    FileKind kind = FileKind::kMissing;
    uint64_t size = 99;
    int64_t changed = 0;
    EXPECT_EQ(f.OpenNoFollow(dir / c.name, &kind, &size, &changed), c.error);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(f.IsOpen(), c.open);
    EXPECT_EQ(size, c.size);
    if (c.open) {
      EXPECT_GT(changed, 0);
      char buf[64];
      size_t got = 0;
      EXPECT_EQ(f.ReadOnce(0, buf, sizeof buf, &got), kDosOk);
      EXPECT_EQ(std::string(buf, got), "twelve bytes");
    }
  }
}

// The read lock is taken on the open file, and refused while another program
// holds the file exclusively (it is still writing it): the file stays open.
TEST(FileTest, TheReadShareOfAnOpenFileYieldsToAnExclusiveHolder) {
  test::TempDir dir;
  test::WriteFile(dir / "ARRIVING", "part");
  File f;
  FileKind kind;
  uint64_t size = 0;
  ASSERT_EQ(f.OpenNoFollow(dir / "ARRIVING", &kind, &size), kDosOk);
  {
    File writer;
    ASSERT_EQ(writer.Open(dir / "ARRIVING", ShareMode::kExclusive), kDosOk);
    EXPECT_EQ(f.TakeReadShare(), kDosAccessDenied);
    EXPECT_TRUE(f.IsOpen());
  }
  EXPECT_EQ(f.TakeReadShare(), kDosOk);
  File writer;
  EXPECT_EQ(writer.Open(dir / "ARRIVING", ShareMode::kExclusive), kDosAccessDenied);
}

}  // namespace
}  // namespace zk
