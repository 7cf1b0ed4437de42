// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "core/log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/file.h"
#include "testing/test_support.h"

namespace zk {
namespace {

using test::ReadFileOrEmpty;
using test::TempDir;
using test::WriteFile;

TEST(LogTimeStampTest, FormsOfTimeAndDate) {
  struct Case {
    LocalDateTime t;
    const char* text;
  } cases[] = {
      {{1995, 1, 3, 2, 8, 5, 9}, "08:05:09  on  Tues Jan 3 1995"},
      {{2024, 9, 3, 2, 9, 5, 3}, "09:05:03  on  Tues Spt 3 2024"},
      {{2023, 12, 31, 0, 23, 59, 59}, "23:59:59  on  Sun Dec 31 2023"},
      {{2024, 2, 29, 4, 0, 0, 0}, "00:00:00  on  Thur Feb 29 2024"},
      {{2024, 3, 1, 5, 12, 30, 0}, "12:30:00  on  Fri Mar 1 2024"},
      {{2024, 3, 2, 6, 1, 2, 3}, "01:02:03  on  Sat Mar 2 2024"},
      {{2024, 3, 4, 1, 1, 2, 3}, "01:02:03  on  Mon Mar 4 2024"},
      {{2024, 3, 6, 3, 1, 2, 3}, "01:02:03  on  Wed Mar 6 2024"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LogTimeStamp(c.t), c.text);
    // Read back, every field comes back.
    LocalDateTime back;
    ASSERT_TRUE(ReadLogTimeStamp(c.text, &back)) << c.text;
    EXPECT_EQ(LogTimeStamp(back), c.text);
    EXPECT_EQ(back.month, c.t.month);
    EXPECT_EQ(back.year, c.t.year);
  }
  LocalDateTime t;
  for (const char* bad : {"", "08:05:09 on Tues Jan 3 1995", "08:05:09  on  Tue Jan 3 1995",
                          "08:05:09  on  Tues Sep 3 1995", "24:05:09  on  Tues Jan 3 1995",
                          "08:05:09  on  Tues Jan 3", "08:05:09  on  Tues Jan 3 1995 x",
                          "8:05:09  on  Tues Jan 3 1995", "08:05:09  on  Tues Jan 32 1995"})
    EXPECT_FALSE(ReadLogTimeStamp(bad, &t)) << bad;
}

TEST(TwoDigitsTest, PadsSingleDigitsOnly) {
  EXPECT_EQ(TwoDigits(0), "00");
  EXPECT_EQ(TwoDigits(7), "07");
  EXPECT_EQ(TwoDigits(10), "10");
  EXPECT_EQ(TwoDigits(123), "123");
}

TEST(ErrorDescriptionTest, WholeTable) {
  const std::pair<int, const char*> cases[] = {
      {1, "Invalid function number"},
      {2, "File not found"},
      {3, "Path not found"},
      {4, "Too many open files"},
      {5, "File access denied"},
      {6, "Invalid file handle"},
      {7, ""},
      {8, ""},
      {11, ""},
      {12, "Invalid file access code"},
      {13, ""},
      {14, ""},
      {15, "Invalid drive number"},
      {16, "Cannot remove current directory"},
      {17, "Cannot rename across drives"},
      {18, "No more files"},
      {100, "Disk read error"},
      {101, "Disk write error"},
      {102, "File not assigned"},
      {103, "File not open"},
      {104, "File not open for input"},
      {105, "File not open for output"},
      {106, "Invalid numeric format"},
      {150, "Disk is write-protected"},
      {151, "Unknown unit"},
      {152, "Drive not ready"},
      {153, "Unknown command"},
      {154, "CRC error in data"},
      {155, "Bad drive request structure leng"},
      {156, "Disk seek error"},
      {157, "Unknown media type"},
      {158, "Sector not found"},
      {159, "Printer out of paper"},
      {160, "Device write fault"},
      {161, "Device read fault"},
      {162, "Hardware failure"},
      {0, "Unknown Error"},
      {19, "Unknown Error"},
      {99, "Unknown Error"},
      {107, "Unknown Error"},
      {149, "Unknown Error"},
      {163, "Unknown Error"},
      {200, "Unknown Error"},
      {-1, "Unknown Error"},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(ErrorDescription(code), text) << code;
  for (int code = 0; code < 300; ++code) EXPECT_LE(ErrorDescription(code).size(), 32u);
}

// The whole run block with a pinned clock is checked end to end with the real
// program; here the file handling and line forms, with times masked.
std::string MaskTimes(std::string text) {
  for (const char* label : {"Start Time: ", "End Time: ", "--- Error Time: "}) {
    size_t pos = 0;
    while ((pos = text.find(label, pos)) != std::string::npos) {
      pos += std::string_view(label).size();
      size_t end = text.find("\r\n", pos);
      text.replace(pos, end - pos, "T");
    }
  }
  return text;
}

TEST(ActivityLogTest, CreatesRunBlockAndEntries) {
  TempDir dir;
  std::string path = dir / "ZELKOR.LOG";
  ASSERT_TRUE(OpenLog(path, "1.0.g2", {"FILE", "-NoCrc"}));
  LogLine("* Deleting old TIC files");
  LogLine("");
  LogIoError(8, "/bbs/x.tic");
  LogIoError(200, "P");
  LogRunErrorDesc(5);
  CloseLog();
  std::string expected = std::string(75, '-') + "\r\n" +
                         "Start Time: T\r\n"
                         "Version   : 1.0.g2\r\n"
                         "Parameters: FILE -NoCrc\r\n"
                         "\r\n"
                         "   * Deleting old TIC files\r\n"
                         "   \r\n"
                         "   ! IOerror Code : 8\r\n"
                         "   ! Description  : \r\n"
                         "   ! Problem File : /bbs/x.tic\r\n"
                         "   ! IOerror Code : 200\r\n"
                         "   ! Description  : Unknown Error\r\n"
                         "   ! Problem File : P\r\n"
                         "   % Error Desc     : File access denied\r\n"
                         "\r\n"
                         "End Time: T\r\n";
  EXPECT_EQ(MaskTimes(ReadFileOrEmpty(path)), expected);
}

TEST(ActivityLogTest, ExistingLogIsExtendedAndNoParametersGiveBareLabel) {
  TempDir dir;
  std::string path = dir / "ZELKOR.LOG";
  WriteFile(path, "old contents\r\n");
  ASSERT_TRUE(OpenLog(path, "1.0.g2", {}));
  std::string text = ReadFileOrEmpty(path);
  EXPECT_EQ(text.rfind("old contents\r\n" + std::string(75, '-') + "\r\n", 0), 0u);
  EXPECT_NE(text.find("\r\nParameters:\r\n\r\n"), std::string::npos);
}

TEST(ActivityLogTest, FindsExistingLogInAnyLetterCase) {
  TempDir dir;
  WriteFile(dir / "zelkor.log", "x\r\n");
  ASSERT_TRUE(OpenLog(dir / "ZELKOR.LOG", "v", {}));
  EXPECT_FALSE(test::FileExistsAt(dir / "ZELKOR.LOG"));
  EXPECT_GT(ReadFileOrEmpty(dir / "zelkor.log").size(), 3u);
}

TEST(ActivityLogTest, OpenFailsWhereNoFileCanBeMade) {
  TempDir dir;
  EXPECT_FALSE(OpenLog(dir / "missing/ZELKOR.LOG", "v", {}));
  EXPECT_FALSE(test::FileExistsAt(dir / "missing"));
  ASSERT_EQ(mkdir((dir / "ISDIR").c_str(), 0755), 0);
  EXPECT_FALSE(OpenLog(dir / "ISDIR", "v", {}));
  EXPECT_FALSE(OpenLog("", "v", {}));
  EXPECT_FALSE(OpenLog(dir / std::string("ZEL\0KOR.LOG", 11), "v", {}));
  EXPECT_EQ(test::ListDir(dir.path()), std::vector<std::string>{"ISDIR"});
  // Entries after a failed open go nowhere and do not stop the program.
  LogLine("* nothing");
  CloseLog();
}

TEST(ActivityLogTest, LockedLogLosesOnlyItsEntries) {
  TempDir dir;
  std::string path = dir / "ZELKOR.LOG";
  WriteFile(path, "before\r\n");
  int fd = open(path.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);  // another program holds it exclusively
  EXPECT_TRUE(OpenLog(path, "v", {}));
  LogLine("* lost");
  LogIoError(2, "x");
  CloseLog();
  EXPECT_EQ(ReadFileOrEmpty(path), "before\r\n");
  close(fd);
  LogLine("* kept");
  EXPECT_EQ(ReadFileOrEmpty(path), "before\r\n   * kept\r\n");
}

TEST(ActivityLogTest, ABatchWritesItsEntriesTogetherAtItsEnd) {
  TempDir dir;
  std::string path = dir / "ZELKOR.LOG";
  WriteFile(path, "");
  ASSERT_TRUE(OpenLog(path, "v", {}));
  const std::string header = ReadFileOrEmpty(path);
  {
    LogBatch tic;
    LogLine("* Current Tic File: A.TIC");
    {
      LogBatch inner;  // nested: nothing is written at its end
      LogIoError(2, "x");
    }
    EXPECT_EQ(ReadFileOrEmpty(path), header);
    // Another program's line lands before the batch, never inside it.
    ASSERT_EQ(AppendToFile(path, "other program\r\n"), 0);
    LogLine("* done");
  }
  EXPECT_EQ(ReadFileOrEmpty(path), header +
                                       "other program\r\n"
                                       "   * Current Tic File: A.TIC\r\n"
                                       "   ! IOerror Code : 2\r\n"
                                       "   ! Description  : File not found\r\n"
                                       "   ! Problem File : x\r\n"
                                       "   * done\r\n");
  // A run that ends inside a batch keeps the batch's entries before its end.
  BeginLogBatch();
  LogLine("* exit inside a batch");
  CloseLog();
  EndLogBatch();
  const std::string text = MaskTimes(ReadFileOrEmpty(path));
  const std::string tail = "   * done\r\n   * exit inside a batch\r\n\r\nEnd Time: T\r\n";
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST(ActivityLogTest, KeptOpenLogSharesTheFileEntryByEntry) {
  TempDir dir;
  std::string path = dir / "ZELKOR.LOG";
  WriteFile(path, "");
  ASSERT_TRUE(OpenLog(path, "v", {}));
  LogLine("* one");
  // Another program appends between our entries: ours still land after its lines.
  ASSERT_EQ(AppendToFile(path, "other program\r\n"), 0);
  LogLine("* two");
  // An exclusive holder in the middle of the run keeps out only the entries
  // written while it holds the file.
  int fd = open(path.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  LogLine("* lost");
  close(fd);
  LogLine("* three");
  CloseLog();
  std::string text = ReadFileOrEmpty(path);
  EXPECT_NE(text.find("   * one\r\nother program\r\n   * two\r\n   * three\r\n\r\nEnd Time: "),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("lost"), std::string::npos);
}

// A log rotated by another program in the middle of a run (renamed and made anew,
// removed, replaced): the next entry lands in the file that has the log's name, and
// one whose name holds no file is dropped, as when every entry opened the log.
TEST(ActivityLogTest, ARotatedLogGetsTheNextEntriesUnderItsName) {
  TempDir dir;
  std::string path = dir / "ZELKOR.LOG";
  WriteFile(path, "");
  ASSERT_TRUE(OpenLog(path, "v", {}));
  LogLine("* one");
  ASSERT_EQ(rename(path.c_str(), (dir / "ZELKOR.1").c_str()), 0);
  WriteFile(path, "");
  LogLine("* two");
  ASSERT_EQ(rename(path.c_str(), (dir / "ZELKOR.2").c_str()), 0);
  LogLine("* lost");  // nothing under the name
  WriteFile(dir / "NEW", "theirs\r\n");
  ASSERT_EQ(rename((dir / "NEW").c_str(), path.c_str()), 0);
  LogLine("* three");
  CloseLog();
  EXPECT_NE(ReadFileOrEmpty(dir / "ZELKOR.1").find("   * one\r\n"), std::string::npos);
  EXPECT_EQ(ReadFileOrEmpty(dir / "ZELKOR.1").find("two"), std::string::npos);
  EXPECT_EQ(ReadFileOrEmpty(dir / "ZELKOR.2"), "   * two\r\n");
  const std::string text = MaskTimes(ReadFileOrEmpty(path));
  EXPECT_EQ(text, "theirs\r\n   * three\r\n\r\nEnd Time: T\r\n");
}

TEST(ErrorLogTest, CreatesThenAppendsEntries) {
  TempDir dir;
  std::string path = dir / "ERROR.LOG";
  WriteErrorLog(path, "/bbs/zelkor", "Wrong ZKCONFIG.DAT version!");
  WriteErrorLog(path, "/bbs/zelkor", "Unable to open LOG file!");
  EXPECT_EQ(MaskTimes(ReadFileOrEmpty(path)),
            "--- Error Time: T\r\n"
            "       Program: /bbs/zelkor\r\n"
            "    Error Desc: Wrong ZKCONFIG.DAT version!\r\n"
            "--- Error Time: T\r\n"
            "       Program: /bbs/zelkor\r\n"
            "    Error Desc: Unable to open LOG file!\r\n");
}

TEST(ErrorLogTest, LockedErrorLogIsNeitherTruncatedNorWritten) {
  TempDir dir;
  std::string path = dir / "ERROR.LOG";
  WriteFile(path, "earlier entry\r\n");
  int fd = open(path.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  WriteErrorLog(path, "p", "m");
  close(fd);
  EXPECT_EQ(ReadFileOrEmpty(path), "earlier entry\r\n");
  WriteErrorLog(dir / "nodir/ERROR.LOG", "p", "m");  // dropped silently
}

}  // namespace
}  // namespace zk
