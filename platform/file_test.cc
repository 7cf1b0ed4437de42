#include "platform/file.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zk
