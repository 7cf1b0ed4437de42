// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

// End-to-end tests of `zelkor FILE` in a FidoNet chain: long file names as other
// tossers write them, TICs that loop back to us, and our files carried by real
// mailers (crashmail turns our file-attach messages into flow files, binkd carries
// them over loopback to a second installation of ours).
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <thread>

#include "tests/e2e/binkd_support.h"
#include "tests/e2e/crashmail_support.h"
#include "tests/e2e/zelkor_e2e_support.h"

namespace zk::test {
namespace {

constexpr char kLongName[] = "Very_Long_File_Name_2026.tar.gz";

// A TIC with `name_lines` ("File ...", "Lfile ...") for a file holding `data`,
// stored in the inbound directory of `inst` as `disk_name` (none when empty).
struct TicDrop {
  std::string tic_name;
  std::vector<std::string> name_lines;
  std::string disk_name;
  std::string area = "TESTAREA";
  std::string path_lines;  // in front of the uplink's Path line
  std::string from = "2:250/1", pw = "SECRET";
  std::string to = "2:250/100";  // the To line: us
};

void DropTicInto(const Installation& inst, const TicDrop& d, const std::string& data) {
  std::string text = "Area " + d.area + "\r\n";
  for (const std::string& line : d.name_lines) text += line + "\r\n";
  text += "Desc A file from " + d.from + "\r\nCrc " + CrcText(data) + "\r\nOrigin " +
          d.from + "\r\nFrom " + d.from + "\r\nTo " + d.to + "\r\n" + d.path_lines + "Path " + d.from +
          " 1797958599 Tue Dec 22 16:56:39 2026 UTC\r\nSeenby " + d.from + "\r\nPw " +
          d.pw + "\r\n";
  WriteFile(inst / "inbound/" + d.tic_name, text);
  if (!d.disk_name.empty()) WriteFile(inst / "inbound/" + d.disk_name, data);
}

// An installation where node 1 (2:250/1) is the uplink and node 2 (2:250/2) a
// downlink that takes TIC files; TESTAREA feeds file area 1, PASSTHRU is a
// pass-through area.
struct Chain {
  Chain() {
    EXPECT_EQ(inst.AddNode("2:250/1", "SECRET", 9, "Up Link"), 1);
    EXPECT_EQ(inst.AddNode("2:250/2", "PW2", 9, "Down Two"), 2);
    EXPECT_EQ(inst.AddArea("TESTAREA", 1, "1", "2"), 1);
    EXPECT_EQ(inst.AddArea("PASSTHRU", 0, "1", "2"), 2);
  }
  void DropTic(const std::string& tic_name, const std::vector<std::string>& name_lines,
               const std::string& disk_name, const std::string& area = "TESTAREA",
               const std::string& path_lines = "") const {
    TicDrop d;
    d.tic_name = tic_name;
    d.name_lines = name_lines;
    d.disk_name = disk_name;
    d.area = area;
    d.path_lines = path_lines;
    DropTicInto(inst, d, data);
  }
  std::vector<std::string> FileDb(int area) const {
    return JsonLines(inst.Admin({"dump", "files", std::to_string(area)}));
  }
  std::vector<std::string> OutboundTics() const {
    return Matching(inst.Files("outtic"), "ZK[0-9]{6}\\.TIC");
  }
  // The subjects of the messages in the netmail directory, one per line.
  std::string Subjects() const {
    std::string all;
    for (const std::string& m : Matching(inst.Files("netmail"), "[0-9]+\\.msg")) {
      std::string subject = ReadFileOrEmpty(inst / "netmail/" + m).substr(72, 72);
      all += subject.substr(0, subject.find('\0')) + "\n";
    }
    return all;
  }
  Installation inst;
  const std::string data = "long-named file data " + std::string(3000, 'd');
};

TEST(LongNameTest, BothFormsGoIntoTheAreaUnderAnAliasAndOnUnderTheNameReceived) {
  struct Case {
    const char* what;
    std::vector<std::string> name_lines;
    std::string disk_name;    // as the mailer stored the file
    std::string dos_name;     // as the area lists it
  } cases[] = {
      {"long name in File", {std::string("File ") + kLongName}, kLongName,
       "VERY_L~1.GZ"},
      {"short File, long Lfile, the file under the long name",
       {"File VERYLO~1.GZ", std::string("Lfile ") + kLongName}, kLongName,
       "VERY_L~1.GZ"},
      {"short File, long Fullname, the file under the short name",
       {"File VERYLONG.TGZ", std::string("Fullname ") + kLongName}, "VERYLONG.TGZ",
       "VERYLONG.TGZ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Chain chain;
    chain.DropTic("LONG.TIC", c.name_lines, c.disk_name);
    RunResult r = chain.inst.Zelkor({"FILE"});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    std::string log = chain.inst.Log();
    EXPECT_TRUE(chain.inst.Files("inbound").empty()) << log;

    // In the area: the DOS name on disk and in the file database, the long name
    // at the start of the long description.
    EXPECT_EQ(chain.inst.Files("wildcat/files/1"), std::vector<std::string>{c.dos_name});
    EXPECT_EQ(ReadFileOrEmpty(chain.inst / "wildcat/files/1/" + c.dos_name), chain.data);
    std::vector<std::string> files = chain.FileDb(1);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(JsonField(files[0], "FileName"), c.dos_name);
    EXPECT_EQ(JsonField(files[0], "LongDescription").rfind(kLongName, 0), 0u) << files[0];
    EXPECT_TRUE(Contains(
        log, "* " + c.dos_name + " Successfully added to WildCat! Area Number 1\r\n"))
        << log;
    EXPECT_EQ(ReadFileOrEmpty(chain.inst / "RUNLATER.LST"),
              chain.inst / "wildcat/files/1/" + c.dos_name + "\r\n");

    // On to the downlink under the name the file came by, with the TIC's name
    // lines as received.
    EXPECT_EQ(chain.inst.Files("queue"), std::vector<std::string>{c.disk_name});
    EXPECT_TRUE(Contains(chain.Subjects(), chain.inst / "queue/" + c.disk_name + "\n"))
        << chain.Subjects();
    std::vector<std::string> tics = chain.OutboundTics();
    ASSERT_EQ(tics.size(), 1u);
    std::string tic = ReadFileOrEmpty(chain.inst / "outtic/" + tics[0]);
    for (const std::string& line : c.name_lines)
      EXPECT_TRUE(Contains(tic, "\r\n" + line + "\r\n")) << tic;
  }
}

TEST(LongNameTest, TwoLongNamesWithOneBeginningGetTwoAliases) {
  Chain chain;
  chain.DropTic("ONE.TIC", {std::string("File ") + kLongName}, kLongName);
  ASSERT_EQ(chain.inst.Zelkor({"FILE"}).exit_code, 0);
  chain.DropTic("TWO.TIC", {"File Very_Long_File_Name_2027.tar.gz"},
                "Very_Long_File_Name_2027.tar.gz");
  ASSERT_EQ(chain.inst.Zelkor({"FILE"}).exit_code, 0);
  EXPECT_EQ(chain.inst.Files("wildcat/files/1"),
            (std::vector<std::string>{"VERY_L~1.GZ", "VERY_L~2.GZ"}));
  std::vector<std::string> files = chain.FileDb(1);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(JsonField(files[1], "FileName"), "VERY_L~2.GZ");
  EXPECT_EQ(JsonField(files[1], "LongDescription"), "Very_Long_File_Name_2027.tar.gz");
}

TEST(LongNameTest, TheAnnounceDatabaseNamesTheAlias) {
  Chain chain;
  chain.inst.Admin({"area", "set", "TESTAREA", "--flags", "17"});  // active, announce
  chain.DropTic("LONG.TIC", {std::string("File ") + kLongName}, kLongName);
  ASSERT_EQ(chain.inst.Zelkor({"FILE", "-UpdateAnnounce"}).exit_code, 0);
  std::vector<std::string> records = JsonLines(chain.inst.Admin({"dump", "announce"}));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(JsonField(records[0], "FileName"), "VERY_L~1.GZ") << records[0];
}

// A run killed after the file was placed in the area leaves the TIC inbound, and
// its file beside it (placed as a link to the inbound file) or only in the area
// (renamed there); the next run must not take a second alias.
TEST(LongNameTest, ATicProcessedAgainAfterAKillKeepsItsAlias) {
  for (bool renamed : {false, true})
  for (bool listed : {false, true}) {
    SCOPED_TRACE(listed ? "killed after the listing" : "killed before the listing");
    SCOPED_TRACE(renamed ? "renamed into the area" : "linked into the area");
    Chain chain;
    chain.DropTic("LONG.TIC", {std::string("File ") + kLongName}, kLongName);
    std::string tic = ReadFileOrEmpty(chain.inst / "inbound/LONG.TIC");
    std::string inbound = chain.inst / "inbound/" + kLongName;
    std::string placed = chain.inst / "wildcat/files/1/VERY_L~1.GZ";
    if (listed) {
      ASSERT_EQ(chain.inst.Zelkor({"FILE"}).exit_code, 0);
      WriteFile(chain.inst / "inbound/LONG.TIC", tic);
      if (renamed)  // moved there after the TIC arrived
        ASSERT_EQ(utimensat(AT_FDCWD, placed.c_str(), nullptr, 0), 0);
      else
        ASSERT_EQ(link(placed.c_str(), inbound.c_str()), 0);
    } else if (renamed) {
      ASSERT_EQ(rename(inbound.c_str(), placed.c_str()), 0);
    } else {
      ASSERT_EQ(link(inbound.c_str(), placed.c_str()), 0);
    }
    ASSERT_EQ(chain.inst.Zelkor({"FILE"}).exit_code, 0);
    EXPECT_EQ(chain.inst.Files("wildcat/files/1"),
              std::vector<std::string>{"VERY_L~1.GZ"});
    std::vector<std::string> files = chain.FileDb(1);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(JsonField(files[0], "LongDescription"), kLongName);
    EXPECT_TRUE(chain.inst.Files("inbound").empty());
    EXPECT_TRUE(chain.inst.Files("badtic").empty());
    EXPECT_EQ(ReadFileOrEmpty(placed), chain.data);
  }
}

TEST(LongNameTest, APassThroughAreaForwardsUnderTheLongName) {
  Chain chain;
  chain.DropTic("PT.TIC", {std::string("File ") + kLongName}, kLongName, "PASSTHRU");
  ASSERT_EQ(chain.inst.Zelkor({"FILE"}).exit_code, 0);
  EXPECT_TRUE(chain.inst.Files("inbound").empty()) << chain.inst.Log();
  EXPECT_EQ(ReadFileOrEmpty(chain.inst / "queue/" + kLongName), chain.data);
  EXPECT_TRUE(chain.inst.Files("wildcat/files/1").empty());
  std::vector<std::string> tics = chain.OutboundTics();
  ASSERT_EQ(tics.size(), 1u);
  EXPECT_TRUE(Contains(ReadFileOrEmpty(chain.inst / "outtic/" + tics[0]),
                       std::string("\r\nFile ") + kLongName + "\r\n"));
  EXPECT_TRUE(Contains(chain.Subjects(), chain.inst / "queue/" + kLongName))
      << chain.Subjects();
}

TEST(LongNameTest, NamesThatCannotBeUsedGoToBadOnceWithTheReason) {
  struct Case {
    const char* what;
    std::vector<std::string> name_lines;
    std::string disk_name;
    const char* log_line;
  } cases[] = {
      {"longer than 255", {"File " + std::string(300, 'n') + ".zip"}, "",
       "! File name in TIC file is longer than 255 characters: \"nnnn"},
      {"control characters", {"File a\x01" "b.zip"}, "a\x01" "b.zip",
       "! File name in TIC file holds control characters: \"a?b.zip\""},
      {"a DOS path", {"File SUB\\EVIL.ZIP"}, "",
       "! File name in TIC file is not a plain file name: \"SUB\\EVIL.ZIP\""},
      {"a path in Lfile", {"File EVIL.ZIP", "Lfile ../../EVIL.ZIP"}, "EVIL.ZIP",
       "! File name in TIC file is not a plain file name: \"../../EVIL.ZIP\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Chain chain;
    chain.DropTic("BADNAME.TIC", c.name_lines, c.disk_name);
    ASSERT_EQ(chain.inst.Zelkor({"FILE"}).exit_code, 0);
    std::string log = chain.inst.Log();
    EXPECT_TRUE(Contains(log, c.log_line)) << log;
    EXPECT_TRUE(FileExistsAt(chain.inst / "badtic/BADNAME.TIC"));
    EXPECT_FALSE(FileExistsAt(chain.inst / "inbound/BADNAME.TIC"));
    EXPECT_TRUE(chain.inst.Files("queue").empty());
    EXPECT_TRUE(chain.OutboundTics().empty());
  }
}

TEST(LongNameTest, ANameAMessageSubjectCannotCarryIsNotForwarded) {
  // The mailer reads a file-attach subject as paths separated by blanks.
  Chain chain;
  chain.DropTic("BLANK.TIC", {"File my file.zip"}, "my file.zip");
  ASSERT_EQ(chain.inst.Zelkor({"FILE"}).exit_code, 0);
  std::string log = chain.inst.Log();
  EXPECT_TRUE(Contains(log, "! File name cannot be sent in a file-attach message"))
      << log;
  EXPECT_TRUE(FileExistsAt(chain.inst / "badtic/BLANK.TIC"));
  EXPECT_TRUE(FileExistsAt(chain.inst / "badtic/my file.zip"));
  EXPECT_TRUE(chain.inst.Files("queue").empty());
  EXPECT_TRUE(chain.OutboundTics().empty());

  // An area without downlinks takes it under an alias.
  chain.inst.Admin({"area", "set", "TESTAREA", "--send", ""});
  ASSERT_EQ(chain.inst.Zelkor({"FILE", "-TossBad"}).exit_code, 0);
  EXPECT_EQ(chain.inst.Files("wildcat/files/1"), std::vector<std::string>{"MYFILE~1.ZIP"});
  EXPECT_TRUE(chain.inst.Files("badtic").empty()) << chain.inst.Log();
}

TEST(LongNameTest, ALongNameASubjectCannotCarryGoesOnUnderTheShortName) {
  // The file arrived under its long name, which holds blanks; the TIC's short name
  // can be sent, and the downlink's TIC names both as they came.
  Chain chain;
  const std::string long_name = "Very Long File Name 2026.tar.gz";
  chain.DropTic("SHORT.TIC", {"File VERYLO~1.GZ", "Lfile " + long_name}, long_name);
  ASSERT_EQ(chain.inst.Zelkor({"FILE"}).exit_code, 0);
  std::string log = chain.inst.Log();
  EXPECT_FALSE(Contains(log, "! File name cannot be sent")) << log;
  EXPECT_TRUE(chain.inst.Files("badtic").empty()) << log;
  EXPECT_TRUE(chain.inst.Files("inbound").empty()) << log;
  EXPECT_EQ(chain.inst.Files("queue"), std::vector<std::string>{"VERYLO~1.GZ"});
  EXPECT_EQ(ReadFileOrEmpty(chain.inst / "queue/VERYLO~1.GZ"), chain.data);
  std::vector<std::string> tics = chain.OutboundTics();
  ASSERT_EQ(tics.size(), 1u);
  std::string tic = ReadFileOrEmpty(chain.inst / "outtic/" + tics[0]);
  EXPECT_TRUE(Contains(tic, "\r\nFile VERYLO~1.GZ\r\n")) << tic;
  EXPECT_TRUE(Contains(tic, "\r\nLfile " + long_name + "\r\n")) << tic;
  EXPECT_TRUE(Contains(chain.Subjects(), chain.inst / "queue/VERYLO~1.GZ"))
      << chain.Subjects();
  EXPECT_EQ(chain.inst.Files("wildcat/files/1").size(), 1u);
}

TEST(LoopTest, ATicWhosePathNamesUsHasLoopedAndGoesToBad) {
  // Our main address is 2:250/100; 2:250/101 is an AKA of ours.
  Chain chain;
  ConfigRecord config = chain.inst.Config();
  config.Address[3] = {2, 250, 101, 0};
  chain.inst.WriteConfig(config);
  struct Case {
    const char* what;
    std::string path_lines;
    bool looped;
  } cases[] = {
      {"our main address", "Path 2:250/100 1797950000 Tue Dec 22 14:33:20 2026 UTC\r\n",
       true},
      {"an AKA, with a domain", "Path 2:250/101.0@fidonet 1797950000\r\n", true},
      {"only other systems", "Path 2:250/7 1797950000\r\n", false},
      {"a point of ours is another system", "Path 2:250/100.1 1797950000\r\n", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string tic = "LOOP" + std::to_string(++n) + ".TIC";
    std::string file = "LOOP" + std::to_string(n) + ".ZIP";
    chain.DropTic(tic, {"File " + file}, file, "TESTAREA", c.path_lines);
    ASSERT_EQ(chain.inst.Zelkor({"FILE"}).exit_code, 0);
    EXPECT_EQ(FileExistsAt(chain.inst / "badtic/" + tic), c.looped);
    EXPECT_EQ(FileExistsAt(chain.inst / "badtic/" + file), c.looped);
    EXPECT_EQ(FileExistsAt(chain.inst / "wildcat/files/1/" + file), !c.looped);
    EXPECT_EQ(FileExistsAt(chain.inst / "queue/" + file), !c.looped);
  }
  std::string log = chain.inst.Log();
  EXPECT_TRUE(Contains(log,
                       "   ! Looped TIC: its Path already names our address "
                       "2:250/100.0\r\n"))
      << log;
  EXPECT_TRUE(Contains(log,
                       "   ! Looped TIC: its Path already names our address "
                       "2:250/101.0\r\n"))
      << log;
  EXPECT_EQ(chain.OutboundTics().size(), 2u);  // the two that did not loop
}

// A TIC from an uplink without a password, without Pw, Size, Path and Seenby lines
// and addressed to us: the downlink's copy is addressed to it, carries its
// password, the file's size, our Path line and Seenby lines naming it and us.
TEST(RewriteEndToEndTest, TheDownlinksCopySpeaksForTheDownlinkAndForUs) {
  Installation inst;
  ASSERT_EQ(inst.AddNode("2:250/1", "", 9, "Up Link"), 1);
  ASSERT_EQ(inst.AddNode("2:250/2", "PW2", 9, "Down Two"), 2);
  ASSERT_EQ(inst.AddArea("TESTAREA", 1, "1", "2"), 1);
  const std::string data = "bare TIC";
  WriteFile(inst / "inbound/BARE.TIC", "Area TESTAREA\r\nFile BARE.ZIP\r\nCrc " +
                                           CrcText(data) +
                                           "\r\nFrom 2:250/1\r\nTo 2:250/100\r\n");
  WriteFile(inst / "inbound/BARE.ZIP", data);
  ASSERT_EQ(inst.Zelkor({"FILE"}).exit_code, 0);
  std::vector<std::string> tics = Matching(inst.Files("outtic"), "ZK[0-9]{6}\\.TIC");
  ASSERT_EQ(tics.size(), 1u) << inst.Log();
  std::string copy = ReadFileOrEmpty(inst / "outtic/" + tics[0]);
  EXPECT_TRUE(std::regex_match(
      copy, std::regex("Area TESTAREA\r\nFile BARE\\.ZIP\r\nCrc " + CrcText(data) +
                       "\r\nFrom 2:250/100\\.0\r\nTo 2:250/2\\.0\r\nSize 8\r\n"
                       "Path 2:250/100\\.0 [0-9]+ Tue Sep 3 09:05:[0-9]{2} 2024 GMT\r\n"
                       "Seenby 2:250/2\\.0\r\nSeenby 2:250/100\\.0\r\nPw PW2\r\n")))
      << copy;
}

// --- mailers ----------------------------------------------------------------

// The paths that the flow files below `outbound` list.
std::vector<std::string> FlowEntries(const std::string& outbound) {
  std::vector<std::string> entries;
  for (const auto& [flow, names] : FlowFiles(outbound))
    for (const std::string& entry : FlowFileEntries(outbound + flow)) entries.push_back(entry);
  return entries;
}

// The file names that the flow files of each node list: "00fa0002" -> names,
// whatever the flavour.
std::map<std::string, std::set<std::string>> NamesByNode(const std::string& outbound) {
  std::map<std::string, std::set<std::string>> by_node;
  for (const auto& [flow, names] : FlowFiles(outbound))
    by_node[flow.substr(0, flow.find('.'))].insert(names.begin(), names.end());
  return by_node;
}

// crashmail, with and without ALLOWKILLSENT, turns the file-attach messages of a
// real FILE run into flow files and copies the files into its own outbound; the
// next run's clean-up then frees our queue and outbound TICs in both cases (without
// ALLOWKILLSENT the messages stay, marked Sent), and crashmail's copies stay for
// the mailer.
TEST(CrashmailChainTest, OurAttachesAreRoutedAndTheNextCleanUpFreesTheQueue) {
  if (!CrashmailInstalled())
    GTEST_SKIP() << "crashmail is not installed (scripts/bootstrap.sh installs it)";
  for (bool allow_kill_sent : {true, false}) {
    SCOPED_TRACE(allow_kill_sent ? "ALLOWKILLSENT" : "without ALLOWKILLSENT");
    Chain chain;
    // Node 3 takes the file without TIC files, by crash.
    ASSERT_EQ(chain.inst.AddNode("2:250/3", "PW3", 8 | 32, "Down Three"), 3);
    chain.inst.Admin({"area", "set", "TESTAREA", "--send", "2,3"});
    chain.DropTic("HELLO.TIC", {"File HELLO.ZIP"}, "HELLO.ZIP");
    ASSERT_EQ(chain.inst.Zelkor({"FILE"}).exit_code, 0);
    ASSERT_EQ(chain.inst.Files("queue"), std::vector<std::string>{"HELLO.ZIP"});
    std::vector<std::string> tics = chain.OutboundTics();
    ASSERT_EQ(tics.size(), 1u);
    std::vector<std::string> messages =
        Matching(chain.inst.Files("netmail"), "[0-9]+\\.msg");
    ASSERT_FALSE(messages.empty());

    TempDir crashmail;
    CrashmailSetup setup;
    setup.dir = crashmail.path();
    setup.netmail_dir = chain.inst / "netmail/";
    setup.nodes = {"2:250/2.0", "2:250/3.0"};
    setup.allow_kill_sent = allow_kill_sent;
    std::map<std::string, std::set<std::string>> flows;
    ASSERT_TRUE(RunCrashmailScan(setup, &flows));
    std::string outbound = crashmail / "outbound/";
    EXPECT_EQ(NamesByNode(outbound),
              (std::map<std::string, std::set<std::string>>{
                  {"00fa0002", {tics[0], "HELLO.ZIP"}}, {"00fa0003", {"HELLO.ZIP"}}}))
        << ReadFileOrEmpty(crashmail / "crashmail.log");
    for (const std::string& m : messages) {
      std::string bytes = ReadFileOrEmpty(chain.inst / "netmail/" + m);
      if (allow_kill_sent) {
        EXPECT_TRUE(bytes.empty()) << m << " was not deleted";
      } else {
        ASSERT_GE(bytes.size(), 190u) << m;
        uint16_t attr = static_cast<uint8_t>(bytes[186]) |
                        static_cast<uint16_t>(static_cast<uint8_t>(bytes[187]) << 8);
        EXPECT_EQ(attr & 0x0008, 0x0008) << m << " is not marked Sent";
      }
    }

    // The next FILE run frees what crashmail has taken over.
    ASSERT_EQ(chain.inst.Zelkor({"FILE"}).exit_code, 0);
    EXPECT_TRUE(chain.inst.Files("queue").empty());
    EXPECT_TRUE(chain.OutboundTics().empty());
    std::string log = chain.inst.Log();
    EXPECT_TRUE(Contains(log, "   * Deleted sent file : \"HELLO.ZIP\"\r\n")) << log;
    EXPECT_TRUE(Contains(log, "   * Deleted OLD tic file : \"" + tics[0] + "\"\r\n"))
        << log;
    // What the flow files list is crashmail's own copy, still whole.
    std::vector<std::string> entries = FlowEntries(outbound);
    EXPECT_EQ(entries.size(), 3u);
    for (const std::string& entry : entries) {
      EXPECT_EQ(entry.rfind(outbound, 0), 0u) << entry;
      if (entry.substr(entry.rfind('/') + 1) == "HELLO.ZIP") {
        EXPECT_EQ(ReadFileOrEmpty(entry), chain.data);
      }
    }
  }
}

// The processes whose command line holds `text`.
int ProcessesNaming(const std::string& text) {
  int count = 0;
  DIR* proc = opendir("/proc");
  if (!proc) return 0;
  while (dirent* e = readdir(proc)) {
    if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
    std::string cmdline = ReadFileOrEmpty(std::string("/proc/") + e->d_name + "/cmdline");
    if (Contains(cmdline, text)) ++count;
  }
  closedir(proc);
  return count;
}

// Waits up to a minute for `dir` to hold `name`.
bool Arrives(const std::string& dir, const std::string& name) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    if (FileExistsAt(dir + name)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return FileExistsAt(dir + name);
}

// Two installations of ours linked both ways: A (2:250/100) forwards a long-named
// file to its downlink B (2:250/2), B forwards a file of its own uplink to A.
// A also passes on two TICs as other tossers write them: a bare one without Path,
// To, Size and Seenby lines, and one with 5D addresses in every address line.
// Each one's crashmail turns the attaches into flow files; B's binkd listens on a
// free loopback port, A's binkd calls it once, and the one session carries the
// files both ways; then each `zelkor FILE` tosses what it received.
TEST(BinkdChainTest, FilesPassBetweenTwoInstallationsInBothDirections) {
  if (!CrashmailInstalled() || !BinkdInstalled())
    GTEST_SKIP() << "crashmail or binkd is not installed (scripts/bootstrap.sh installs "
                    "them)";
  Chain a;  // uplink 2:250/1, downlink 2:250/2 (B)
  ASSERT_EQ(a.inst.AddArea("BACKAREA", 2, "2", ""), 3);
  Installation b;
  ConfigRecord config = b.Config();
  config.Address[0] = {2, 250, 2, 0};
  b.WriteConfig(config);
  ASSERT_EQ(b.AddNode("2:250/100", "PW2", 9, "System A"), 1);
  ASSERT_EQ(b.AddNode("2:250/5", "UP5", 9, "Uplink of B"), 2);
  ASSERT_EQ(b.AddArea("TESTAREA", 1, "1", ""), 1);
  ASSERT_EQ(b.AddArea("BACKAREA", 1, "2", "1"), 2);

  a.DropTic("LONG.TIC", {std::string("File ") + kLongName}, kLongName);
  const std::string bare_data = "a bare TIC's file " + std::string(1500, 'r');
  WriteFile(a.inst / "inbound/BARE.TIC", "Area TESTAREA\r\nFile BARE.ZIP\r\nDesc Bare\r\nCrc " +
                                            CrcText(bare_data) +
                                            "\r\nFrom 2:250/1\r\nPw SECRET\r\n");
  WriteFile(a.inst / "inbound/BARE.ZIP", bare_data);
  TicDrop five_d;
  five_d.tic_name = "FIVED.TIC";
  five_d.name_lines = {"File FIVED.ZIP"};
  five_d.disk_name = "FIVED.ZIP";
  five_d.from = "2:250/1@fidonet";
  five_d.to = "2:250/100@fidonet";
  five_d.path_lines = "Path 2:5020/1042.3@fidonet 1797958500 Tue Dec 22 16:55:00 2026 UTC\r\n";
  const std::string five_d_data = "a 5D TIC's file " + std::string(2500, 'f');
  DropTicInto(a.inst, five_d, five_d_data);
  TicDrop back;
  back.tic_name = "back.tic";
  back.name_lines = {"File BACK.ZIP"};
  back.disk_name = "BACK.ZIP";
  back.area = "BACKAREA";
  back.from = "2:250/5";
  back.pw = "UP5";
  back.to = "2:250/2";
  const std::string back_data = "from the other side " + std::string(2000, 'b');
  DropTicInto(b, back, back_data);
  ASSERT_EQ(a.inst.Zelkor({"FILE"}).exit_code, 0);
  ASSERT_EQ(b.Zelkor({"FILE"}).exit_code, 0);
  ASSERT_EQ(a.inst.Files("queue"),
            (std::vector<std::string>{"BARE.ZIP", "FIVED.ZIP", kLongName}))
      << a.inst.Log();
  ASSERT_EQ(b.Files("queue"), std::vector<std::string>{"BACK.ZIP"}) << b.Log();

  TempDir mail_a, mail_b;
  std::map<std::string, std::set<std::string>> flows;
  CrashmailSetup crash_a{mail_a.path(), a.inst / "netmail/", "2:250/100.0", {"2:250/2.0"},
                         true};
  CrashmailSetup crash_b{mail_b.path(), b / "netmail/", "2:250/2.0", {"2:250/100.0"}, true};
  ASSERT_TRUE(RunCrashmailScan(crash_a, &flows));
  ASSERT_TRUE(RunCrashmailScan(crash_b, &flows));

  const std::string password = "SESSIONPW";
  BinkdPair binkd =
      WriteBinkdPair(mail_a.path(), a.inst.home(), mail_b.path(), b.home(), password);
  ASSERT_NE(binkd.port_b, 0);
  {
    BinkdServer server(binkd.config_b, binkd.port_b);
    ASSERT_TRUE(server.running()) << ReadFileOrEmpty(mail_b / "binkd.log");
    ASSERT_TRUE(PollWithBinkd(binkd.config_a, "2:250/2")) << ReadFileOrEmpty(mail_a / "binkd.log");
    // A password-protected session delivers into the secure inbound.
    EXPECT_TRUE(Arrives(b / "secure/", kLongName)) << ReadFileOrEmpty(mail_b / "binkd.log");
    EXPECT_TRUE(Arrives(a.inst / "secure/", "BACK.ZIP"))
        << ReadFileOrEmpty(mail_a / "binkd.log");
  }
  EXPECT_EQ(ProcessesNaming(binkd.config_a), 0);
  EXPECT_EQ(ProcessesNaming(binkd.config_b), 0);  // nothing left running

  // What B received is addressed to B, with our address in its Seenby lines, our
  // Path line and the file's size, whatever the TIC A got had.
  std::vector<std::string> arrived = Matching(b.Files("secure"), "ZK[0-9]{6}\\.TIC");
  ASSERT_EQ(arrived.size(), 3u);
  for (const std::string& name : arrived) {
    std::string tic = ReadFileOrEmpty(b / "secure/" + name);
    EXPECT_TRUE(Contains(tic, "\r\nTo 2:250/2.0\r\n")) << tic;
    EXPECT_TRUE(Contains(tic, "\r\nSeenby 2:250/100.0\r\n")) << tic;
    EXPECT_TRUE(Contains(tic, "\r\nPw PW2\r\n")) << tic;
    EXPECT_TRUE(Contains(tic, "\r\nPath 2:250/100.0 ")) << tic;
    EXPECT_TRUE(Contains(tic, "\r\nSize ")) << tic;
    if (Contains(tic, "FIVED.ZIP")) {
      EXPECT_TRUE(Contains(tic, "\r\nSize 2516\r\n")) << tic;
      EXPECT_TRUE(Contains(tic, "\r\nPath 2:5020/1042.3@fidonet ")) << tic;
      EXPECT_TRUE(Contains(tic, "\r\nSeenby 2:250/1@fidonet\r\n")) << tic;
    }
  }

  // B tosses A's long-named file into its area under an alias; A tosses B's.
  ASSERT_EQ(b.Zelkor({"FILE"}).exit_code, 0);
  ASSERT_EQ(a.inst.Zelkor({"FILE"}).exit_code, 0);
  std::string log_a = a.inst.Log(), log_b = b.Log();
  EXPECT_EQ(ReadFileOrEmpty(b / "wildcat/files/1/VERY_L~1.GZ"), a.data) << log_b;
  EXPECT_TRUE(
      Contains(log_b, "   * VERY_L~1.GZ Successfully added to WildCat! Area Number 1"))
      << log_b;
  for (const char* name : {"BARE.ZIP", "FIVED.ZIP"})
    EXPECT_TRUE(Contains(log_b, std::string("   * ") + name +
                                    " Successfully added to WildCat! Area Number 1"))
        << log_b;
  EXPECT_EQ(ReadFileOrEmpty(b / "wildcat/files/1/BARE.ZIP"), bare_data);
  EXPECT_EQ(ReadFileOrEmpty(b / "wildcat/files/1/FIVED.ZIP"), five_d_data);
  EXPECT_TRUE(b.Files("badtic").empty()) << log_b;
  EXPECT_EQ(ReadFileOrEmpty(a.inst / "wildcat/files/2/BACK.ZIP"), back_data) << log_a;
  EXPECT_TRUE(
      Contains(log_a, "   * BACK.ZIP Successfully added to WildCat! Area Number 2"))
      << log_a;
  EXPECT_TRUE(b.Files("secure").size() <= 1u);  // at most crashmail's netmail packet
  // Each side's second run also freed its queue: crashmail had taken the files over.
  EXPECT_TRUE(a.inst.Files("queue").empty());
  EXPECT_TRUE(b.Files("queue").empty());
}

}  // namespace
}  // namespace zk::test
