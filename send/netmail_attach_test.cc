// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "send/netmail_attach.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "fido/stored_message.h"
#include "platform/dir.h"
#include "testing/test_support.h"

namespace zk {
namespace {

TEST(SubjectIndexTest, SubstringsCountAndCaseMatters) {
  SubjectIndex index(
      {std::string("/q/BIGFILE.ZIP /o/ZK000001.TIC") + std::string(42, '\0')});
  std::vector<bool> r = index.Referenced(
      {"FILE.ZIP", "BIGFILE.ZIP", "bigfile.zip", "ZK000001.TIC", "ZK2.TIC"});
  EXPECT_EQ(r, (std::vector<bool>{true, true, false, true, false}));
}

TEST(AttachSubjectsTest, TwoFilesShareASubjectWhileTheyFit) {
  const std::string tic = "/o/ZK000001.TIC";
  struct Case {
    std::vector<std::string> files;
    std::vector<std::string> subjects;
  } cases[] = {
      {{"/q/A.ZIP"}, {"/q/A.ZIP"}},
      {{tic, "/q/A.ZIP"}, {tic + " /q/A.ZIP"}},
      // 15 + 1 + 55 = 71 characters still fit; one more does not.
      {{tic, "/q/" + std::string(52, 'N')}, {tic + " /q/" + std::string(52, 'N')}},
      {{tic, "/q/" + std::string(53, 'N')}, {tic, "/q/" + std::string(53, 'N')}},
  };
  for (const Case& c : cases) EXPECT_EQ(AttachSubjects(c.files), c.subjects);
}

// A configuration with its netmail and work directories under `root`.
ConfigRecord ConfigIn(const test::TempDir& root) {
  ConfigRecord config;
  config.NetMailDir = root / "netmail/";
  config.WorkDir = root / "work/";
  MakeDirectories(config.NetMailDir);
  MakeDirectories(config.WorkDir);
  config.Address[0] = {2, 250, 1, 0};
  return config;
}

// A send is one message per subject, addressed from the address we present to the
// node, with the node's flavour; taking it back leaves no message.
TEST(NetmailAttachTest, SendsOneMessagePerSubjectAndTakesThemBack) {
  test::TempDir root;
  const ConfigRecord config = ConfigIn(root);
  NodeRecord node;
  node.NodeAddress = {2, 250, 7, 3};
  node.NodeSysop = "Bea Sysop";
  struct Case {
    uint16_t flags;
    uint16_t attribute;
  } cases[] = {
      {0, 0x0191},
      {kNodeCrash | kNodeHold, 0x0193},        // crash wins over hold
      {kNodeHold | kNodeDirect, 0x0191 | 0x0200 | 0x0400},
  };
  for (const Case& c : cases) {
    node.NodeFlags = c.flags;
    NetmailAttach attach(config);
    SendReceipt receipt;
    ASSERT_TRUE(attach.Send(node, {"/o/ZK000001.TIC", "/q/A.ZIP"}, &receipt));
    ASSERT_EQ(receipt.items.size(), 1u);
    StoredMessage msg;
    ASSERT_TRUE(ParseStoredMessage(test::ReadFileOrEmpty(receipt.items[0]), &msg));
    EXPECT_EQ(msg.header.Subject, "/o/ZK000001.TIC /q/A.ZIP");
    EXPECT_EQ(msg.header.ToName, "Bea Sysop");
    EXPECT_EQ(msg.header.FromName, "Zelkor v1.0.g2");
    EXPECT_EQ(msg.header.Attribute, c.attribute) << c.flags;
    EXPECT_EQ(msg.dest, node.NodeAddress);
    EXPECT_EQ(msg.orig, (FidoAddress{2, 250, 1, 0}));
    WantedAnswer answer = attach.StillWanted("/q/", {"A.ZIP", "B.ZIP"});
    EXPECT_TRUE(answer.known);
    EXPECT_EQ(answer.wanted, (std::vector<bool>{true, false}));
    attach.TakeBack(receipt);
    EXPECT_TRUE(test::ListDir(config.NetMailDir).empty());
  }
}

// The next message number is kept from one send to the next. The netmail
// directory's time is read before a forward's first send and after its last
// (before and after a send made on its own): what another writer did between two
// forwards is seen; a number taken while a forward goes on is stepped over.
TEST(NetmailAttachTest, NumbersFollowWhatOtherWritersDidBetweenForwards) {
  test::TempDir root;
  const ConfigRecord config = ConfigIn(root);
  NodeRecord node;
  node.NodeAddress = {2, 250, 7, 0};
  // Two subjects: two messages a send.
  const std::vector<std::string> files{"/o/ZK000001.TIC", "/q/" + std::string(60, 'N')};
  NetmailAttach attach(config);
  // Another writer's message; the directory's time moves as its write moves it
  // (set here, so that a coarse clock cannot hide it).
  int stamp = 0;
  auto other_writes = [&](const std::string& name) {
    test::WriteFile(config.NetMailDir + name, "another writer's");
    struct timespec times[2] = {{1000000000 + ++stamp, 0}, {1000000000 + stamp, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, config.NetMailDir.c_str(), times, 0), 0);
  };
  auto numbers = [&](const SendReceipt& receipt) {
    std::string text;
    for (const std::string& path : receipt.items)
      text += (text.empty() ? "" : " ") + path.substr(config.NetMailDir.size());
    return text;
  };
  struct Step {
    const char* what;
    std::function<void()> before;   // before the forward
    std::function<void()> between;  // between its two sends
    bool in_forward;
    std::string first, second;      // the two sends' messages
  } steps[] = {
      {"an empty directory", [] {}, [] {}, true, "2.msg 3.msg", "4.msg 5.msg"},
      {"a message added between forwards", [&] { other_writes("40.msg"); }, [] {}, true,
       "41.msg 42.msg", "43.msg 44.msg"},
      {"our next number taken during a forward", [] {}, [&] { other_writes("47.msg"); },
       true, "45.msg 46.msg", "48.msg 49.msg"},
      {"seen by the forward after", [&] { other_writes("60.MSG"); }, [] {}, true,
       "61.msg 62.msg", "63.msg 64.msg"},
      {"sends on their own", [] {}, [&] { other_writes("70.msg"); }, false,
       "65.msg 66.msg", "71.msg 72.msg"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.before();
    SendReceipt first, second;
    if (s.in_forward) attach.BeginSends();
    ASSERT_TRUE(attach.Send(node, files, &first));
    s.between();
    ASSERT_TRUE(attach.Send(node, files, &second));
    if (s.in_forward) attach.EndSends();
    EXPECT_EQ(numbers(first), s.first);
    EXPECT_EQ(numbers(second), s.second);
  }
  EXPECT_EQ(test::ReadFileOrEmpty(config.NetMailDir + "47.msg"), "another writer's");
}

TEST(NetmailAttachTest, AnUnlistableNetmailDirectoryAnswersNothing) {
  test::TempDir root;
  ConfigRecord config;
  config.NetMailDir = root / "missing/";
  NetmailAttach attach(config);
  WantedAnswer answer = attach.StillWanted("/q/", {"A.ZIP"});
  EXPECT_FALSE(answer.known);
  EXPECT_EQ(answer.log_line,
            "! Unable to read the NetMail directory " + config.NetMailDir +
                ": nothing deleted");
  config.NetMailDir.clear();  // unset would be the current directory
  EXPECT_FALSE(attach.StillWanted("/q/", {"A.ZIP"}).known);
}

TEST(NetmailAttachTest, CarriesNoBlankAndAtMost71Characters) {
  ConfigRecord config;
  NetmailAttach attach(config);
  EXPECT_TRUE(attach.CanCarry("/q/", std::string(68, 'N')));
  EXPECT_FALSE(attach.CanCarry("/q/", std::string(69, 'N')));
  EXPECT_FALSE(attach.CanCarry("/q/", "A B.ZIP"));
}

}  // namespace
}  // namespace zk
