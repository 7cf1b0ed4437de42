// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "wildcat/filearea.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <functional>

#include <gtest/gtest.h>

#include "testing/test_support.h"

namespace zk {
namespace {

using test::TempDir;
using test::WriteFile;

std::string Record(const std::string& title, const std::string& path,
                   const std::string& db) {
  FileAreaRecord r;
  r.image.fill(0xEE);
  r.AreaTitle = title;
  r.AreaPath = path;
  r.FileDbName = db;
  uint8_t out[kFileAreaRecordSize];
  EncodeFileArea(r, out);
  return std::string(reinterpret_cast<char*>(out), kFileAreaRecordSize);
}

TEST(FileAreaRecordTest, LayoutByteForByte) {
  std::string img = Record("Utilities", "/bbs/files/1/", "UTILS");
  std::string want(kFileAreaRecordSize, '\xEE');
  want[0] = 9;
  want.replace(1, 9, "Utilities");
  want[31] = 13;
  want.replace(32, 13, "/bbs/files/1/");
  want[99] = 5;
  want.replace(100, 5, "UTILS");
  EXPECT_EQ(img, want);
}

TEST(ReadFileAreaTest, AreasCountFromOneAndEmptyDatabaseNameIsAllfiles) {
  TempDir dir;
  WriteFile(dir / "FILEAREA.DAT",
            Record("One", "/f/1/", "") + Record("Two", "/f/2/", "TWODB"));
  FileAreaRecord r;
  ASSERT_TRUE(ReadFileArea(dir.path(), 1, &r));
  EXPECT_EQ(r.AreaTitle, "One");
  EXPECT_EQ(r.FileDbName, "ALLFILES");
  ASSERT_TRUE(ReadFileArea(dir.path(), 2, &r));
  EXPECT_EQ(r.AreaPath, "/f/2/");
  EXPECT_EQ(r.FileDbName, "TWODB");
}

TEST(ReadFileAreaTest, MissingFileOrAreaLeavesTheRecordUnchanged) {
  TempDir dir;
  WriteFile(dir / "FILEAREA.DAT", Record("One", "/f/1/", ""));
  for (int area : {0, 2, 100}) {
    FileAreaRecord r;
    r.AreaTitle = "kept";
    EXPECT_FALSE(ReadFileArea(dir.path(), area, &r)) << area;
    EXPECT_EQ(r.AreaTitle, "kept");
  }
  FileAreaRecord r;
  r.AreaTitle = "kept";
  EXPECT_FALSE(ReadFileArea(dir / "none/", 1, &r));
  EXPECT_EQ(r.AreaTitle, "kept");
}

// The run's list answers from memory, but every change another program makes to
// FILEAREA.DAT is seen by the next answer, however soon it comes (the file's time
// stamps would not tell two changes within one tick apart).
TEST(FileAreaListTest, EveryChangeByAnotherProgramIsSeenByTheNextAnswer) {
  TempDir dir;
  const std::string path = dir / "FILEAREA.DAT";
  WriteFile(path, Record("One", "/f/1/", "") + Record("Two", "/f/2/", "TWO"));
  auto in_place = [&](const std::string& bytes) {
    FILE* f = fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    fclose(f);
  };
  struct Step {
    const char* what;
    std::function<void()> change;
    const char* area1;  // the title of area 1 afterwards; nullptr: no such area
    const char* area2;
  } steps[] = {
      {"nothing", [] {}, "One", "Two"},
      {"area 1 rewritten in place", [&] { in_place(Record("Uno", "/f/1/", "")); }, "Uno",
       "Two"},
      {"again within the same second", [&] { in_place(Record("Eins", "/f/1/", "")); },
       "Eins", "Two"},
      {"replaced by a rename",
       [&] {
         WriteFile(path + ".tmp", Record("New", "/n/1/", ""));
         ASSERT_EQ(rename((path + ".tmp").c_str(), path.c_str()), 0);
       },
       "New", nullptr},
      {"an area added", [&] { WriteFile(path, Record("New", "/n/1/", "") +
                                                  Record("Zwei", "/n/2/", "")); },
       "New", "Zwei"},
      {"removed", [&] { ASSERT_EQ(unlink(path.c_str()), 0); }, nullptr, nullptr},
      {"made again", [&] { WriteFile(path, Record("Back", "/b/1/", "")); }, "Back", nullptr},
  };
  FileAreaList list;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    for (int look = 0; look < 2; ++look) {  // read, then from memory
      for (auto [number, title] : {std::pair{1, s.area1}, std::pair{2, s.area2}}) {
        FileAreaRecord rec;
        rec.AreaTitle = "untouched";
        EXPECT_EQ(list.Read(dir.path(), number, &rec), title != nullptr) << number;
        EXPECT_EQ(rec.AreaTitle, title ? title : "untouched") << number;
      }
    }
  }
  // What is kept needs no open: a program that holds the file exclusively without
  // writing it (an editor) does not keep the answer from the run.
  FileWatch probe;
  probe.WatchPath(path, WatchFor::kContent);
  if (!probe.Following()) GTEST_SKIP() << "no change events on this filesystem";
  int fd = open(path.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  FileAreaRecord rec;
  EXPECT_FALSE(ReadFileArea(dir.path(), 1, &rec));  // an open is refused
  EXPECT_TRUE(list.Read(dir.path(), 1, &rec));
  EXPECT_EQ(rec.AreaTitle, "Back");
  close(fd);
}

}  // namespace
}  // namespace zk
