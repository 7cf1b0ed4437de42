// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "db/nodedb.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/console.h"
#include "testing/stderr_console.h"
#include "testing/test_support.h"

namespace zk {
namespace {

TEST(NodeRecordTest, LayoutByteForByte) {
  NodeRecord rec;
  rec.NodeId = 5;
  rec.NodeSysop = "Sy";
  rec.NodeAddress = {2, 250, 0x0102, 3};
  rec.NodeTemplate = "T";
  rec.AreaMgrPw = "MG";
  rec.TicPw = "TP";
  rec.NodeGroups[0] = rec.NodeGroups[19] = true;
  rec.NodeSecFlags[2] = true;
  rec.UseAka = 4;
  rec.NodeFlags = 0x0189;
  uint8_t buf[kNodeRecordSize];
  std::memset(buf, 0xEE, sizeof buf);
  EncodeNodeRecord(rec, buf);
  std::vector<uint8_t> want(kNodeRecordSize, 0);
  auto put = [&](size_t off, std::vector<uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), want.begin() + off);
  };
  put(4, {5, 2, 'S', 'y'});
  put(31, {2, 0, 250, 0, 0x02, 0x01, 3, 0});
  put(39, {1, 'T'});
  put(48, {2, 'M', 'G'});
  put(61, {2, 'T', 'P'});
  put(74, {1});
  put(93, {1});
  put(96, {1});
  put(114, {4, 0x89, 0x01});
  EXPECT_EQ(want, std::vector<uint8_t>(buf, buf + kNodeRecordSize));
  NodeRecord back = DecodeNodeRecord(buf);
  EXPECT_EQ(rec.NodeAddress, back.NodeAddress);
  EXPECT_EQ(rec.TicPw, back.TicPw);
  EXPECT_EQ(rec.NodeGroups, back.NodeGroups);
  EXPECT_EQ(rec.NodeSecFlags, back.NodeSecFlags);
  EXPECT_EQ(rec.NodeFlags, back.NodeFlags);
}

TEST(NodeRecordTest, KeysOfANode) {
  NodeRecord rec;
  rec.NodeId = 7;
  rec.NodeAddress = {1, 234, 5, 0};
  rec.NodeSysop = "Joe Sysop";
  rec.NodeFlags = kNodeActive;
  EXPECT_EQ(NumKey(7), NodeKeyText(NodeKey::kById, rec));
  EXPECT_EQ("1:234/5.0              ", NodeKeyText(NodeKey::kByAddress, rec));
  EXPECT_EQ(23u, NodeKeyText(NodeKey::kByAddress, rec).size());
  EXPECT_EQ("JOE SYSOP                ", NodeKeyText(NodeKey::kBySysop, rec));
  EXPECT_EQ(NumKey(1), NodeKeyText(NodeKey::kByActive, rec));
  rec.NodeFlags = kNodeSendTic;
  EXPECT_EQ(NumKey(0), NodeKeyText(NodeKey::kByActive, rec));
  EXPECT_EQ(NumKey(0), NodeKeyText(NodeKey::kScratch, rec));
  EXPECT_EQ("", NodeKeyText(0, rec));
}

class NodeDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = NodeDatabase::OpenIn(dir_.path(), false, false);
    ASSERT_NE(nullptr, db_);
  }
  bool AddNode(FidoAddress a, int* id = nullptr, const std::string& sysop = "") {
    NodeRecord rec;
    rec.NodeAddress = a;
    rec.NodeSysop = sysop;
    rec.NodeFlags = kNodeActive;
    bool ok = db_->AddNewNode(&rec);
    if (id) *id = rec.NodeId;
    return ok;
  }
  test::TempDir dir_;
  std::unique_ptr<NodeDatabase> db_;
};

TEST_F(NodeDbTest, PointsAreDistinctAddressesAndARepeatIsRefused) {
  int id = 0;
  ASSERT_TRUE(AddNode({2, 250, 1, 0}, &id));
  EXPECT_EQ(1, id);
  ASSERT_TRUE(AddNode({2, 250, 1, 1}, &id));
  EXPECT_EQ(2, id);
  EXPECT_FALSE(AddNode({2, 250, 1, 0}));
  EXPECT_EQ(2u, db_->UsedRecords());
  uint32_t ref = 0;
  NodeRecord rec;
  ASSERT_TRUE(db_->FindByAddress({2, 250, 1, 1}, &ref, &rec));
  EXPECT_EQ(2, rec.NodeId);
  ASSERT_TRUE(db_->FindById(1, &ref, &rec));
  EXPECT_EQ((FidoAddress{2, 250, 1, 0}), rec.NodeAddress);
  EXPECT_FALSE(db_->FindById(105, &ref, &rec));
}

TEST_F(NodeDbTest, OneHundredFourNodesAtMostAndFreedIdsComeBack) {
  for (int i = 1; i <= 104; ++i)
    ASSERT_TRUE(AddNode({2, 250, static_cast<uint16_t>(i), 0}));
  EXPECT_FALSE(AddNode({2, 250, 999, 0}));
  NodeRecord seven;
  seven.NodeAddress = {2, 250, 7, 0};
  uint8_t buf[kNodeRecordSize];
  EncodeNodeRecord(seven, buf);
  ASSERT_TRUE(db_->DeleteByKey(buf));
  int id = 0;
  ASSERT_TRUE(AddNode({2, 250, 999, 0}, &id));
  EXPECT_EQ(7, id);
  // Walking key 1 gives the nodes in number order.
  uint32_t ref = 0;
  std::string key;
  int expected = 1;
  db_->ClearKey(NodeKey::kById);
  while (db_->NextKey(NodeKey::kById, &ref, &key))
    EXPECT_EQ(expected++, db_->ReadNode(ref).NodeId);
  EXPECT_EQ(105, expected);
}

TEST_F(NodeDbTest, SysopNamesDifferingInCaseShareKeyThree) {
  ASSERT_TRUE(AddNode({1, 1, 1, 0}, nullptr, "Joe Sysop"));
  ASSERT_TRUE(AddNode({1, 1, 2, 0}, nullptr, "JOE SYSOP"));
  uint32_t ref = 0;
  std::string key;
  ASSERT_TRUE(db_->FindKey(NodeKey::kBySysop, "JOE SYSOP                ", &ref));
  ASSERT_TRUE(db_->NextKey(NodeKey::kBySysop, &ref, &key));
  EXPECT_EQ("JOE SYSOP                ", key);
}

TEST_F(NodeDbTest, ClearingActiveMovesTheNodeToKeyFourValueZero) {
  ASSERT_TRUE(AddNode({1, 1, 1, 0}));
  uint32_t ref = 0;
  NodeRecord old_rec;
  ASSERT_TRUE(db_->FindByAddress({1, 1, 1, 0}, &ref, &old_rec));
  NodeRecord new_rec = old_rec;
  new_rec.NodeFlags &= static_cast<uint16_t>(~kNodeActive);
  ASSERT_TRUE(db_->ModifyNode(old_rec, new_rec));
  uint32_t found = 0;
  EXPECT_FALSE(db_->FindKey(NodeKey::kByActive, NumKey(1), &found));
  ASSERT_TRUE(db_->FindKey(NodeKey::kByActive, NumKey(0), &found));
  EXPECT_EQ(ref, found);
}

// Two objects on one pair stand for two programs: `db_` remembers its lookups, as
// the FILE run does; `other_` changes the nodes meanwhile.
class RememberedLookupsTest : public NodeDbTest {
 protected:
  void SetUp() override {
    NodeDbTest::SetUp();
    for (uint16_t n = 1; n <= 3; ++n)
      ASSERT_TRUE(AddNode({1, 1, n, 0}, nullptr, "Sysop " + std::to_string(n)));
    other_ = NodeDatabase::OpenIn(dir_.path(), false, false);
    ASSERT_NE(nullptr, other_);
    db_->RememberLookups(true);
  }
  void TearDown() override { SetRetryWaitForTesting(nullptr); }
  // What a lookup by number gives: "" when there is no such node.
  static std::string ById(NodeDatabase& db, int id) {
    uint32_t ref = 0;
    NodeRecord rec;
    if (!db.FindById(id, &ref, &rec)) return "";
    return std::to_string(ref) + " " + AddressText(rec.NodeAddress) + " " + rec.NodeSysop;
  }
  static std::string ByAddress(NodeDatabase& db, FidoAddress a) {
    uint32_t ref = 0;
    NodeRecord rec;
    if (!db.FindByAddress(a, &ref, &rec)) return "";
    return std::to_string(ref) + " " + std::to_string(rec.NodeId) + " " + rec.NodeSysop;
  }
  void Rename(NodeDatabase& db, int id, const std::string& sysop) {
    uint32_t ref = 0;
    NodeRecord old_rec;
    ASSERT_TRUE(db.FindById(id, &ref, &old_rec));
    NodeRecord new_rec = old_rec;
    new_rec.NodeSysop = sysop;
    ASSERT_TRUE(db.ModifyNode(old_rec, new_rec));
  }
  std::unique_ptr<NodeDatabase> other_;
};

TEST_F(RememberedLookupsTest, RememberedAnswersAreWhatTheLookupGives) {
  for (int round = 0; round < 2; ++round) {  // read, then from memory
    SCOPED_TRACE(round);
    LookupRound lookups(db_.get());
    for (int id = 0; id <= 5; ++id) EXPECT_EQ(ById(*other_, id), ById(*db_, id)) << id;
    for (FidoAddress a : {FidoAddress{1, 1, 2, 0}, FidoAddress{1, 1, 9, 0}})
      EXPECT_EQ(ByAddress(*other_, a), ByAddress(*db_, a)) << AddressText(a);
    // A record or nothing, and nothing written where there is none.
    uint32_t ref = 77;
    NodeRecord rec;
    rec.NodeSysop = "untouched";
    EXPECT_FALSE(db_->FindById(4, &ref, &rec));
    EXPECT_EQ(77u, ref);
    EXPECT_EQ("untouched", rec.NodeSysop);
    EXPECT_TRUE(db_->FindById(2, &ref, nullptr));
    EXPECT_TRUE(isam::IsamOK());
  }
}

TEST_F(RememberedLookupsTest, AChangeByAnotherProgramIsSeenByTheNextRound) {
  struct Case {
    const char* what;
    std::function<void()> change;
    int id;
    std::string want;  // "" for no node
  } cases[] = {
      {"a sysop renamed", [&] { Rename(*other_, 2, "Renamed"); }, 2, "2 1:1/2.0 Renamed"},
      {"a node removed",
       [&] {
         NodeRecord gone;
         gone.NodeAddress = {1, 1, 3, 0};
         uint8_t buf[kNodeRecordSize];
         EncodeNodeRecord(gone, buf);
         ASSERT_TRUE(other_->DeleteByKey(buf));
       },
       3, ""},
      {"a new node in the freed number",
       [&] {
         NodeRecord added;
         added.NodeAddress = {1, 1, 7, 0};
         added.NodeSysop = "New";
         ASSERT_TRUE(other_->AddNewNode(&added));
         ASSERT_EQ(3, added.NodeId);
       },
       3, "3 1:1/7.0 New"},  // in the freed slot too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      LookupRound lookups(db_.get());
      for (int id = 1; id <= 4; ++id) ById(*db_, id);
    }
    c.change();
    for (bool in_round : {true, false}) {  // the next round, or a lookup outside one
      LookupRound lookups(in_round ? db_.get() : nullptr);
      EXPECT_EQ(c.want, ById(*db_, c.id)) << in_round;
      EXPECT_EQ(ById(*other_, c.id), ById(*db_, c.id));
    }
  }
  // Within one round the counter is read once: a change meanwhile waits for the next.
  {
    LookupRound lookups(db_.get());
    EXPECT_EQ("2 1:1/2.0 Renamed", ById(*db_, 2));
    Rename(*other_, 2, "Later");
    EXPECT_EQ("2 1:1/2.0 Renamed", ById(*db_, 2));
  }
  LookupRound lookups(db_.get());
  EXPECT_EQ("2 1:1/2.0 Later", ById(*db_, 2));
}

// The epoch stands while the answers would be the same, and moves with a change
// of ours at once and with another program's at the next round.
TEST_F(RememberedLookupsTest, TheAnswersEpochMovesWhenAnAnswerMayHaveChanged) {
  uint32_t epoch = 0;
  {
    LookupRound lookups(db_.get());
    ById(*db_, 1);
    epoch = db_->AnswersEpoch();
    EXPECT_EQ(epoch, db_->AnswersEpoch());
  }
  struct Case {
    const char* what;
    std::function<void()> change;
    bool moves;
  } cases[] = {
      {"nothing changed", [] {}, false},
      {"changed by another program", [&] { Rename(*other_, 2, "Theirs"); }, true},
      {"changed by us", [&] { Rename(*db_, 2, "Ours"); }, true},
      {"nothing changed since", [] {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    LookupRound lookups(db_.get());
    const uint32_t now = db_->AnswersEpoch();
    EXPECT_EQ(c.moves, now != epoch);
    epoch = now;
  }
  // Within one round the counter is read once: another program's change waits for
  // the next.
  {
    LookupRound lookups(db_.get());
    epoch = db_->AnswersEpoch();
    Rename(*other_, 3, "Later");
    EXPECT_EQ(epoch, db_->AnswersEpoch());
  }
  LookupRound lookups(db_.get());
  EXPECT_NE(epoch, db_->AnswersEpoch());
}

TEST_F(RememberedLookupsTest, OwnChangesAreSeenAtOnceEvenWithinARound) {
  LookupRound lookups(db_.get());
  EXPECT_EQ("", ById(*db_, 4));
  EXPECT_EQ("1 1:1/1.0 Sysop 1", ById(*db_, 1));
  Rename(*db_, 1, "Mine");
  EXPECT_EQ("1 1:1/1.0 Mine", ById(*db_, 1));
  ASSERT_TRUE(AddNode({1, 1, 4, 0}, nullptr, "Fourth"));
  EXPECT_EQ("4 1:1/4.0 Fourth", ById(*db_, 4));
  EXPECT_EQ("4 4 Fourth", ByAddress(*db_, {1, 1, 4, 0}));
}

isam::FileBlock* g_holder = nullptr;
int g_waits = 0;
void FailingWait(int) { ADD_FAILURE() << "a remembered answer waited for the files"; }
void ReleasingWait(int) {
  ++g_waits;
  if (g_holder) g_holder->UnlockFileBlock();
  g_holder = nullptr;
}

// Once a round has read the counter, its remembered answers need nothing of the
// files: they are given even while another program holds the pair. Outside a
// round the counter is read again, so the lookup waits for the holder.
TEST_F(RememberedLookupsTest, ARoundReadsTheCounterOnceThenAnswersFromMemory) {
  std::unique_ptr<isam::FileBlock> holder;
  ASSERT_EQ(isam::kOk, isam::FileBlock::Open(dir_ / "ALLNODES", false, false, false, &holder));
  {
    LookupRound lookups(db_.get());
    EXPECT_NE("", ById(*db_, 1));
    EXPECT_EQ("", ById(*db_, 9));
    ASSERT_EQ(isam::kOk, holder->LockFileBlock());
    SetRetryWaitForTesting(FailingWait);
    EXPECT_EQ("1 1:1/1.0 Sysop 1", ById(*db_, 1));
    EXPECT_EQ("", ById(*db_, 9));
  }
  g_holder = holder.get();
  g_waits = 0;
  SetRetryWaitForTesting(ReleasingWait);
  EXPECT_EQ("1 1:1/1.0 Sysop 1", ById(*db_, 1));
  EXPECT_EQ(1, g_waits);
  EXPECT_FALSE(holder->locked());
}

using test::StderrConsole;

TEST(NodeDbDeathTest, KitFailureIsTheNodeFatalReport) {
  test::TempDir dir;
  EXPECT_EXIT(
      {
        static StderrConsole console;
        SetConsole(&console);
        auto db = NodeDatabase::OpenIn(dir.path(), false, false);
        db->ReadNode(3);
      },
      ::testing::ExitedWithCode(0),
      "Fatal Error - Node DATABASE : Unable to read database! Code - 10140");
}

}  // namespace
}  // namespace zk
