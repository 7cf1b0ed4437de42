#include "db/nodedb.h"

#include <gtest/gtest.h>

#include <cstring>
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
  EXPECT_EQ(NumKey(7), NodeKey(1, rec));
  EXPECT_EQ("1:234/5.0              ", NodeKey(2, rec));
  EXPECT_EQ(23u, NodeKey(2, rec).size());
  EXPECT_EQ("JOE SYSOP                ", NodeKey(3, rec));
  EXPECT_EQ(NumKey(1), NodeKey(4, rec));
  rec.NodeFlags = kNodeSendTic;
  EXPECT_EQ(NumKey(0), NodeKey(4, rec));
  EXPECT_EQ(NumKey(0), NodeKey(5, rec));
  EXPECT_EQ("", NodeKey(0, rec));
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
  db_->ClearKey(1);
  while (db_->NextKey(1, &ref, &key)) EXPECT_EQ(expected++, db_->ReadNode(ref).NodeId);
  EXPECT_EQ(105, expected);
}

TEST_F(NodeDbTest, SysopNamesDifferingInCaseShareKeyThree) {
  ASSERT_TRUE(AddNode({1, 1, 1, 0}, nullptr, "Joe Sysop"));
  ASSERT_TRUE(AddNode({1, 1, 2, 0}, nullptr, "JOE SYSOP"));
  uint32_t ref = 0;
  std::string key;
  ASSERT_TRUE(db_->FindKey(3, "JOE SYSOP                ", &ref));
  ASSERT_TRUE(db_->NextKey(3, &ref, &key));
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
  EXPECT_FALSE(db_->FindKey(4, NumKey(1), &found));
  ASSERT_TRUE(db_->FindKey(4, NumKey(0), &found));
  EXPECT_EQ(ref, found);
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
