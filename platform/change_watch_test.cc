// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "platform/change_watch.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dir.h"
#include "testing/test_support.h"

namespace zk {
namespace {

// What another program does to the file, one step at a time.
void Append(const std::string& path, const std::string& text) {
  int fd = open(path.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);
}

void Replace(const std::string& path, const std::string& text) {
  test::WriteFile(path + ".new", text);
  ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
}

class FileWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir / "FILEAREA.DAT";
    test::WriteFile(path, "one");
  }
  test::TempDir dir;
  std::string path;
};

TEST_F(FileWatchTest, EachChangeByAnotherProgramIsSeenOnceByAPathWatch) {
  struct Step {
    const char* what;
    std::function<void(const std::string&)> act;
    bool content_changed;  // what a kContent watch answers next
    bool name_changed;     // what a kName watch answers next
  };
  const std::string moved = dir / "moved.dat";
  const Step steps[] = {
      {"nothing", [](const std::string&) {}, false, false},
      {"append", [](const std::string& p) { Append(p, "two"); }, true, false},
      {"rewrite in place", [](const std::string& p) { test::WriteFile(p, "xyz"); }, true,
       false},
      {"truncate", [](const std::string& p) { ASSERT_EQ(truncate(p.c_str(), 1), 0); }, true,
       false},
      {"mode", [](const std::string& p) { ASSERT_EQ(chmod(p.c_str(), 0600), 0); }, true, true},
      {"replaced by a rename", [](const std::string& p) { Replace(p, "new file"); }, true, true},
      {"the new file appended", [](const std::string& p) { Append(p, "!"); }, true, false},
      {"renamed away",
       [&moved](const std::string& p) { ASSERT_EQ(rename(p.c_str(), moved.c_str()), 0); },
       true, true},
      {"the moved file appended", [&moved](const std::string&) { Append(moved, "?"); }, true,
       true},  // nothing under the name: every answer is "yes"
      {"made again", [](const std::string& p) { test::WriteFile(p, "again"); }, true, true},
      {"nothing again", [](const std::string&) {}, false, false},
      {"removed", [](const std::string& p) { ASSERT_EQ(unlink(p.c_str()), 0); }, true, true},
      {"made once more", [](const std::string& p) { test::WriteFile(p, "more"); }, true, true},
      {"appended once more", [](const std::string& p) { Append(p, "+"); }, true, false},
  };
  FileWatch content, name;
  content.WatchPath(path, WatchFor::kContent);
  name.WatchPath(path, WatchFor::kName);
  if (!content.Following()) GTEST_SKIP() << "no change events on this filesystem";
  EXPECT_TRUE(content.Changed());  // the first answer
  EXPECT_TRUE(name.Changed());
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act(path);
    EXPECT_EQ(content.Changed(), s.content_changed);
    EXPECT_EQ(name.Changed(), s.name_changed);
  }
}

TEST_F(FileWatchTest, ADescriptorWatchFollowsTheOpenFileUnderAnyName) {
  int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  FileWatch watch;
  watch.WatchDescriptor(fd);
  if (!watch.Following()) {
    close(fd);
    GTEST_SKIP() << "no change events on this filesystem";
  }
  EXPECT_TRUE(watch.Changed());
  EXPECT_FALSE(watch.Changed());
  Append(path, "two");
  EXPECT_TRUE(watch.Changed());
  EXPECT_FALSE(watch.Changed());
  const std::string moved = dir / "moved.dat";
  ASSERT_EQ(rename(path.c_str(), moved.c_str()), 0);
  EXPECT_TRUE(watch.Changed());
  test::WriteFile(path, "another file under the old name");
  EXPECT_FALSE(watch.Changed());
  Append(moved, "three");
  EXPECT_TRUE(watch.Changed());
  ASSERT_EQ(unlink(moved.c_str()), 0);  // still open: the file lives on
  EXPECT_TRUE(watch.Changed());
  EXPECT_TRUE(watch.Following());
  close(fd);
}

TEST_F(FileWatchTest, TwoWatchesOfOneFileEachSeeTheChange) {
  FileWatch a, b;
  a.WatchPath(path, WatchFor::kContent);
  b.WatchPath(path, WatchFor::kContent);
  if (!a.Following()) GTEST_SKIP() << "no change events on this filesystem";
  a.Changed();
  b.Changed();
  Append(path, "two");
  EXPECT_TRUE(a.Changed());
  EXPECT_FALSE(a.Changed());
  EXPECT_TRUE(b.Changed());
  b.Stop();  // the other one goes on
  Append(path, "three");
  EXPECT_TRUE(a.Changed());
  EXPECT_TRUE(b.Changed());  // follows nothing now
}

TEST_F(FileWatchTest, InsideARoundTheEventsAreReadOnceAtItsFirstAnswer) {
  FileWatch a, b;
  a.WatchPath(path, WatchFor::kContent);
  b.WatchPath(path, WatchFor::kContent);
  if (!a.Following()) GTEST_SKIP() << "no change events on this filesystem";
  a.Changed();
  b.Changed();
  {
    ChangeRound round;
    Append(path, "before the round's first answer");
    EXPECT_TRUE(a.Changed());
    Append(path, "within the round");
    EXPECT_TRUE(b.Changed());   // the first read saw the first change
    EXPECT_FALSE(a.Changed());  // the second one is for the next round
  }
  EXPECT_TRUE(a.Changed());
  EXPECT_TRUE(b.Changed());
  EXPECT_FALSE(a.Changed());
}

TEST_F(FileWatchTest, WhatCannotBeFollowedAlwaysAnswersYes) {
  FileWatch none, missing, relative;
  missing.WatchPath(dir / "NOSUCH.DAT", WatchFor::kContent);
  relative.WatchPath("FILEAREA.DAT", WatchFor::kContent);
  for (FileWatch* w : {&none, &missing, &relative}) {
    EXPECT_FALSE(w->Following());
    EXPECT_TRUE(w->Changed());
    EXPECT_TRUE(w->Changed());
  }
  // A file that comes into being is followed from the answer after it.
  test::WriteFile(dir / "NOSUCH.DAT", "now");
  EXPECT_TRUE(missing.Changed());
  if (!missing.Following()) GTEST_SKIP() << "no change events on this filesystem";
  EXPECT_FALSE(missing.Changed());
}

// A process that the kernel refuses an inotify descriptor (here it has no free
// descriptor left; the per-user limit of instances acts the same): its watches
// answer "yes", and directory searches find what another program adds.
TEST_F(FileWatchTest, WithoutAnInotifyDescriptorFilesAreReadAfreshEveryTime) {
  test::WriteFile(dir / "Other.Zip", "x");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    struct rlimit few = {64, 64};
    if (setrlimit(RLIMIT_NOFILE, &few) != 0) _exit(2);
    std::vector<int> taken;
    for (int fd; (fd = open("/dev/null", O_RDONLY)) >= 0;) taken.push_back(fd);
    FileWatch watch;
    watch.WatchPath(path, WatchFor::kContent);
    // Searched twice: the second search would keep the directory's names.
    ResolveName(dir.path(), "OTHER.ZIP");
    ResolveName(dir.path(), "OTHER.ZIP");
    if (watch.Following()) _exit(3);  // the process had its descriptor already
    bool ok = watch.Changed() && watch.Changed();
    for (int fd : taken) close(fd);
    test::WriteFile(path, "changed");
    ok = ok && watch.Changed();
    ok = ok && ResolveName(dir.path(), "OTHER.ZIP") == dir / "Other.Zip";
    test::WriteFile(dir / "other.zip.NEW", "y");
    ok = ok && ResolveName(dir.path(), "OTHER.ZIP.new") == dir / "other.zip.NEW";
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "the test process watched files before";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace zk
