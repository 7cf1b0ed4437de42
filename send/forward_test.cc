// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "send/forward.h"

#include <gtest/gtest.h>

#include <regex>

#include "testing/test_support.h"
#include "send/forward_record.h"

namespace zk {
namespace {

// A TIC for the test's outbound directory, written as the forwarding writes it.
TicRewriteResult WriteTic(const std::string& path) {
  static const TicDownlink kTo{{2, 250, 1, 0}, "pw", {}, {2, 250, 2, 0}, {},
                               std::nullopt, std::nullopt};
  return RewriteTicText("Area A\r\nFile B.ZIP\r\n", path, kTo, 0);
}

TEST(WriteOutboundTicTest, DrawsAFreeNameLeavesTakenOnesAloneAndGivesUpInTime) {
  test::TempDir dir;
  std::string name;
  ASSERT_EQ(WriteOutboundTic(dir.path(), WriteTic, &name), TicRewriteResult::kOk);
  EXPECT_TRUE(std::regex_match(name, std::regex("ZK[0-9]{6}\\.TIC"))) << name;
  EXPECT_NE(test::ReadFileOrEmpty(dir / name).find("\r\nPw pw\r\n"), std::string::npos);

  // A name another writer holds is drawn again, and that file stays as it was.
  int tries = 0;
  std::string taken;
  auto first_taken = [&](const std::string& path) {
    if (++tries == 1) {
      test::WriteFile(path, "another writer's");
      taken = path;
    }
    return WriteTic(path);
  };
  ASSERT_EQ(WriteOutboundTic(dir.path(), first_taken, &name), TicRewriteResult::kOk);
  EXPECT_EQ(tries, 2);
  EXPECT_NE(dir / name, taken);
  EXPECT_EQ(test::ReadFileOrEmpty(taken), "another writer's");

  // A directory text with a NUL inside names, to the system, the file before the
  // NUL for every name drawn: the search must end.
  test::WriteFile(dir / "out", "x");
  EXPECT_EQ(WriteOutboundTic(dir / "out" + std::string(1, '\0') + "tic/", WriteTic, &name),
            TicRewriteResult::kOutputExists);
  EXPECT_EQ(test::ReadFileOrEmpty(dir / "out"), "x");
  // Any other failure ends the draws at once.
  tries = 0;
  auto refused = [&](const std::string&) {
    ++tries;
    return TicRewriteResult::kOutputNotCreated;
  };
  EXPECT_EQ(WriteOutboundTic(dir.path(), refused, &name),
            TicRewriteResult::kOutputNotCreated);
  EXPECT_EQ(tries, 1);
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
    EXPECT_FALSE(r.OnDisk());  // nothing to remove when the TIC is finished
    ASSERT_TRUE(r.MarkSent(two));
    EXPECT_TRUE(r.OnDisk());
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
  EXPECT_TRUE(ForwardRecord::Load(work.path(), "/in/", other).OnDisk());  // its file stands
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
  EXPECT_FALSE(none.OnDisk());
  EXPECT_FALSE(ForwardRecord::Load("", "/in/", tic).Sent(two));
}

// A send is noted before its messages exist: one begun and not finished (a kill)
// reads back as cut short, not as sent; one taken back leaves no trace, whether
// its line started the record or followed others.
TEST(ForwardRecordTest, ASendBegunIsCutShortUntilNotedAndWithdrawnWithoutATrace) {
  test::TempDir work;
  TicRecord tic;
  tic.TicName = "HELLO.TIC";
  tic.File = "HELLO.ZIP";
  const FidoAddress two{2, 250, 2, 0}, three{2, 250, 3, 0};
  const std::string path = ForwardRecordPath(work.path(), "/in/", "HELLO.TIC");
  {
    ForwardRecord r = ForwardRecord::Load(work.path(), "/in/", tic);
    ASSERT_TRUE(r.MarkSending(two));
    r.WithdrawSending();  // the first line: the record goes
  }
  EXPECT_FALSE(test::FileExistsAt(path));
  {
    ForwardRecord r = ForwardRecord::Load(work.path(), "/in/", tic);
    ASSERT_TRUE(r.MarkSending(two));
    ASSERT_TRUE(r.MarkSent(two));
    const std::string noted = test::ReadFileOrEmpty(path);
    ASSERT_TRUE(r.MarkSending(three));
    r.WithdrawSending();
    EXPECT_EQ(test::ReadFileOrEmpty(path), noted);
    ASSERT_TRUE(r.MarkSending(three));  // and killed here
  }
  ForwardRecord after = ForwardRecord::Load(work.path(), "/in/", tic);
  EXPECT_TRUE(after.Sent(two));
  EXPECT_FALSE(after.CutShort(two));
  EXPECT_FALSE(after.Sent(three));
  EXPECT_TRUE(after.CutShort(three));
  ASSERT_TRUE(after.MarkSent(three));
  EXPECT_TRUE(ForwardRecord::Load(work.path(), "/in/", tic).Sent(three));
  EXPECT_FALSE(ForwardRecord::Load(work.path(), "/in/", tic).CutShort(three));
  // A send withdrawn by the run after the one that found the record.
  const std::string kept = test::ReadFileOrEmpty(path);
  ForwardRecord next_run = ForwardRecord::Load(work.path(), "/in/", tic);
  ASSERT_TRUE(next_run.MarkSending({2, 250, 4, 0}));
  next_run.WithdrawSending();
  EXPECT_EQ(test::ReadFileOrEmpty(path), kept);
}

}  // namespace
}  // namespace zk
