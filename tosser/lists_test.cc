// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "tosser/lists.h"

#include <stdio.h>
#include <unistd.h>

#include <functional>

#include <gtest/gtest.h>

#include "platform/file.h"
#include "platform/file_system.h"
#include "testing/faulty_file_system.h"
#include "testing/test_support.h"

namespace zk {
namespace {

TEST(RunLaterListTest, AppendsCrLfLines) {
  test::TempDir dir;
  ASSERT_EQ(AppendRunLaterLine(dir / "RUNLATER.LST", "/bbs/files/1/A.ZIP"), 0);
  ASSERT_EQ(AppendRunLaterLine(dir / "RUNLATER.LST", "/bbs/files/1/B.ZIP"), 0);
  EXPECT_EQ(test::ReadFileOrEmpty(dir / "RUNLATER.LST"),
            "/bbs/files/1/A.ZIP\r\n/bbs/files/1/B.ZIP\r\n");
}

// The list the run keeps open: whatever another program does to it between two
// lines, the next line lands in the file that has the list's name.
TEST(RunLaterListTest, AKeptListFollowsItsNameWhateverAnotherProgramDoes) {
  test::TempDir dir;
  const std::string path = dir / "RUNLATER.LST";
  struct Step {
    const char* what;
    std::function<void()> act;
    std::string list_after;  // the list under its name after the step's line
  } steps[] = {
      {"first line", [] {}, "A\r\n"},
      {"another line", [] {}, "A\r\nB\r\n"},
      {"renamed away",
       [&] { ASSERT_EQ(rename(path.c_str(), (dir / "TAKEN.1").c_str()), 0); }, "C\r\n"},
      {"removed", [&] { ASSERT_EQ(unlink(path.c_str()), 0); }, "D\r\n"},
      {"replaced",
       [&] {
         test::WriteFile(dir / "NEW", "theirs\r\n");
         ASSERT_EQ(rename((dir / "NEW").c_str(), path.c_str()), 0);
       },
       "theirs\r\nE\r\n"},
      {"emptied in place", [&] { test::WriteFile(path, ""); }, "F\r\n"},
      {"appended by another", [&] { ASSERT_EQ(AppendToFile(path, "other\r\n"), 0); },
       "F\r\nother\r\nG\r\n"},
  };
  RunLaterList list;
  char line = 'A';
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    bool opened = false;
    EXPECT_EQ(list.Append(path, std::string(1, line++), &opened), 0);
    EXPECT_TRUE(opened);
    EXPECT_EQ(test::ReadFileOrEmpty(path), s.list_after);
  }
  EXPECT_EQ(test::ReadFileOrEmpty(dir / "TAKEN.1"), "A\r\nB\r\n");
}

TEST(RunLaterListTest, AFailedLineIsReportedAndTheNextOneOpensTheListAgain) {
  test::TempDir dir;
  const std::string path = dir / "RUNLATER.LST";
  test::FaultyFileSystem fs;
  ScopedFileSystem use(&fs);
  RunLaterList list;
  ASSERT_EQ(list.Append(path, "A"), 0);
  fs.Plan(test::Fault(test::Fault::kWrite, 1));
  EXPECT_NE(list.Append(path, "B"), 0);
  fs.Plan(test::Fault());
  EXPECT_EQ(list.Append(path, "C"), 0);
  EXPECT_EQ(test::ReadFileOrEmpty(path), "A\r\nC\r\n");
  bool opened = true;
  EXPECT_NE(list.Append(dir / "no/such/dir/RUNLATER.LST", "D", &opened), 0);
  EXPECT_FALSE(opened);
}

TEST(AliasListTest, ASecondFileWithTheSameMagicReplacesTheLine) {
  test::TempDir dir;
  std::string list = dir / "ALIAS.LST";
  ASSERT_EQ(UpdateAliasList(list, "NODELIST", "/f/NODELIST.A01"), 0);
  ASSERT_EQ(UpdateAliasList(list, "OTHER", "/f/OTHER.ZIP"), 0);
  ASSERT_EQ(UpdateAliasList(list, "nodelist", "/f/NODELIST.A08"), 0);
  EXPECT_EQ(test::ReadFileOrEmpty(list),
            "nodelist     /f/NODELIST.A08\r\nOTHER        /f/OTHER.ZIP\r\n");
}

TEST(AliasListTest, ReadsListsWrittenWithOtherLineEnds) {
  test::TempDir dir;
  std::string list = dir / "ALIAS.LST";
  test::WriteFile(list, "A            /x/A\nB            /x/B\x1A");
  ASSERT_EQ(UpdateAliasList(list, "C", "/x/C"), 0);
  EXPECT_EQ(test::ReadFileOrEmpty(list),
            "A            /x/A\r\nB            /x/B\r\nC            /x/C\r\n");
}

// At every failing step the alias list is the old list or the new one, never half
// of one, and no temporary is left beside it; the run-later list loses no line.
TEST(AliasListTest, EveryFaultLeavesTheOldListWhole) {
  test::FaultyFileSystem fs;
  ScopedFileSystem use(&fs);
  const std::string old_list = "NODELIST     /f/NODELIST.A01\r\nOTHER        /f/OTHER.ZIP\r\n";
  auto setup = [&](const test::TempDir& dir) {
    test::WriteFile(dir / "ALIAS.LST", old_list);
    test::WriteFile(dir / "RUNLATER.LST", "/f/OLD.ZIP\r\n");
  };
  auto work = [&](const test::TempDir& dir) {
    int run_later = AppendRunLaterLine(dir / "RUNLATER.LST", "/f/NODELIST.A08");
    int alias = UpdateAliasList(dir / "ALIAS.LST", "NODELIST", "/f/NODELIST.A08");
    return std::pair(run_later, alias);
  };
  test::Counts steps;
  {
    test::TempDir dir;
    setup(dir);
    steps = test::CountSteps(fs, [&] { EXPECT_EQ(work(dir), std::pair(0, 0)); });
  }
  const std::string new_list = "NODELIST     /f/NODELIST.A08\r\nOTHER        /f/OTHER.ZIP\r\n";
  for (const test::Fault& fault : test::EveryFault(steps)) {
    SCOPED_TRACE(fault.Name());
    test::TempDir dir;
    setup(dir);
    fs.Plan(fault);
    auto [run_later, alias] = work(dir);
    EXPECT_TRUE(run_later != 0 || alias != 0);
    std::string list = test::ReadFileOrEmpty(dir / "ALIAS.LST");
    EXPECT_EQ(list, alias == 0 ? new_list : old_list);
    std::string lines = test::ReadFileOrEmpty(dir / "RUNLATER.LST");
    EXPECT_EQ(lines.rfind("/f/OLD.ZIP\r\n", 0), 0u) << lines;
    if (run_later == 0) {
      EXPECT_EQ(lines, "/f/OLD.ZIP\r\n/f/NODELIST.A08\r\n");
    }
    EXPECT_EQ(test::ListDir(dir.path()),
              (std::vector<std::string>{"ALIAS.LST", "RUNLATER.LST"}));
  }
}

}  // namespace
}  // namespace zk
