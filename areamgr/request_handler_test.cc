#include "areamgr/request_handler.h"

#include <gtest/gtest.h>

#include "areamgr/replies.h"
#include "core/config.h"
#include "db/nodedb.h"

namespace zk {
namespace {

TEST(AreaMgrNameTest, TrimmedUpperCasedAndNeverEmpty) {
  ConfigRecord c;
  c.AreaMgrName = {"AREAMGR", "FileMgr", "", "", ""};
  EXPECT_TRUE(IsAreaMgrName(c, "AREAMGR"));
  EXPECT_TRUE(IsAreaMgrName(c, "  areamgr \t"));
  EXPECT_FALSE(IsAreaMgrName(c, "FileMgr"));  // a configured name with lower case
  EXPECT_FALSE(IsAreaMgrName(c, "FILEMGR"));
  EXPECT_FALSE(IsAreaMgrName(c, ""));  // the empty entries 3 to 5
  EXPECT_FALSE(IsAreaMgrName(c, "   "));
  EXPECT_FALSE(IsAreaMgrName(c, "AREA MGR"));
}

TEST(PasswordTest, SubjectStartsWithThePassword) {
  NodeRecord n;
  n.AreaMgrPw = "SECRET";
  EXPECT_TRUE(PasswordMatches(n, "SECRET"));
  EXPECT_TRUE(PasswordMatches(n, "sEcReT"));
  EXPECT_TRUE(PasswordMatches(n, "secret and more"));
  EXPECT_TRUE(PasswordMatches(n, "secretive"));
  EXPECT_FALSE(PasswordMatches(n, "SECRE"));
  EXPECT_FALSE(PasswordMatches(n, " SECRET"));
  n.AreaMgrPw = "Secret";  // a stored password with lower case never passes
  EXPECT_FALSE(PasswordMatches(n, "Secret"));
  n.AreaMgrPw = "";  // an empty password never passes
  EXPECT_FALSE(PasswordMatches(n, ""));
  EXPECT_FALSE(PasswordMatches(n, "anything"));
}

TEST(ReplyHeaderTest, AddressesAndAttributesFromTheNode) {
  ConfigRecord c;
  c.Address[0] = {2, 250, 100, 0};
  c.Address[2] = {2, 250, 101, 0};
  NodeRecord n;
  n.NodeSysop = "Sysop";
  n.NodeAddress = {2, 250, 200, 4};
  n.UseAka = 2;
  struct Case {
    uint16_t flags;
    uint16_t attributes;
  } cases[] = {{0, 0x0181},
               {kNodeDirect | kNodeHold, 0x0781},
               {kNodeCrash, 0x0183},
               {0xFF & ~(kNodeDirect | kNodeCrash | kNodeHold), 0x0181}};
  for (const Case& k : cases) {
    n.NodeFlags = k.flags;
    StoredMessageHeader h = ReplyHeader(c, n, "Subj");
    EXPECT_EQ(h.Attribute, k.attributes) << k.flags;
    EXPECT_EQ(h.FromName, "Zelkor v1.0.g2");
    EXPECT_EQ(h.ToName, "Sysop");
    EXPECT_EQ(h.Subject, "Subj");
    EXPECT_EQ((FidoAddress{h.DestZone, h.DestNet, h.DestNode, h.DestPoint}),
              n.NodeAddress);
    EXPECT_EQ((FidoAddress{h.OrigZone, h.OrigNet, h.OrigNode, h.OrigPoint}),
              c.Address[2]);
  }
  n.UseAka = 99;  // out of range: the main address
  StoredMessageHeader h = ReplyHeader(c, n, "S");
  EXPECT_EQ(h.OrigNode, 100);
}

}  // namespace
}  // namespace zk
