// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

// The toss of one TIC with a failure injected at each of its steps (every write,
// flush, rename, link, delete and unnamed file made, and a disk that fills up), each
// followed by a good run of the real zelkor: nothing is lost, nothing is sent
// twice, and the area's FILES.BBS is never left half-written. A failure after the
// file was renamed into its area leaves it there with its TIC inbound, which the
// good run finishes.
//
// The faulty toss runs in a child process, since some failures end the run (a file
// database that cannot be created ends it with level 1, a write that fails inside
// the database kit is a fatal error); the installation is restored from a
// snapshot before each fault. It runs once with every directory on one filesystem
// (renames, links and messages written unnamed), once on one that cannot rename
// without replacing (links), and once with each directory on a filesystem of its
// own that has no unnamed files (copies, and messages under temporary names).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include "core/config.h"
#include "db/areadb.h"
#include "db/nodedb.h"
#include "fido/stored_message.h"
#include "testing/faulty_file_system.h"
#include "testing/test_support.h"
#include "tosser/run_state.h"
#include "tosser/toss.h"

namespace zk {
namespace {

namespace fs = std::filesystem;
using test::Fault;

class TossFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = dir_ / "bbs/";
    snapshot_ = dir_ / "snapshot";
    ASSERT_EQ(test::RunProgram({test::BinPath("zkadmin"), "init", home_}).exit_code, 0);
    Admin({"node", "add", home_, "--address", "2:250/1", "--ticpw", "UP"});
    Admin({"node", "add", home_, "--address", "2:250/2", "--ticpw", "D2"});
    Admin(
        {"node", "add", home_, "--address", "2:250/3", "--ticpw", "D3", "--flags", "8"});
    // The area keeps FILES.BBS (flags 16 + 256): its rewrite is a step too.
    Admin({"area", "add", home_, "--tag", "AREA1", "--wcarea", "1", "--recv", "1",
           "--send", "2,3", "--flags", "272"});
    // A first file makes the file database; the one under test is added to it.
    DropTic("FIRST.TIC", "FIRST.ZIP");
    ASSERT_EQ(Zelkor(), 0);
    for (const std::string& m : test::ListDir(home_ + "netmail/"))
      DeleteFile(home_ + "netmail/" + m);
    DropTic("HELLO.TIC", "HELLO.ZIP");
    fs::copy(home_, snapshot_, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  }
  void Admin(std::vector<std::string> args) {
    args.insert(args.begin(), test::BinPath("zkadmin"));
    ASSERT_EQ(test::RunProgram(args).exit_code, 0);
  }
  void DropTic(const std::string& tic, const std::string& file) {
    test::WriteFile(home_ + "inbound/" + file, Data(file));
    test::WriteFile(home_ + "inbound/" + tic, "Area AREA1\r\nFile " + file +
                                                  "\r\nDesc words for the index\r\n"
                                                  "From 2:250/1\r\nPw UP\r\n");
  }
  static std::string Data(const std::string& file) {
    return std::string(20000, 'x') + "data of " + file;
  }
  int Zelkor() { return test::RunProgram({home_ + "zelkor", "FILE", "-NOCRC"}).exit_code; }
  void Restore() {
    fs::remove_all(home_);
    fs::copy(snapshot_, home_, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  }

  // Tosses HELLO.TIC in a child process with `fault` planned; returns the counts
  // of what the toss did.
  test::Counts FaultyToss(const Fault& fault, bool separate, bool no_replace_refused = false) {
    const std::string counts_file = dir_ / "counts";
    pid_t pid = fork();
    if (pid == 0) {
      // The run's own console lines (fatal errors among them) are not the test's.
      int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, 1);
      std::string raw = test::ReadFileOrEmpty(home_ + "ZKCONFIG.DAT");
      ConfigRecord config = DecodeConfig(reinterpret_cast<const uint8_t*>(raw.data()));
      MakewildRecord makewild;
      if (!ReadMakewild(config.WildCatHome, &makewild)) _exit(2);
      auto areas = AreaDatabase::OpenIn(config.DataDir, false, false);
      auto nodes = NodeDatabase::OpenIn(config.DataDir, false, false);
      if (!areas || !nodes) _exit(3);
      TossContext ctx{&config, &makewild, areas.get(), nodes.get(), kSwitchNoCrc, home_};
      RunState state;
      ctx.state = &state;
      std::unique_ptr<Outbound> outbound = MakeOutbound(config);
      ctx.outbound = outbound.get();
      test::FaultyFileSystem faulty;
      faulty.SeparateDirectories(separate);
      faulty.RefuseNoReplace(no_replace_refused);
      if (separate) faulty.RefuseUnnamed(test::FaultyFileSystem::Unnamed::kFiles);
      {
        ScopedFileSystem use(&faulty);
        faulty.Plan(fault);
        ProcessTic(ctx, DirEntry{"HELLO.TIC", 0}, config.InboundDir);
      }
      const test::Counts& c = faulty.counts();
      std::ofstream(counts_file) << c.writes << " " << c.syncs << " " << c.renames << " "
                                 << c.links << " " << c.removes << " " << c.bytes << " "
                                 << c.unnamed;
      areas->Done();
      nodes->Done();
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A fault may end the toss early (exit 1, a fatal error's 0); a set-up that
    // fails does not.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) < 2) << status;
    test::Counts c;
    std::ifstream(counts_file) >> c.writes >> c.syncs >> c.renames >> c.links >>
        c.removes >> c.bytes >> c.unnamed;
    fs::remove(counts_file);
    return c;
  }

  // After the good run: HELLO.ZIP is tossed and listed once, and each downlink has
  // exactly one send of it.
  void ExpectTossedAndSentOnce(const Fault& fault) {
    // A failed delete of the inbound copy, after its TIC is gone, leaves that copy
    // behind: the file is tossed all the same.
    std::vector<std::string> inbound = test::ListDir(home_ + "inbound/");
    if (fault.kind == Fault::kRemove && inbound == std::vector<std::string>{"HELLO.ZIP"})
      inbound.clear();
    EXPECT_EQ(inbound, std::vector<std::string>{});
    EXPECT_TRUE(test::ListDir(home_ + "badtic/").empty());
    EXPECT_EQ(test::ReadFileOrEmpty(home_ + "wildcat/files/1/HELLO.ZIP"), Data("HELLO.ZIP"));
    EXPECT_EQ(test::ReadFileOrEmpty(home_ + "queue/HELLO.ZIP"), Data("HELLO.ZIP"));
    test::RunResult dump =
        test::RunProgram({test::BinPath("zkadmin"), "dump", "files", home_, "1"});
    EXPECT_EQ(dump.exit_code, 0) << dump.err;
    size_t listed = 0;
    for (size_t at = 0; (at = dump.out.find("\"HELLO.ZIP\"", at)) != std::string::npos;
         ++at)
      ++listed;
    EXPECT_EQ(listed, 1u) << dump.out;
    // FILES.BBS is whole: the old list, or the old list and the new line (a failed
    // rewrite leaves the old one and no temporary beside it).
    const std::string first = "FIRST.ZIP    words for the index\r\n";
    const std::string list = test::ReadFileOrEmpty(home_ + "wildcat/files/1/FILES.BBS");
    EXPECT_TRUE(list == first || list == first + "HELLO.ZIP    words for the index\r\n") << list;
    EXPECT_EQ(test::ListDir(home_ + "wildcat/files/1/"),
              (std::vector<std::string>{"FILES.BBS", "FIRST.ZIP", "HELLO.ZIP"}));

    std::map<uint16_t, int> queued, tics;  // by destination node
    for (const std::string& name : test::ListDir(home_ + "netmail/")) {
      if (!name.ends_with(".msg")) continue;
      StoredMessage msg;
      ASSERT_TRUE(ParseStoredMessage(test::ReadFileOrEmpty(home_ + "netmail/" + name), &msg))
          << name;
      const std::string& subject = msg.header.Subject;
      if (subject.find(home_ + "queue/HELLO.ZIP") != std::string::npos)
        ++queued[msg.dest.node];
      std::smatch m;
      if (std::regex_search(subject, m, std::regex("ZK[0-9]{6}\\.TIC"))) {
        ++tics[msg.dest.node];
        EXPECT_TRUE(test::FileExistsAt(home_ + "outtic/" + m.str())) << subject;
      }
    }
    EXPECT_EQ(queued, (std::map<uint16_t, int>{{2, 1}, {3, 1}}));
    EXPECT_EQ(tics, (std::map<uint16_t, int>{{2, 1}}));
  }

  test::TempDir dir_;
  std::string home_, snapshot_;
};

TEST_F(TossFaultTest, AFailureAtAnyStepLosesNothingAndTheNextRunSendsNothingTwice) {
  // One filesystem (the file renamed into its area), one that cannot rename without
  // replacing (linked there), directories on filesystems of their own (copied).
  enum Where { kOne, kNoReplaceRefused, kSeparate };
  for (Where where : {kOne, kNoReplaceRefused, kSeparate}) {
    const bool separate = where == kSeparate, refused = where == kNoReplaceRefused;
    SCOPED_TRACE(separate  ? "directories on filesystems of their own"
                 : refused ? "one filesystem without renames that never replace"
                           : "one filesystem");
    Restore();
    test::Counts steps = FaultyToss(Fault{}, separate, refused);
    ASSERT_GT(steps.writes, 0);
    for (const Fault& fault : test::EveryFault(steps)) {
      SCOPED_TRACE(fault.Name());
      Restore();
      FaultyToss(fault, separate, refused);
      ASSERT_EQ(Zelkor(), 0);
      ExpectTossedAndSentOnce(fault);
      if (HasFatalFailure()) return;
    }
  }
}

// The area's first file database is made by the toss: a failure at any write,
// flush, rename or link of its files, or a disk that fills up while they are
// written, leaves no half-made database behind (a short word index was called
// damaged by every later run, and the area's files never moved again). The next
// good run makes it and tosses the file.
TEST_F(TossFaultTest, AFailureWhileTheFirstFileDatabaseIsMadeLeavesNoneHalfMade) {
  const std::string filedb = home_ + "wildcat/filedb/";
  for (const std::string& name : test::ListDir(filedb)) DeleteFile(filedb + name);
  fs::remove_all(snapshot_);
  fs::copy(home_, snapshot_, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  // Each kind of step, counted on the database's files alone (a fault aimed at
  // them counts only their calls), then failed at each of them.
  const std::string aim = "/filedb/";  // the files and their temporaries
  std::vector<Fault> faults;
  for (Fault::Kind kind : {Fault::kWrite, Fault::kSync, Fault::kRename, Fault::kLink}) {
    Restore();
    test::Counts c = FaultyToss(Fault{kind, 1u << 30, aim}, false);
    const int n = kind == Fault::kWrite ? c.writes
                  : kind == Fault::kSync ? c.syncs
                  : kind == Fault::kRename ? c.renames
                                           : c.links;
    for (int i = 1; i <= n; ++i) faults.push_back({kind, static_cast<uint64_t>(i), aim});
  }
  Restore();
  const uint64_t bytes = FaultyToss(Fault{Fault::kDiskFull, 1u << 30, aim}, false).bytes;
  ASSERT_GT(bytes, 16384u);  // the word index's bucket table alone
  for (uint64_t fits : {uint64_t{0}, uint64_t{1}, uint64_t{4096}, bytes / 2, bytes - 1})
    faults.push_back({Fault::kDiskFull, fits, aim});
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.Name());
    Restore();
    FaultyToss(fault, false);
    // Whole or not at all: the three files together, or none of them.
    std::vector<std::string> made;
    for (const std::string& name : test::ListDir(filedb))
      if (name.rfind("ALLFILES.", 0) == 0) made.push_back(name);
    if (!made.empty()) {
      EXPECT_EQ(made, (std::vector<std::string>{"ALLFILES.DAT", "ALLFILES.IX", "ALLFILES.QX"}));
      EXPECT_GE(fs::file_size(filedb + "ALLFILES.QX"), 16384u);
    }
    ASSERT_EQ(Zelkor(), 0);
    ExpectTossedAndSentOnce(fault);
    EXPECT_EQ(fs::file_size(filedb + "ALLFILES.QX") >= 16384u, true);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace zk
