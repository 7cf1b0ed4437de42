// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "send/bso_outbound.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "db/nodedb.h"
#include "platform/dir.h"
#include "testing/test_support.h"

namespace zk {
namespace {

TEST(BsoNamesTest, ZonesPointsAndFlavoursInHexadecimal) {
  const std::string out = "/spool/outbound/";
  struct Case {
    FidoAddress node;
    uint16_t flags;
    const char* flow;
  } cases[] = {
      {{2, 250, 2, 0}, 0, "/spool/outbound/00fa0002.flo"},
      {{2, 65535, 4096, 0}, kNodeCrash | kNodeHold, "/spool/outbound/ffff1000.clo"},
      {{2, 250, 2, 0}, kNodeHold | kNodeDirect, "/spool/outbound/00fa0002.hlo"},
      {{2, 250, 2, 0}, kNodeDirect | kNodeSendTic, "/spool/outbound/00fa0002.dlo"},
      {{2, 250, 2, 7}, 0, "/spool/outbound/00fa0002.pnt/00000007.flo"},
      {{3, 10, 171, 0}, 0, "/spool/outbound.003/000a00ab.flo"},
      {{4095, 1, 1, 300}, kNodeCrash,
       "/spool/outbound.fff/00010001.pnt/0000012c.clo"},
      {{0, 250, 5, 0}, 0, "/spool/outbound/00fa0005.flo"},  // no zone: ours
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FlowFilePath(out, 2, c.node, c.flags), c.flow) << AddressText(c.node);
  }
  EXPECT_EQ(BusyFlagPath("/spool/outbound/00fa0002.pnt/00000007.flo"),
            "/spool/outbound/00fa0002.pnt/00000007.bsy");
}

TEST(BsoNamesTest, FlowLinesNameWhatIsStillToBeSent) {
  std::vector<std::string> odd;
  std::vector<std::string> paths =
      FlowFilePaths("^/o/ZK000001.TIC\n/q/A.ZIP\r\n~/q/SENT.ZIP\n#/q/T.ZIP\n\n"
                    "-/q/D.ZIP\nrelative.zip\n@/q/E.ZIP  \n/q/half",
                    &odd);
  EXPECT_EQ(paths, (std::vector<std::string>{"/o/ZK000001.TIC", "/q/A.ZIP", "/q/T.ZIP",
                                             "/q/D.ZIP", "/q/E.ZIP", "/q/half"}));
  EXPECT_EQ(odd, std::vector<std::string>{"relative.zip"});
}

TEST(BusyFlagTest, BusyStaleAndReleased) {
  test::TempDir dir;
  const std::string path = dir / "00fa0002.bsy";
  {
    BusyFlag ours(path);
    ASSERT_EQ(ours.Take(1, 0), BusyFlag::Claim::kClaimed);
    EXPECT_TRUE(test::FileExistsAt(path));
    BusyFlag other(path);
    EXPECT_EQ(other.Take(3, 1), BusyFlag::Claim::kBusy);
  }
  // Released when its holder ends.
  EXPECT_FALSE(test::FileExistsAt(path));
  // A flag another program left, however old, is not ours to remove.
  test::WriteFile(path, "4711\n");
  struct utimbuf old_times = {std::time(nullptr) - 3 * 3600, std::time(nullptr) - 3 * 3600};
  ASSERT_EQ(utime(path.c_str(), &old_times), 0);
  {
    BusyFlag stale(path);
    EXPECT_EQ(stale.Take(2, 1), BusyFlag::Claim::kBusy);
    EXPECT_GE(stale.AgeMinutes(), 179);
  }
  EXPECT_EQ(test::ReadFileOrEmpty(path), "4711\n");
  // Ours, left by a run that was killed while it held the node, is cleared.
  pid_t ended = fork();
  if (ended == 0) _exit(0);
  ASSERT_GT(ended, 0);
  waitpid(ended, nullptr, 0);
  test::WriteFile(path, std::to_string(ended) + "\nZelkor\n");
  {
    BusyFlag again(path);
    EXPECT_EQ(again.Take(1, 0), BusyFlag::Claim::kClaimed);
    EXPECT_EQ(test::ReadFileOrEmpty(path), std::to_string(getpid()) + "\nZelkor\n");
  }
  // Ours while the run still lives, or another program's naming an ended process,
  // is busy.
  for (const std::string& text : {std::to_string(getpid()) + "\nZelkor\n",
                                  std::to_string(ended) + "\n"}) {
    test::WriteFile(path, text);
    BusyFlag held(path);
    EXPECT_EQ(held.Take(1, 0), BusyFlag::Claim::kBusy) << text;
  }
  test::DeleteFileAt(path);
  // A directory that cannot hold the flag is a failure, not a busy node.
  BusyFlag nowhere(dir / "missing/00fa0002.bsy");
  EXPECT_EQ(nowhere.Take(3, 1), BusyFlag::Claim::kFailed);
}

class BsoOutboundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config_.Address[0] = {2, 250, 1, 0};
    config_.OutboundDir = root_ / "outbound/";
    config_.OutboundTicDir = root_ / "outtic/";
    config_.QueueDir = root_ / "queue/";
    for (const std::string& d : {config_.OutboundDir, config_.OutboundTicDir, config_.QueueDir})
      MakeDirectories(d);
    node_.NodeAddress = {2, 250, 2, 0};
  }
  std::string Flow(const char* name = "00fa0002.flo") {
    return test::ReadFileOrEmpty(config_.OutboundDir + name);
  }
  test::TempDir root_;
  ConfigRecord config_;
  NodeRecord node_;
};

TEST_F(BsoOutboundTest, AppendsWholeLinesAndAnswersWhatIsStillWanted) {
  BsoOutbound out(config_);
  const std::string tic = config_.OutboundTicDir + "ZK000001.TIC";
  const std::string file = config_.QueueDir + "A.ZIP";
  SendReceipt receipt;
  ASSERT_TRUE(out.Send(node_, {tic, file}, &receipt));
  EXPECT_EQ(Flow(), "^" + tic + "\n" + file + "\n");
  EXPECT_FALSE(test::FileExistsAt(config_.OutboundDir + "00fa0002.bsy"));
  // A point in another zone gets its own directories.
  NodeRecord point = node_;
  point.NodeAddress = {3, 10, 1, 4};
  point.NodeFlags = kNodeHold;
  ASSERT_TRUE(out.Send(point, {file}, &receipt));
  EXPECT_EQ(test::ReadFileOrEmpty(root_ / "outbound.003/000a0001.pnt/00000004.hlo"),
            file + "\n");

  WantedAnswer answer = out.StillWanted(config_.QueueDir, {"A.ZIP", "B.ZIP"});
  ASSERT_TRUE(answer.known);
  EXPECT_EQ(answer.wanted, (std::vector<bool>{true, false}));
  // The mailer sends and marks the lines of one node; the other still names it.
  test::WriteFile(config_.OutboundDir + "00fa0002.flo", "~" + file + "\n");
  EXPECT_TRUE(out.StillWanted(config_.QueueDir, {"A.ZIP"}).wanted[0]);
  test::DeleteFileAt(root_ / "outbound.003/000a0001.pnt/00000004.hlo");
  EXPECT_FALSE(out.StillWanted(config_.QueueDir, {"A.ZIP"}).wanted[0]);
  EXPECT_FALSE(out.StillWanted(config_.OutboundTicDir, {"ZK000001.TIC"}).wanted[0]);
}

TEST_F(BsoOutboundTest, ABusyNodeIsLeftAndItsFlowFileUntouched) {
  test::WriteFile(config_.OutboundDir + "00fa0002.bsy", "1\n");
  test::WriteFile(config_.OutboundDir + "00fa0002.flo", "/q/OLD.ZIP\n");
  BsoOutbound out(config_);
  SendReceipt receipt;
  EXPECT_FALSE(out.Send(node_, {config_.QueueDir + "A.ZIP"}, &receipt));
  EXPECT_EQ(Flow(), "/q/OLD.ZIP\n");
  EXPECT_TRUE(test::FileExistsAt(config_.OutboundDir + "00fa0002.bsy"));
  // Nothing may be taken as unwanted while a flow file cannot be read.
  EXPECT_FALSE(out.StillWanted(config_.QueueDir, {"A.ZIP"}).known);
  test::DeleteFileAt(config_.OutboundDir + "00fa0002.bsy");
  EXPECT_TRUE(out.Send(node_, {config_.QueueDir + "A.ZIP"}, &receipt));
  EXPECT_EQ(Flow(), "/q/OLD.ZIP\n" + config_.QueueDir + "A.ZIP\n");
}

TEST_F(BsoOutboundTest, ASendAlreadyWaitingIsNotWrittenTwiceAndTakeBackRemovesIt) {
  const std::string file = config_.QueueDir + "A.ZIP";
  const std::string first_tic = config_.OutboundTicDir + "ZK000001.TIC";
  const std::string second_tic = config_.OutboundTicDir + "ZK000002.TIC";
  test::WriteFile(second_tic, "tic");
  // A line cut short by another writer: ours start on a line of their own.
  test::WriteFile(config_.OutboundDir + "00fa0002.flo", "/q/CUT");
  {
    BsoOutbound out(config_);
    SendReceipt receipt;
    ASSERT_TRUE(out.Send(node_, {first_tic, file}, &receipt));
  }
  const std::string once = "/q/CUT\n^" + first_tic + "\n" + file + "\n";
  EXPECT_EQ(Flow(), once);
  // The next run meets the same forward again (killed before it was noted).
  BsoOutbound again(config_);
  SendReceipt receipt;
  ASSERT_TRUE(again.Send(node_, {second_tic, file}, &receipt));
  EXPECT_EQ(Flow(), once);
  EXPECT_FALSE(test::FileExistsAt(second_tic));
  // A send taken back leaves the flow file as it was before it.
  NodeRecord other = node_;
  other.NodeAddress = {2, 250, 3, 0};
  ASSERT_TRUE(again.Send(other, {config_.QueueDir + "B.ZIP"}, &receipt));
  again.TakeBack(receipt);
  EXPECT_FALSE(test::FileExistsAt(config_.OutboundDir + "00fa0003.flo"));
}

// What a run keeps of the outbound between two sends (its directories, a flow
// file's end) is looked at again when another program changed it meanwhile.
TEST_F(BsoOutboundTest, ChangesBetweenTwoSendsOfARunAreSeen) {
  BsoOutbound out(config_);
  const std::string file = config_.QueueDir + "A.ZIP";
  NodeRecord point = node_;
  point.NodeAddress = {3, 10, 1, 4};
  const std::string point_flow = root_ / "outbound.003/000a0001.pnt/00000004.flo";
  SendReceipt receipt;
  ASSERT_TRUE(out.Send(node_, {file}, &receipt));
  ASSERT_TRUE(out.Send(point, {file}, &receipt));
  // Another program cuts a line short after ours: the next line starts its own.
  test::WriteFile(config_.OutboundDir + "00fa0002.flo", file + "\n/q/CUT");
  ASSERT_TRUE(out.Send(node_, {config_.QueueDir + "B.ZIP"}, &receipt));
  EXPECT_EQ(Flow(), file + "\n/q/CUT\n" + config_.QueueDir + "B.ZIP\n");
  // The mailer has sent everything and removed the flow file, or put another in
  // its place: the next line goes into the file under the name.
  test::DeleteFileAt(config_.OutboundDir + "00fa0002.flo");
  ASSERT_TRUE(out.Send(node_, {config_.QueueDir + "C.ZIP"}, &receipt));
  EXPECT_EQ(Flow(), config_.QueueDir + "C.ZIP\n");
  test::WriteFile(root_ / "new.flo", "~" + config_.QueueDir + "C.ZIP\n");
  ASSERT_EQ(::rename((root_ / "new.flo").c_str(), (config_.OutboundDir + "00fa0002.flo").c_str()),
            0);
  ASSERT_TRUE(out.Send(node_, {config_.QueueDir + "D.ZIP"}, &receipt));
  EXPECT_EQ(Flow(), "~" + config_.QueueDir + "C.ZIP\n" + config_.QueueDir + "D.ZIP\n");
  // The mailer has sent everything and removed the zone's directory: made again.
  std::filesystem::remove_all(root_ / "outbound.003");
  ASSERT_TRUE(out.Send(point, {file}, &receipt));
  EXPECT_EQ(test::ReadFileOrEmpty(point_flow), file + "\n");
  EXPECT_FALSE(test::FileExistsAt(root_ / "outbound.003/000a0001.pnt/00000004.bsy"));
  // The outbound itself is gone: the send fails and nothing is made.
  std::filesystem::remove_all(config_.OutboundDir);
  std::filesystem::remove_all(root_ / "outbound.003");
  EXPECT_FALSE(out.Send(node_, {file}, &receipt));
  EXPECT_FALSE(out.Send(point, {file}, &receipt));
  EXPECT_FALSE(receipt.busy);
  EXPECT_FALSE(test::FileExistsAt(config_.OutboundDir));
  EXPECT_FALSE(test::FileExistsAt(root_ / "outbound.003"));
}

// Our flags are made as other names of one file of ours in the outbound, which
// holds the flag's text whole; it goes with the run, and those of killed runs go
// when the next run makes its own.
TEST_F(BsoOutboundTest, FlagsComeFromAModelThatGoesWithTheRun) {
  pid_t ended = fork();
  if (ended == 0) _exit(0);
  ASSERT_GT(ended, 0);
  waitpid(ended, nullptr, 0);
  const std::string killed = config_.OutboundDir + ".zkflag-" + std::to_string(ended) + "-1";
  const std::string living = config_.OutboundDir + ".zkflag-1-1";
  const std::string own = std::to_string(getpid()) + "\nZelkor\n";
  test::WriteFile(killed, std::to_string(ended) + "\nZelkor\n");
  test::WriteFile(living, own);  // a run that still goes on
  const std::string file = config_.QueueDir + "A.ZIP";
  const std::string model = config_.OutboundDir + ".zkflag-" + std::to_string(getpid()) + "-1";
  {
    BsoOutbound out(config_);
    SendReceipt receipt;
    ASSERT_TRUE(out.Send(node_, {file}, &receipt));
    EXPECT_EQ(Flow(), file + "\n");
    EXPECT_FALSE(test::FileExistsAt(killed));
    EXPECT_EQ(test::ReadFileOrEmpty(living), own);
    EXPECT_EQ(test::ReadFileOrEmpty(model), own);
    EXPECT_FALSE(test::FileExistsAt(config_.OutboundDir + "00fa0002.bsy"));
    // Another program's flag still makes the node busy, and stays as it is.
    test::WriteFile(config_.OutboundDir + "00fa0002.bsy", "4711\n");
    EXPECT_FALSE(out.Send(node_, {file}, &receipt));
    EXPECT_TRUE(receipt.busy);
    EXPECT_EQ(test::ReadFileOrEmpty(config_.OutboundDir + "00fa0002.bsy"), "4711\n");
    test::DeleteFileAt(config_.OutboundDir + "00fa0002.bsy");
    // The model removed by another program: the flag is made without it, and the
    // next send has a model again.
    test::DeleteFileAt(model);
    ASSERT_TRUE(out.Send(node_, {config_.QueueDir + "B.ZIP"}, &receipt));
    ASSERT_TRUE(out.Send(node_, {config_.QueueDir + "C.ZIP"}, &receipt));
    const std::string flow = Flow();
    EXPECT_EQ(std::count(flow.begin(), flow.end(), '\n'), 3);
    EXPECT_TRUE(test::FileExistsAt(config_.OutboundDir + ".zkflag-" +
                                   std::to_string(getpid()) + "-2"));
    EXPECT_FALSE(test::FileExistsAt(config_.OutboundDir + "00fa0002.bsy"));
  }
  std::vector<std::string> left;
  for (const std::string& name : test::ListDir(config_.OutboundDir))
    if (name[0] == '.') left.push_back(name);
  EXPECT_EQ(left, std::vector<std::string>{".zkflag-1-1"});
}

TEST_F(BsoOutboundTest, AMissingOutboundFailsTheSendAndDeletesNothing) {
  config_.OutboundDir = root_ / "nowhere/";
  BsoOutbound out(config_);
  SendReceipt receipt;
  EXPECT_FALSE(out.Send(node_, {config_.QueueDir + "A.ZIP"}, &receipt));
  EXPECT_FALSE(test::FileExistsAt(root_ / "nowhere"));
  WantedAnswer answer = out.StillWanted(config_.QueueDir, {"A.ZIP"});
  EXPECT_FALSE(answer.known);
  EXPECT_EQ(answer.log_line,
            "! Unable to read the outbound directory " + config_.OutboundDir +
                ": nothing deleted");
}

}  // namespace
}  // namespace zk
