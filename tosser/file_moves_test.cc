#include "tosser/file_moves.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "testing/test_support.h"

namespace zk {
namespace {

time_t ModifiedTime(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
}

void MakeOld(const std::string& path) {
  struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

TEST(FileMovesTest, CopyKeepsTheSourceAndStampsNow) {
  test::TempDir dir;
  std::string data(300000, 'x');
  test::WriteFile(dir / "SRC.ZIP", data);
  MakeOld(dir / "SRC.ZIP");
  ASSERT_TRUE(CopyFile(dir / "SRC.ZIP", dir / "DST.ZIP"));
  EXPECT_EQ(test::ReadFileOrEmpty(dir / "DST.ZIP"), data);
  EXPECT_TRUE(test::FileExistsAt(dir / "SRC.ZIP"));
  EXPECT_GT(ModifiedTime(dir / "DST.ZIP"), time(nullptr) - 60);
  EXPECT_EQ(test::ListDir(dir.path()), (std::vector<std::string>{"DST.ZIP", "SRC.ZIP"}));
}

TEST(FileMovesTest, MoveReplacesTheDestinationAndStampsNow) {
  test::TempDir dir;
  test::WriteFile(dir / "A", "new");
  test::WriteFile(dir / "B", "old");
  MakeOld(dir / "A");
  ASSERT_TRUE(MoveFile(dir / "A", dir / "B"));
  EXPECT_FALSE(test::FileExistsAt(dir / "A"));
  EXPECT_EQ(test::ReadFileOrEmpty(dir / "B"), "new");
  EXPECT_GT(ModifiedTime(dir / "B"), time(nullptr) - 60);
}

TEST(FileMovesTest, FailuresLeaveEverythingInPlace) {
  test::TempDir dir;
  EXPECT_FALSE(CopyFile(dir / "MISSING", dir / "X"));
  EXPECT_FALSE(MoveFile(dir / "MISSING", dir / "X"));
  test::WriteFile(dir / "A", "a");
  EXPECT_FALSE(CopyFile(dir / "A", dir / "no/such/dir/A"));
  EXPECT_FALSE(MoveFile(dir / "A", dir / "no/such/dir/A"));
  EXPECT_EQ(test::ListDir(dir.path()), (std::vector<std::string>{"A"}));
}

}  // namespace
}  // namespace zk
