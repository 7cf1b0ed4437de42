// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/dos_error.h"
#include "testing/faulty_file_system.h"
#include "testing/test_support.h"

namespace zk {
namespace {

using test::Fault;
using test::FaultyFileSystem;

// Names that are neither the real files nor gone: a temporary left behind.
std::vector<std::string> Leftovers(const std::string& dir) {
  std::vector<std::string> left;
  for (const std::string& name : test::ListDir(dir))
    if (name.rfind(".zk-", 0) == 0) left.push_back(name);
  return left;
}

TEST(FileSystemTest, ReplaceFileWholeAtEveryFaultKeepsTheOldOrTheNewFile) {
  FaultyFileSystem fs;
  ScopedFileSystem use(&fs);
  const std::string old_text = "old contents\r\n", new_text(5000, 'n');
  auto work = [&](const std::string& path) { return ReplaceFileWhole(path, new_text); };
  test::Counts steps;
  {
    test::TempDir dir;
    steps = test::CountSteps(fs, [&] { ASSERT_EQ(work(dir / "LIST.TXT"), kDosOk); });
  }
  EXPECT_EQ(steps.renames, 1);
  for (const Fault& fault : test::EveryFault(steps)) {
    SCOPED_TRACE(fault.Name());
    test::TempDir dir;
    test::WriteFile(dir / "LIST.TXT", old_text);
    fs.Plan(fault);
    int err = work(dir / "LIST.TXT");
    EXPECT_TRUE(fs.struck());
    EXPECT_NE(err, kDosOk);
    EXPECT_EQ(test::ReadFileOrEmpty(dir / "LIST.TXT"), old_text);
    EXPECT_EQ(Leftovers(dir.path()), std::vector<std::string>{});
  }
}

// A move between filesystems is a copy and a delete: at every fault the file is
// whole in one place at least, and no half copy carries the real name.
TEST(FileSystemTest, MoveAcrossFilesystemsAtEveryFaultLosesNothing) {
  FaultyFileSystem fs;
  fs.SeparateDirectories(true);
  ScopedFileSystem use(&fs);
  const std::string data(70000, 'd');
  struct Dirs {
    test::TempDir from, to;
  };
  auto setup = [&](Dirs& d) { test::WriteFile(d.from / "FILE.ZIP", data); };
  auto work = [&](Dirs& d) { return MoveFileTo(d.from / "FILE.ZIP", d.to / "FILE.ZIP"); };
  test::Counts steps;
  {
    Dirs d;
    setup(d);
    steps = test::CountSteps(fs, [&] { ASSERT_TRUE(work(d).ok()); });
    EXPECT_FALSE(test::FileExistsAt(d.from / "FILE.ZIP"));
    EXPECT_EQ(test::ReadFileOrEmpty(d.to / "FILE.ZIP"), data);
  }
  EXPECT_GE(steps.syncs, 1);  // the copy is on the disk before the source goes
  for (const Fault& fault : test::EveryFault(steps)) {
    SCOPED_TRACE(fault.Name());
    Dirs d;
    setup(d);
    fs.Plan(fault);
    FileStep step = work(d);
    EXPECT_FALSE(step.ok());
    bool at_source = test::FileExistsAt(d.from / "FILE.ZIP");
    bool at_target = test::FileExistsAt(d.to / "FILE.ZIP");
    EXPECT_TRUE(at_source || at_target);
    if (at_source) {
      EXPECT_EQ(test::ReadFileOrEmpty(d.from / "FILE.ZIP"), data);
    }
    if (at_target) {
      EXPECT_EQ(test::ReadFileOrEmpty(d.to / "FILE.ZIP"), data);
    }
    // Only the source's delete can fail after the copy took its name.
    EXPECT_EQ(step.path, at_target ? d.from / "FILE.ZIP" : d.to / "FILE.ZIP");
    EXPECT_EQ(Leftovers(d.to.path()), std::vector<std::string>{});
  }
}

TEST(FileSystemTest, LinkOrCopyKeepsTheSourceAndReplacesTheDestination) {
  for (bool separate : {false, true}) {
    SCOPED_TRACE(separate ? "copy" : "link");
    FaultyFileSystem fs;
    fs.SeparateDirectories(separate);
    ScopedFileSystem use(&fs);
    test::TempDir from, to;
    test::WriteFile(from / "A.ZIP", "new data");
    test::WriteFile(to / "A.ZIP", "old data");
    // No destination yet: the link itself puts the file in place.
    fs.Plan({});
    ASSERT_TRUE(LinkOrCopy(from / "A.ZIP", to / "B.ZIP").ok());
    EXPECT_EQ(fs.counts().links, 1);
    EXPECT_EQ(fs.counts().renames, separate ? 1 : 0);  // a copy is renamed into place
    EXPECT_EQ(test::ReadFileOrEmpty(to / "B.ZIP"), "new data");
    std::filesystem::remove(to / "B.ZIP");

    // An existing one is replaced in one step: the direct link is refused, the
    // temporary's is renamed over it.
    fs.Plan({});
    ASSERT_TRUE(LinkOrCopy(from / "A.ZIP", to / "A.ZIP").ok());
    EXPECT_EQ(fs.counts().links, separate ? 1 : 2);
    EXPECT_EQ(test::ReadFileOrEmpty(from / "A.ZIP"), "new data");
    EXPECT_EQ(test::ReadFileOrEmpty(to / "A.ZIP"), "new data");
    struct stat st;
    ASSERT_EQ(stat((to / "A.ZIP").c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, separate ? 1u : 2u);
    EXPECT_EQ(Leftovers(to.path()), std::vector<std::string>{});

    // A destination that is a link to the source already stays the one file.
    if (!separate) {
      ASSERT_TRUE(LinkOrCopy(from / "A.ZIP", to / "A.ZIP").ok());
      EXPECT_EQ(test::ReadFileOrEmpty(to / "A.ZIP"), "new data");
      EXPECT_EQ(Leftovers(to.path()), std::vector<std::string>{});
    }

    // A failed rename of the link leaves the old destination.
    test::WriteFile(to / "A.ZIP", "old data");
    fs.Plan({Fault::kRename, 1});
    FileStep step = LinkOrCopy(from / "A.ZIP", to / "A.ZIP");
    EXPECT_FALSE(step.ok());
    EXPECT_EQ(step.path, to / "A.ZIP");
    EXPECT_EQ(test::ReadFileOrEmpty(to / "A.ZIP"), "old data");
    EXPECT_EQ(Leftovers(to.path()), std::vector<std::string>{});
  }
}

// The real rename that never replaces: a free name takes the file in one step; a
// taken one leaves both files as they were and says so; a missing source and a
// missing directory are reported with the end that failed.
TEST(FileSystemTest, AMoveThatNeverReplacesLeavesATakenNameAlone) {
  test::TempDir dir;
  test::WriteFile(dir / "A.ZIP", "the file");
  FileStep step = MoveNoReplace(dir / "A.ZIP", dir / "B.ZIP");
  ASSERT_TRUE(step.ok() || step.error == kDosInvalidFunction) << step.error;
  if (!step.ok()) GTEST_SKIP() << "this filesystem cannot rename without replacing";
  EXPECT_FALSE(test::FileExistsAt(dir / "A.ZIP"));
  EXPECT_EQ(test::ReadFileOrEmpty(dir / "B.ZIP"), "the file");

  test::WriteFile(dir / "C.ZIP", "another file");
  step = MoveNoReplace(dir / "C.ZIP", dir / "B.ZIP");
  EXPECT_EQ(step.error, kDosFileExists);
  EXPECT_EQ(test::ReadFileOrEmpty(dir / "B.ZIP"), "the file");
  EXPECT_EQ(test::ReadFileOrEmpty(dir / "C.ZIP"), "another file");

  step = MoveNoReplace(dir / "NONE.ZIP", dir / "D.ZIP");
  EXPECT_EQ(step.error, kDosFileNotFound);
  EXPECT_EQ(step.path, dir / "NONE.ZIP");
  step = MoveNoReplace(dir / "C.ZIP", dir / "no/D.ZIP");
  EXPECT_EQ(step.error, kDosFileNotFound);
  EXPECT_EQ(step.path, dir / "no/D.ZIP");
}

// A missing source is reported with its path, a destination that cannot be
// written (its directory is missing) with the destination's.
TEST(FileSystemTest, AFailedStepNamesTheEndThatFailed) {
  test::TempDir dir;
  test::WriteFile(dir / "A.ZIP", "data");
  const std::string nowhere = dir / "GONE/A.ZIP";
  using Step = FileStep (*)(const std::string&, const std::string&);
  struct Case {
    const char* name;
    Step step;
  } cases[] = {
      {"copy",
       [](const std::string& s, const std::string& d) {
         return CopyThroughTemporary(s, d, false);
       }},
      {"move", MoveFileTo},
      {"link or copy", LinkOrCopy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileStep missing_source = c.step(dir / "NONE", dir / "B.ZIP");
    EXPECT_FALSE(missing_source.ok());
    EXPECT_EQ(missing_source.path, dir / "NONE");
    FileStep missing_directory = c.step(dir / "A.ZIP", nowhere);
    EXPECT_FALSE(missing_directory.ok());
    EXPECT_EQ(missing_directory.path, nowhere);
    EXPECT_EQ(test::ReadFileOrEmpty(dir / "A.ZIP"), "data");
  }
}

TEST(FileSystemTest, MissingSourceIsReportedWithTheSourcePath) {
  test::TempDir dir;
  FileStep copy = CopyThroughTemporary(dir / "NONE", dir / "COPY", false);
  EXPECT_EQ(copy.error, kDosFileNotFound);
  EXPECT_EQ(copy.path, dir / "NONE");
  FileStep move = MoveFileTo(dir / "NONE", dir / "MOVED");
  EXPECT_EQ(move.error, kDosFileNotFound);
  EXPECT_EQ(move.path, dir / "NONE");
  EXPECT_EQ(test::ListDir(dir.path()), std::vector<std::string>{});
}

TEST(FileSystemTest, DiskFullMidWriteFailsTheWriteWithError101) {
  FaultyFileSystem fs;
  ScopedFileSystem use(&fs);
  test::TempDir dir;
  File f;
  ASSERT_EQ(f.Create(dir / "X", ShareMode::kDenyNone), kDosOk);
  fs.Plan({Fault::kDiskFull, 3});
  EXPECT_EQ(f.Write("abcdef", 6), kDosWriteError);
  EXPECT_EQ(f.Write("g", 1), kDosWriteError);
  f.Close();
  EXPECT_EQ(test::ReadFileOrEmpty(dir / "X"), "abc");
}

TEST(FileLockTest, SharedRangesOverlapAndExclusiveOnesDoNot) {
  test::TempDir dir;
  test::WriteFile(dir / "LOCK.DAT", "x");
  struct Case {
    LockKind first, second;
    bool second_gets_it;
  } cases[] = {
      {LockKind::kShared, LockKind::kShared, true},
      {LockKind::kShared, LockKind::kExclusive, false},
      {LockKind::kExclusive, LockKind::kShared, false},
      {LockKind::kExclusive, LockKind::kExclusive, false},
  };
  for (const Case& c : cases) {
    File a, b;
    ASSERT_EQ(a.Open(dir / "LOCK.DAT", ShareMode::kDenyNone), kDosOk);
    ASSERT_EQ(b.Open(dir / "LOCK.DAT", ShareMode::kDenyNone), kDosOk);
    ASSERT_TRUE(a.LockRange(10, 5, c.first));
    EXPECT_EQ(b.LockRange(12, 1, c.second), c.second_gets_it);
    EXPECT_TRUE(b.LockRange(15, 1, c.second));  // next to it, not in it
    ASSERT_TRUE(a.UnlockRange(10, 5));
    EXPECT_TRUE(b.LockRange(12, 1, LockKind::kExclusive));
  }
}

}  // namespace
}  // namespace zk
