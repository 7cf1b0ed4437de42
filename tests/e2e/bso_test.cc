// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

// End-to-end tests of the BinkleyTerm-style outbound (SendMethod BSO): the real
// zelkor and zkhatch write flow files for binkd, with no netmail tool anywhere;
// binkd carries them over loopback to a second installation of ours, which tosses
// them; and killed runs leave whole lines and no entry twice.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <random>
#include <regex>
#include <set>

#include "platform/dir.h"
#include "tests/e2e/binkd_support.h"
#include "tests/e2e/zelkor_e2e_support.h"

namespace zk::test {
namespace {

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// An installation that sends through the outbound `outbound` (default: its own
// "outbound/"), with the uplink 2:250/1 as node 1.
struct BsoSite {
  explicit BsoSite(const std::string& out = "")
      : outbound(out.empty() ? inst / "outbound/" : out) {
    MakeDirectories(outbound);
    inst.Admin({"config", "set", "SendMethod", "BSO"});
    inst.Admin({"config", "set", "OutboundDir", outbound});
    EXPECT_EQ(inst.AddNode("2:250/1", "SECRET", 9, "Up Link"), 1);
  }
  std::string Flow(const std::string& relative) const {
    return ReadFileOrEmpty(outbound + relative);
  }
  Installation inst;  // made first: the outbound may lie inside it
  std::string outbound;
  std::string data = "the file's data " + std::string(3000, 'd');
};

// The downlinks of the flavour test: their flags, address and flow file.
struct Downlink {
  const char* address;
  int flags;  // 1 TICs, 8 active, 2 direct, 32 crash, 64 hold
  const char* flow;
};
constexpr Downlink kDownlinks[] = {
    {"2:250/2", 9 | 32, "00fa0002.clo"},
    {"2:250/3.1", 9 | 64, "00fa0003.pnt/00000001.hlo"},
    {"3:10/5", 9, "../outbound.003/000a0005.flo"},
};

void AddFlavouredDownlinks(const BsoSite& site) {
  int n = 2;
  for (const Downlink& d : kDownlinks)
    EXPECT_EQ(site.inst.AddNode(d.address, "DP", d.flags, "Down"), n++);
}

// Each downlink's flow file names its own TIC, "^" first, then the queued file,
// and the TIC is addressed to it.
void ExpectFlowsFor(const BsoSite& site, const std::string& queued) {
  std::set<std::string> tics;
  for (const Downlink& d : kDownlinks) {
    SCOPED_TRACE(d.address);
    std::vector<std::string> lines = LinesOf(site.Flow(d.flow));
    ASSERT_EQ(lines.size(), 2u) << site.Flow(d.flow) << site.inst.Log();
    ASSERT_TRUE(std::regex_match(lines[0], std::regex("\\^" + site.inst / "outtic/" +
                                                      "ZK[0-9]{6}\\.TIC")))
        << lines[0];
    EXPECT_EQ(lines[1], site.inst / "queue/" + queued);
    std::string tic = ReadFileOrEmpty(lines[0].substr(1));
    EXPECT_TRUE(Contains(tic, "\r\nTo " + std::string(d.address) +
                                  (std::string(d.address).find('.') == std::string::npos
                                       ? ".0"
                                       : "") +
                                  "\r\n"))
        << tic;
    tics.insert(lines[0]);
  }
  EXPECT_EQ(tics.size(), 3u);
  EXPECT_TRUE(Matching(site.inst.Files("netmail"), ".*\\.msg").empty());
  EXPECT_TRUE(Matching(site.inst.Files("outbound"), ".*\\.bsy").empty());
}

TEST(BsoTest, ATossWritesOneFlowFilePerDownlinkByFlavourAndTheCleanUpWaitsForThem) {
  BsoSite site;
  AddFlavouredDownlinks(site);
  ASSERT_EQ(site.inst.AddArea("TESTAREA", 1, "1", "2,3,4"), 1);
  site.inst.DropTic("inbound/", "HELLO.TIC", TicFields{}, site.data);
  ASSERT_EQ(site.inst.Zelkor({"FILE"}).exit_code, 0);
  EXPECT_TRUE(site.inst.Files("inbound").empty()) << site.inst.Log();
  ExpectFlowsFor(site, "HELLO.ZIP");

  // While the flow files name them, the clean-up keeps the queue copy and TICs.
  ASSERT_EQ(site.inst.Zelkor({"FILE"}).exit_code, 0);
  EXPECT_EQ(site.inst.Files("queue"), std::vector<std::string>{"HELLO.ZIP"});
  EXPECT_EQ(site.inst.Files("outtic").size(), 3u);
  // The mailer sends two nodes' files (and deletes their TICs); the third still
  // waits, and so does the shared queue copy.
  for (int i = 0; i < 2; ++i) {
    std::vector<std::string> lines = LinesOf(site.Flow(kDownlinks[i].flow));
    DeleteFileAt(lines[0].substr(1));
    WriteFile(site.outbound + kDownlinks[i].flow, "~" + lines[0] + "\n~" + lines[1] + "\n");
  }
  ASSERT_EQ(site.inst.Zelkor({"FILE"}).exit_code, 0);
  EXPECT_EQ(site.inst.Files("queue"), std::vector<std::string>{"HELLO.ZIP"});
  EXPECT_EQ(site.inst.Files("outtic").size(), 1u);
  // Once no flow file names it, the queue copy goes.
  DeleteFileAt(site.outbound + kDownlinks[2].flow);
  ASSERT_EQ(site.inst.Zelkor({"FILE"}).exit_code, 0);
  EXPECT_TRUE(site.inst.Files("queue").empty()) << site.inst.Log();
  EXPECT_TRUE(site.inst.Files("outtic").empty());
  EXPECT_TRUE(Contains(site.inst.Log(), "* Deleted sent file : \"HELLO.ZIP\""));
}

TEST(BsoTest, AHatchWritesTheFlowFilesToo) {
  BsoSite site;
  AddFlavouredDownlinks(site);
  ASSERT_EQ(site.inst.AddArea("MYECHO", 1, "", "2,3,4"), 1);
  WriteFile(site.inst / "NODELIST.Z58", site.data);
  RunResult r = site.inst.Hatch({"/A:MYECHO", "/F:" + site.inst / "NODELIST.Z58"});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  ExpectFlowsFor(site, "NODELIST.Z58");
  EXPECT_TRUE(site.inst.Files("work").empty());
}

TEST(BsoTest, AMissingOrBusyOutboundLeavesTheTicInboundUntilTheNodeIsFree) {
  BsoSite site;
  AddFlavouredDownlinks(site);
  ASSERT_EQ(site.inst.AddArea("TESTAREA", 1, "1", "2,3,4"), 1);
  const std::string outbound = site.outbound;
  rmdir(outbound.c_str());
  site.inst.DropTic("inbound/", "HELLO.TIC", TicFields{}, site.data);
  ASSERT_EQ(site.inst.Zelkor({"FILE"}).exit_code, 0);
  EXPECT_TRUE(Contains(site.inst.Log(), "! Outbound directory not found: " + outbound))
      << site.inst.Log();
  EXPECT_EQ(site.inst.Files("inbound"),
            (std::vector<std::string>{"HELLO.TIC", "HELLO.ZIP"}));

  // The mailer holds the second downlink: the others get their sends, it waits.
  MakeDirectories(outbound + "00fa0003.pnt/");
  WriteFile(outbound + "00fa0003.pnt/00000001.bsy", "4711\n");
  ASSERT_EQ(site.inst.Zelkor({"FILE"}).exit_code, 0);
  EXPECT_TRUE(Contains(site.inst.Log(), "! Busy flag " + outbound +
                                            "00fa0003.pnt/00000001.bsy is held by another"))
      << site.inst.Log();
  EXPECT_EQ(site.inst.Files("inbound").size(), 2u);
  EXPECT_EQ(LinesOf(site.Flow(kDownlinks[0].flow)).size(), 2u);
  EXPECT_EQ(site.Flow(kDownlinks[1].flow), "");
  EXPECT_EQ(LinesOf(site.Flow(kDownlinks[2].flow)).size(), 2u);
  // Free again: the next run completes the forward, the others once only.
  DeleteFileAt(outbound + "00fa0003.pnt/00000001.bsy");
  ASSERT_EQ(site.inst.Zelkor({"FILE"}).exit_code, 0);
  EXPECT_TRUE(site.inst.Files("inbound").empty()) << site.inst.Log();
  ExpectFlowsFor(site, "HELLO.ZIP");
}

// Killed at random moments of forwarding many files to many downlinks, then run
// to the end: every flow file holds whole lines only, each downlink's names every
// file exactly once, and no busy flag of ours (nor what they are made from) is left.
TEST(BsoTest, KilledRunsLeaveNoHalfLineAndNoEntryTwice) {
  BsoSite site;
  const int kDownlinkCount = 10, kFiles = 8;
  std::string send;
  for (int i = 0; i < kDownlinkCount; ++i) {
    site.inst.AddNode("2:250/" + std::to_string(10 + i), "DP", 9, "Down");
    send += (send.empty() ? "" : ",") + std::to_string(i + 2);
  }
  ASSERT_EQ(site.inst.AddArea("TESTAREA", 1, "1", send), 1);
  for (int i = 0; i < kFiles; ++i) {
    TicFields f;
    f.file = "F" + std::to_string(i) + ".ZIP";
    site.inst.DropTic("inbound/", "F" + std::to_string(i) + ".TIC", f, site.data);
  }
  std::mt19937 random(std::random_device{}());
  for (int trial = 0; trial < 6; ++trial) {
    pid_t pid = site.inst.Start("zelkor", {"FILE"});
    usleep(std::uniform_int_distribution<int>(5, 120)(random) * 1000);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    site.inst.SetConfigByte(0, 0);  // what zkutil /C does after a kill
  }
  ASSERT_EQ(site.inst.Zelkor({"FILE"}).exit_code, 0);
  ExpectEveryTicTossedAfterKills(site.inst, "wildcat/files/1/");
  std::vector<std::string> names = site.inst.Files("outbound");
  EXPECT_TRUE(Matching(names, ".*\\.bsy").empty());
  // Nor the file our flags are made from, the killed runs' included.
  EXPECT_TRUE(Matching(names, "\\.zkflag-.*").empty()) << names.size();
  for (int i = 0; i < kDownlinkCount; ++i) {
    char flow[16];
    std::snprintf(flow, sizeof flow, "00fa%04x.flo", 10 + i);
    SCOPED_TRACE(flow);
    std::string text = site.Flow(flow);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    std::map<std::string, int> queued;
    for (const std::string& line : LinesOf(text)) {
      ASSERT_TRUE(std::regex_match(line, std::regex("\\^/.*/outtic/ZK[0-9]{6}\\.TIC|/.*/queue/F[0-9]\\.ZIP")))
          << line;
      if (line[0] == '/') ++queued[line];
    }
    EXPECT_EQ(queued.size(), static_cast<size_t>(kFiles));
    for (const auto& [line, count] : queued) EXPECT_EQ(count, 1) << line;
  }
}

// A (2:250/100) forwards to its downlink B (2:250/2) through the outbound alone;
// B's binkd listens on a free loopback port, A's binkd calls it once; B tosses
// what arrived, and A's next clean-up frees its queue once binkd has sent it.
TEST(BsoTest, BinkdAloneCarriesTheFilesToASecondInstallationThatTossesThem) {
  if (!BinkdInstalled()) GTEST_SKIP() << "binkd is not installed (scripts/bootstrap.sh)";
  TempDir mail_a, mail_b;
  BsoSite a(mail_a / "outbound/");
  ASSERT_EQ(a.inst.AddNode("2:250/2", "PW2", 9 | 32, "Down Two"), 2);
  ASSERT_EQ(a.inst.AddArea("TESTAREA", 1, "1", "2"), 1);
  Installation b;
  ConfigRecord config = b.Config();
  config.Address[0] = {2, 250, 2, 0};
  b.WriteConfig(config);
  ASSERT_EQ(b.AddNode("2:250/100", "PW2", 9, "System A"), 1);
  ASSERT_EQ(b.AddArea("TESTAREA", 1, "1", ""), 1);

  a.inst.DropTic("inbound/", "HELLO.TIC", TicFields{}, a.data);
  ASSERT_EQ(a.inst.Zelkor({"FILE"}).exit_code, 0);
  ASSERT_EQ(LinesOf(a.Flow("00fa0002.clo")).size(), 2u) << a.inst.Log();

  const std::string password = "SESSIONPW";
  BinkdPair binkd =
      WriteBinkdPair(mail_a.path(), a.inst.home(), mail_b.path(), b.home(), password);
  ASSERT_NE(binkd.port_b, 0);
  {
    BinkdServer server(binkd.config_b, binkd.port_b);
    ASSERT_TRUE(server.running()) << ReadFileOrEmpty(mail_b / "binkd.log");
    ASSERT_TRUE(PollWithBinkd(binkd.config_a, "2:250/2")) << ReadFileOrEmpty(mail_a / "binkd.log");
  }
  // binkd deleted our TIC once sent and is done with the flow file (gone, or every
  // line marked sent).
  EXPECT_TRUE(a.inst.Files("outtic").empty()) << ReadFileOrEmpty(mail_a / "binkd.log");
  for (const std::string& line : LinesOf(a.Flow("00fa0002.clo"))) EXPECT_EQ(line[0], '~');

  ASSERT_EQ(b.Zelkor({"FILE"}).exit_code, 0);
  std::string log_b = b.Log();
  EXPECT_EQ(ReadFileOrEmpty(b / "wildcat/files/1/HELLO.ZIP"), a.data) << log_b;
  EXPECT_TRUE(Contains(log_b, "   * HELLO.ZIP Successfully added to WildCat! Area Number 1"))
      << log_b;
  // A's next clean-up frees the queue: no flow file names the copy any more.
  ASSERT_EQ(a.inst.Zelkor({"FILE"}).exit_code, 0);
  EXPECT_TRUE(a.inst.Files("queue").empty()) << a.inst.Log();
}

}  // namespace
}  // namespace zk::test
