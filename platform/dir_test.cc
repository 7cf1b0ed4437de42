// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "platform/dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/dos_error.h"
#include "testing/test_support.h"

namespace zk {
namespace {

TEST(WildcardTest, DosPatternsIgnoreCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.TIC", "file.tic", true},   {"*.TIC", "FILE.TIC", true},
      {"*.TIC", "FILE.TICK", false}, {"*.*", "README", true},
      {"*.MSG", "12.msg", true},     {"ZK??????.TIC", "ZK123456.TIC", true},
      {"ZK??????.TIC", "ZK12345.TIC", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(FindFilesTest, ListsOrdinaryMatchingFilesSorted) {
  test::TempDir dir;
  test::WriteFile(dir / "b.tic", "1");
  test::WriteFile(dir / "A.TIC", "22");
  test::WriteFile(dir / "c.zip", "");
  MakeDirectories(dir / "sub.tic");
  std::vector<DirEntry> found;
  ASSERT_EQ(FindFiles(dir.path(), "*.TIC", &found), kDosOk);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].name, "A.TIC");
  EXPECT_EQ(found[0].size, 2u);
  EXPECT_EQ(found[1].name, "b.tic");
  EXPECT_EQ(FindFiles(dir.path(), "*.MSG", &found), kDosNoMoreFiles);
  EXPECT_EQ(FindFiles(dir / "missing/", "*.*", &found), kDosPathNotFound);
}

// Every matching entry is listed with its kind as the directory gives it, links
// and special files included; the kind of a found name is told without following
// a link.
TEST(FindEntriesTest, ListsEveryKindAndTellsItWithoutFollowingLinks) {
  test::TempDir dir;
  test::WriteFile(dir / "A.TIC", "x");
  ASSERT_EQ(symlink((dir / "A.TIC").c_str(), (dir / "B.TIC").c_str()), 0);
  ASSERT_EQ(mkfifo((dir / "C.TIC").c_str(), 0644), 0);
  ASSERT_TRUE(MakeDirectories(dir / "D.TIC"));
  std::vector<DirEntry> found;
  ASSERT_EQ(FindEntries(dir.path(), "*.TIC", &found), kDosOk);
  ASSERT_EQ(found.size(), 4u);
  const FileKind kinds[] = {FileKind::kRegular, FileKind::kSymlink, FileKind::kFifo,
                            FileKind::kDirectory};
  for (size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].name, std::string(1, static_cast<char>('A' + i)) + ".TIC");
    EXPECT_EQ(found[i].kind, kinds[i]) << found[i].name;
    FileKind kind = FileKind::kMissing;
    EXPECT_EQ(ResolveName(dir.path(), found[i].name, &kind), dir / found[i].name);
    EXPECT_EQ(kind, kinds[i]) << found[i].name;
  }
  FileKind kind = FileKind::kRegular;
  EXPECT_EQ(ResolveName(dir.path(), "a.tic", &kind), dir / "A.TIC");
  EXPECT_EQ(kind, FileKind::kRegular);
  EXPECT_EQ(ResolveName(dir.path(), "E.TIC", &kind), dir / "E.TIC");
  EXPECT_EQ(kind, FileKind::kMissing);
}

TEST(ResolveNameTest, FindsTheFileInAnyLetterCase) {
  test::TempDir dir;
  test::WriteFile(dir / "hello.zip", "x");
  EXPECT_EQ(ResolveName(dir.path(), "HELLO.ZIP"), dir / "hello.zip");
  EXPECT_EQ(ResolveName(dir.path(), "hello.zip"), dir / "hello.zip");
  EXPECT_EQ(ResolveName(dir.path(), "OTHER.ZIP"), dir / "OTHER.ZIP");
  EXPECT_EQ(ResolvePath(dir / "Hello.Zip"), dir / "hello.zip");
}

TEST(ResolveNameTest, ADirectorySearchedAgainAndAgainFollowsEveryChange) {
  // From its second search on a directory's names are kept in memory: every
  // change made by anyone in between must still be seen.
  test::TempDir dir;
  const std::string d = dir.path();
  struct Step {
    const char* change;  // done with the plain file calls, as another program would
    const char* asked;
    const char* expected;
  };
  const Step steps[] = {
      {"create hello.zip", "HELLO.ZIP", "hello.zip"},
      {"", "HELLO.ZIP", "hello.zip"},  // the second search: kept from here on
      {"create World.TXT", "WORLD.TXT", "World.TXT"},
      {"rename World.TXT other.txt", "WORLD.TXT", "WORLD.TXT"},
      {"", "OTHER.TXT", "other.txt"},
      {"remove hello.zip", "HELLO.ZIP", "HELLO.ZIP"},
      {"create a.B", "A.B", "a.B"},
      {"create A.b", "a.b", "A.b"},  // two spellings: the first in byte order
      {"", "a.B", "a.B"},            // ... unless the name asked for is one of them
      {"remove A.b", "a.b", "a.B"},
      {"renew", "A.B", "A.B"},       // the directory removed and made again
      {"create x.y", "X.Y", "x.y"},
  };
  for (const Step& step : steps) {
    std::istringstream words(step.change);
    std::string verb, a, b;
    words >> verb >> a >> b;
    if (verb == "create") test::WriteFile(dir / a, "x");
    if (verb == "rename") {
      ASSERT_EQ(0, rename((dir / a).c_str(), (dir / b).c_str()));
    }
    if (verb == "remove") {
      ASSERT_EQ(0, unlink((dir / a).c_str()));
    }
    if (verb == "renew") {
      std::filesystem::remove_all(d);
      ASSERT_TRUE(MakeDirectories(d));
    }
    EXPECT_EQ(ResolveName(d, step.asked), dir / step.expected)
        << step.change << " / " << step.asked;
  }
}

TEST(IsPlainFileNameTest, RejectsPathsAndSpecialNames) {
  EXPECT_TRUE(IsPlainFileName("FILE.ZIP"));
  for (std::string bad : {std::string(""), std::string("."), std::string(".."),
                          std::string("../x"), std::string("a/b"), std::string("a\0b", 3),
                          std::string("A\\B.ZIP"), std::string("C:B.ZIP")})
    EXPECT_FALSE(IsPlainFileName(bad)) << bad;
}

}  // namespace
}  // namespace zk
