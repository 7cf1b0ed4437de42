#include "tosser/forward.h"

#include <gtest/gtest.h>

#include <regex>

#include "testing/test_support.h"
#include "tosser/forward_record.h"

namespace zk {
namespace {

TEST(MakeOutboundTicNameTest, DrawsAFreeNameAndGivesUpWhereEveryNameIsTaken) {
  test::TempDir dir;
  std::string name = MakeOutboundTicName(dir.path());
  EXPECT_TRUE(std::regex_match(name, std::regex("ZK[0-9]{6}\\.TIC"))) << name;
  // A directory text with a NUL inside names, to the system, the file before the
  // NUL for every name drawn: the search must end.
  test::WriteFile(dir / "out", "x");
  EXPECT_EQ(MakeOutboundTicName(dir / "out" + std::string(1, '\0') + "tic/"), "");
}

TEST(ForwardRecordTest, RemembersSendsOfTheSameTicOnly) {
  test::TempDir work;
  TicRecord tic;
  tic.TicName = "HELLO.TIC";
  tic.Area = "TESTAREA";
  tic.File = "HELLO.ZIP";
  tic.Crc = "0A1B2C3D";
  const FidoAddress two{2, 250, 2, 0}, three{2, 250, 3, 0};
  {
    ForwardRecord r = ForwardRecord::Load(work.path(), "/in/", tic);
    EXPECT_FALSE(r.complete());
    EXPECT_FALSE(r.Sent(two));
    ASSERT_TRUE(r.MarkSent(two));
  }
  ForwardRecord again = ForwardRecord::Load(work.path(), "/in/", tic);
  EXPECT_TRUE(again.Sent(two));
  EXPECT_FALSE(again.Sent(three));
  EXPECT_FALSE(again.complete());
  ASSERT_TRUE(again.MarkSent(three));
  ASSERT_TRUE(again.MarkComplete());
  EXPECT_TRUE(ForwardRecord::Load(work.path(), "/in/", tic).complete());

  // Another TIC under the same name (another file, or another directory) starts
  // afresh.
  TicRecord other = tic;
  other.Crc = "FFFFFFFF";
  EXPECT_FALSE(ForwardRecord::Load(work.path(), "/in/", other).Sent(two));
  EXPECT_FALSE(ForwardRecord::Load(work.path(), "/secure/", tic).Sent(two));

  // A line cut short by a full disk was never noted, and the next one stands on a
  // line of its own.
  std::string path = ForwardRecordPath(work.path(), "/in/", "HELLO.TIC");
  std::string text = test::ReadFileOrEmpty(path);
  text.resize(text.find("sent 2:250/3.0") + 9);
  test::WriteFile(path, text);
  ForwardRecord cut = ForwardRecord::Load(work.path(), "/in/", tic);
  EXPECT_TRUE(cut.Sent(two));
  EXPECT_FALSE(cut.Sent(three));
  ASSERT_TRUE(cut.MarkSent(three));
  EXPECT_TRUE(ForwardRecord::Load(work.path(), "/in/", tic).Sent(three));

  RemoveForwardRecord(work.path(), "/in/", "HELLO.TIC");
  EXPECT_FALSE(test::FileExistsAt(path));
  // Without a work directory nothing is kept, and nothing fails.
  ForwardRecord none = ForwardRecord::Load("", "/in/", tic);
  EXPECT_TRUE(none.MarkSent(two));
  EXPECT_FALSE(ForwardRecord::Load("", "/in/", tic).Sent(two));
}

}  // namespace
}  // namespace zk
