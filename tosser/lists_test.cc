#include "tosser/lists.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zk
