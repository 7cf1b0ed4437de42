// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

// The counters of the FILE run, one TIC at a time: ProcessTic on a real sample
// installation (made by zkadmin) with the area and node databases open in this
// process, as the processor holds them.
#include "tosser/toss.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "db/areadb.h"
#include "core/config.h"
#include "db/nodedb.h"
#include "core/log.h"
#include "platform/file_system.h"
#include "testing/faulty_file_system.h"
#include "testing/test_support.h"
#include "tosser/processor.h"
#include "tosser/run_state.h"

namespace zk {
namespace {

class TossCountersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = dir_ / "bbs/";
    ASSERT_EQ(test::RunProgram({test::BinPath("zkadmin"), "init", home_}).exit_code, 0);
    Admin({"node", "add", home_, "--address", "2:250/1", "--ticpw", "UP"});
    Admin({"node", "add", home_, "--address", "2:250/2", "--ticpw", "D2"});
    Admin(
        {"node", "add", home_, "--address", "2:250/3", "--ticpw", "D3", "--flags", "8"});
    Admin({"area", "add", home_, "--tag", "AREA1", "--wcarea", "1", "--recv", "1",
           "--send", "2,3"});
    std::string raw = test::ReadFileOrEmpty(home_ + "ZKCONFIG.DAT");
    ASSERT_EQ(raw.size(), kConfigRecordSize);
    config_ = DecodeConfig(reinterpret_cast<const uint8_t*>(raw.data()));
    ASSERT_TRUE(ReadMakewild(config_.WildCatHome, &makewild_));
    areas_ = AreaDatabase::OpenIn(config_.DataDir, false, false);
    nodes_ = NodeDatabase::OpenIn(config_.DataDir, false, false);
    ASSERT_TRUE(areas_ && nodes_);
    ctx_ = TossContext{&config_, &makewild_, areas_.get(), nodes_.get(), 0, home_};
    ctx_.state = &state_;
    outbound_ = MakeOutbound(config_);
    ctx_.outbound = outbound_.get();
  }
  void TearDown() override {
    if (areas_) areas_->Done();
    if (nodes_) nodes_->Done();
  }
  void Admin(std::vector<std::string> args) {
    args.insert(args.begin(), test::BinPath("zkadmin"));
    ASSERT_EQ(test::RunProgram(args).exit_code, 0);
  }
  // Drops TIC `name` for `file` into the inbound directory and processes it.
  void Toss(const std::string& name, const std::string& tic_text, const std::string& file,
            bool with_file = true) {
    test::WriteFile(config_.InboundDir + name, tic_text);
    if (with_file) test::WriteFile(config_.InboundDir + file, "data of " + file);
    ProcessTic(ctx_, DirEntry{name, tic_text.size()}, config_.InboundDir);
  }
  static std::string Tic(const std::string& area, const std::string& file,
                         const std::string& pw = "UP",
                         const std::string& from = "2:250/1") {
    return "Area " + area + "\r\nFile " + file + "\r\nFrom " + from + "\r\nPw " + pw +
           "\r\n";
  }

  test::TempDir dir_;
  std::string home_;
  ConfigRecord config_;
  MakewildRecord makewild_;
  std::unique_ptr<AreaDatabase> areas_;
  std::unique_ptr<NodeDatabase> nodes_;
  RunState state_;
  std::unique_ptr<Outbound> outbound_;
  TossContext ctx_;
};

TEST_F(TossCountersTest, EachOutcomeCountsWhereItShould) {
  ctx_.switches = kSwitchNoCrc;
  struct Step {
    const char* name;
    std::string tic;
    bool with_file;
    ProcessingCounters after;  // ToProcess, Bad, Processed, Forwarded
  } steps[] = {
      {"tossed", Tic("AREA1", "A.ZIP"), true, {0, 0, 1, 2}},
      {"missing file", Tic("AREA1", "B.ZIP"), false, {0, 1, 1, 2}},
      {"unknown area", Tic("NOSUCH", "C.ZIP"), true, {0, 2, 1, 2}},
      {"unknown sender", Tic("AREA1", "D.ZIP", "UP", "2:250/9"), true, {0, 2, 1, 2}},
      {"not allowed", Tic("AREA1", "E.ZIP", "D2", "2:250/2"), true, {0, 2, 1, 2}},
      {"wrong password", Tic("AREA1", "F.ZIP", "BAD"), true, {0, 2, 1, 2}},
      {"tossed again", Tic("AREA1", "G.ZIP"), true, {0, 2, 2, 4}},
  };
  int i = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    Toss("T" + std::to_string(i++) + ".TIC", s.tic,
         s.tic.substr(s.tic.find("File ") + 5, 5), s.with_file);
    const ProcessingCounters& c = state_.counters;
    EXPECT_EQ(c.Bad, s.after.Bad);
    EXPECT_EQ(c.Processed, s.after.Processed);
    EXPECT_EQ(c.Forwarded, s.after.Forwarded);
  }
}

// The run's display is the one the context carries: what one toss shows, in order.
class RecordingDisplay : public RunDisplay {
 public:
  void ShowTic(const TicRecord& tic) override { shown.push_back("tic " + tic.File); }
  void ShowAreaLine(std::string_view text) override {
    shown.push_back("area " + std::string(text.substr(0, 3)));
  }
  void ShowDownlinkLine(std::string_view text) override {
    shown.push_back("downlink " + std::string(text));
  }
  void ShowCounters(const ProcessingCounters& c) override {
    shown.push_back("forwarded " + std::to_string(c.Forwarded));
  }
  std::vector<std::string> shown;
};

TEST_F(TossCountersTest, ATossShowsOnTheDisplayItsContextCarries) {
  ctx_.switches = kSwitchNoCrc;
  RecordingDisplay display;
  ctx_.display = &display;
  Toss("T.TIC", Tic("AREA1", "A.ZIP"), "A.ZIP");
  EXPECT_EQ(display.shown,
            (std::vector<std::string>{"tic A.ZIP", "downlink 2:250/2.0", "forwarded 1",
                                      "downlink 2:250/3.0", "forwarded 2", "area 1- "}));
}

TEST_F(TossCountersTest, ACrcFailureCountsBad) {
  Toss("X.TIC", Tic("AREA1", "X.ZIP") + "Crc 00000000\r\n", "X.ZIP");
  EXPECT_EQ(state_.counters.Bad, 1);
  EXPECT_EQ(state_.counters.Processed, 0);
  EXPECT_TRUE(test::FileExistsAt(config_.BadTicDir + "X.TIC"));
}

// The run-later list: a list that cannot be opened ends the TIC's steps there; a
// write that fails is reported with the I/O error report, and the alias list and the
// announce database are still written.
TEST_F(TossCountersTest, ARunLaterWriteFailureStillRunsTheAliasAndAnnounceSteps) {
  Admin({"area", "add", home_, "--tag", "AREA2", "--wcarea", "1", "--recv", "1",
         "--flags", "17"});  // active, added to the announce database
  ASSERT_TRUE(OpenLog(dir_ / "ZELKOR.LOG", "1.0.g2", {}));
  config_.AliasFile = dir_ / "ALIAS.LST";
  ctx_.switches = kSwitchNoCrc | kSwitchUpdateAnnounce;
  struct Case {
    const char* what;
    std::string run_later;  // the list's path
    bool write_fails;
    bool later_steps_run;
  } cases[] = {
      {"written", dir_ / "RUNLATER.LST", false, true},
      {"write fails", dir_ / "RUNLATER.LST", true, true},
      {"cannot be opened", dir_ / "no/such/dir/RUNLATER.LST", false, false},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::DeleteFileAt(config_.AliasFile);
    test::DeleteFileAt(home_ + "ANNOUNCE.DAT");
    test::WriteFile(dir_ / "ZELKOR.LOG", "");
    config_.RunLaterFile = c.run_later;
    state_.counters = ProcessingCounters{};
    test::FaultyFileSystem fs;
    fs.Plan(c.write_fails ? test::Fault{test::Fault::kWrite, 1, "RUNLATER"} : test::Fault{});
    {
      ScopedFileSystem use(&fs);
      std::string file = "N" + std::to_string(i++) + ".ZIP";
      Toss("N.TIC", Tic("AREA2", file) + "Magic NODELIST\r\n", file);
    }
    EXPECT_EQ(fs.struck(), c.write_fails);
    EXPECT_EQ(state_.counters.Processed, 1);
    std::string log = test::ReadFileOrEmpty(dir_ / "ZELKOR.LOG");
    bool reported = log.find("! Problem File : " + c.run_later) != std::string::npos;
    EXPECT_EQ(reported, c.write_fails || !c.later_steps_run) << log;
    EXPECT_EQ(test::FileExistsAt(config_.AliasFile), c.later_steps_run);
    EXPECT_EQ(test::FileExistsAt(home_ + "ANNOUNCE.DAT"), c.later_steps_run);
  }
  CloseLog();
}

// The run answers its area and node lookups from memory while the databases stay
// unchanged: what another program changes between two TICs is seen by the next.
TEST_F(TossCountersTest, AChangeBetweenTwoTicsIsSeenByTheNext) {
  areas_->RememberLookups(true);
  nodes_->RememberLookups(true);
  ctx_.switches = kSwitchNoCrc;
  ASSERT_TRUE(OpenLog(dir_ / "ZELKOR.LOG", "1.0.g2", {}));
  auto remove_node = [&](FidoAddress a) {
    // Another program's handle on the node database.
    auto other = NodeDatabase::OpenIn(config_.DataDir, false, false);
    ASSERT_NE(nullptr, other);
    NodeRecord gone;
    gone.NodeAddress = a;
    uint8_t buf[kNodeRecordSize];
    EncodeNodeRecord(gone, buf);
    ASSERT_TRUE(other->DeleteByKey(buf));
    other->Done();
  };
  struct Step {
    const char* what;
    std::function<void()> change;
    std::string forwarded_to;  // the log's forward lines, in order
    bool to_bad;
  } steps[] = {
      {"read", [] {}, "2:250/2.0 2:250/3.0", false},
      {"from memory", [] {}, "2:250/2.0 2:250/3.0", false},
      {"a downlink removed", [&] { remove_node({2, 250, 3, 0}); }, "2:250/2.0", false},
      {"a new node in the freed number",
       [&] { Admin({"node", "add", home_, "--address", "2:250/4", "--ticpw", "D4"}); },
       "2:250/2.0 2:250/4.0", false},
      {"the area's downlinks changed",
       [&] { Admin({"area", "set", home_, "AREA1", "--send", "3"}); }, "2:250/4.0", false},
      {"the sender's password changed",
       [&] { Admin({"node", "set", home_, "2:250/1", "--ticpw", "NEWPW"}); }, "", true},
  };
  int i = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    test::WriteFile(dir_ / "ZELKOR.LOG", "");
    std::string file = "L" + std::to_string(i++) + ".ZIP";
    Toss("L.TIC", Tic("AREA1", file), file);
    std::string forwarded, log = test::ReadFileOrEmpty(dir_ / "ZELKOR.LOG");
    const std::string mark = "* File forwarded to '";
    for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
      size_t from = at + mark.size();
      forwarded += (forwarded.empty() ? "" : " ") + log.substr(from, log.find('\'', from) - from);
    }
    EXPECT_EQ(s.forwarded_to, forwarded) << log;
    EXPECT_EQ(s.to_bad, test::FileExistsAt(config_.BadTicDir + "L.TIC"));
  }
  CloseLog();
}

// The forwarding prepares each downlink once a run; a change the run itself makes
// to a node (the area manager's %PAUSE, %RESUME, a new password) or another program
// makes between two TICs is seen by the next forward.
TEST_F(TossCountersTest, ADownlinkChangedDuringTheRunIsSeenByTheNextForward) {
  nodes_->RememberLookups(true);
  ctx_.switches = kSwitchNoCrc;
  ASSERT_TRUE(OpenLog(dir_ / "ZELKOR.LOG", "1.0.g2", {}));
  // Both downlinks take TICs from here on.
  Admin({"node", "set", home_, "2:250/2", "--flags", "9"});
  Admin({"node", "set", home_, "2:250/3", "--flags", "9"});
  auto change_here = [&](FidoAddress a, const std::function<void(NodeRecord&)>& edit) {
    NodeRecord stored;
    uint32_t ref = 0;
    ASSERT_TRUE(nodes_->FindByAddress(a, &ref, &stored));
    NodeRecord changed = stored;
    edit(changed);
    ASSERT_TRUE(nodes_->ModifyNode(stored, changed));
  };
  const FidoAddress second{2, 250, 2, 0};
  struct Step {
    const char* what;
    std::function<void()> change;
    std::string passwords;  // the Pw lines of the outbound TICs, in node order
  } steps[] = {
      {"prepared", [] {}, "D2 D3"},
      {"from what was prepared", [] {}, "D2 D3"},
      {"paused here", [&] { change_here(second, [](NodeRecord& n) { n.NodeFlags |= kNodePaused; }); },
       "D3"},
      {"resumed here",
       [&] { change_here(second, [](NodeRecord& n) { n.NodeFlags &= ~kNodePaused; }); },
       "D2 D3"},
      {"a new password here", [&] { change_here(second, [](NodeRecord& n) { n.TicPw = "NEW2"; }); },
       "NEW2 D3"},
      {"a new password by another program",
       [&] { Admin({"node", "set", home_, "2:250/3", "--ticpw", "OTHER3"}); }, "NEW2 OTHER3"},
  };
  int i = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    for (const std::string& name : test::ListDir(config_.OutboundTicDir))
      test::DeleteFileAt(config_.OutboundTicDir + name);
    std::string file = "P" + std::to_string(i++) + ".ZIP";
    Toss("P.TIC", Tic("AREA1", file), file);
    std::map<std::string, std::string> by_to;  // "To" line -> its "Pw" line
    for (const std::string& name : test::ListDir(config_.OutboundTicDir)) {
      std::string text = test::ReadFileOrEmpty(config_.OutboundTicDir + name);
      auto value = [&](const std::string& keyword) {
        size_t at = text.find("\r\n" + keyword + " ");
        if (at == std::string::npos) return std::string();
        at += keyword.size() + 3;
        return text.substr(at, text.find("\r\n", at) - at);
      };
      by_to[value("To")] = value("Pw");
    }
    std::string passwords;
    for (const auto& [to, pw] : by_to) passwords += (passwords.empty() ? "" : " ") + pw;
    EXPECT_EQ(s.passwords, passwords);
  }
  CloseLog();
}

}  // namespace
}  // namespace zk
