// End-to-end tests of `zelkor FILE` in a FidoNet chain: long file names as other
// tossers write them, TICs that loop back to us.
#include <gtest/gtest.h>

#include "tests/e2e/zelkor_e2e_support.h"

namespace zk::test {
namespace {

constexpr char kLongName[] = "Very_Long_File_Name_2026.tar.gz";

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
  // A TIC of the uplink with `name_lines` ("File ...", "Lfile ...") and its file,
  // stored in the inbound directory as `disk_name` (none when empty).
  void DropTic(const std::string& tic_name, const std::vector<std::string>& name_lines,
               const std::string& disk_name, const std::string& area = "TESTAREA",
               const std::string& path_lines = "") const {
    std::string text = "Area " + area + "\r\n";
    for (const std::string& line : name_lines) text += line + "\r\n";
    text += "Desc A long-named file\r\nCrc " + CrcText(data) +
            "\r\nOrigin 2:250/1\r\nFrom 2:250/1\r\n" + path_lines +
            "Path 2:250/1 1797958599 Tue Dec 22 16:56:39 2026 UTC\r\n"
            "Seenby 2:250/1\r\nPw SECRET\r\n";
    WriteFile(inst / "inbound/" + tic_name, text);
    if (!disk_name.empty()) WriteFile(inst / "inbound/" + disk_name, data);
  }
  std::vector<std::string> FileDb(int area) const {
    return JsonLines(inst.Admin({"dump", "files", std::to_string(area)}));
  }
  std::vector<std::string> OutboundTics() const {
    return NamesMatching(inst.Files("outtic"), "ZK[0-9]{6}\\.TIC");
  }
  // The subjects of the messages in the netmail directory, one per line.
  std::string Subjects() const {
    std::string all;
    for (const std::string& m : NamesMatching(inst.Files("netmail"), "[0-9]+\\.msg")) {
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
    EXPECT_TRUE(HasText(log, "* " + c.dos_name +
                                  " Successfully added to WildCat! Area Number 1\r\n"))
        << log;
    EXPECT_EQ(ReadFileOrEmpty(chain.inst / "RUNLATER.LST"),
              chain.inst / "wildcat/files/1/" + c.dos_name + "\r\n");

    // On to the downlink under the name the file came by, with the TIC's name
    // lines as received.
    EXPECT_EQ(chain.inst.Files("queue"), std::vector<std::string>{c.disk_name});
    EXPECT_TRUE(HasText(chain.Subjects(), chain.inst / "queue/" + c.disk_name + "\n"))
        << chain.Subjects();
    std::vector<std::string> tics = chain.OutboundTics();
    ASSERT_EQ(tics.size(), 1u);
    std::string tic = ReadFileOrEmpty(chain.inst / "outtic/" + tics[0]);
    for (const std::string& line : c.name_lines)
      EXPECT_TRUE(HasText(tic, "\r\n" + line + "\r\n")) << tic;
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

TEST(LongNameTest, APassThroughAreaForwardsUnderTheLongName) {
  Chain chain;
  chain.DropTic("PT.TIC", {std::string("File ") + kLongName}, kLongName, "PASSTHRU");
  ASSERT_EQ(chain.inst.Zelkor({"FILE"}).exit_code, 0);
  EXPECT_TRUE(chain.inst.Files("inbound").empty()) << chain.inst.Log();
  EXPECT_EQ(ReadFileOrEmpty(chain.inst / "queue/" + kLongName), chain.data);
  EXPECT_TRUE(chain.inst.Files("wildcat/files/1").empty());
  std::vector<std::string> tics = chain.OutboundTics();
  ASSERT_EQ(tics.size(), 1u);
  EXPECT_TRUE(HasText(ReadFileOrEmpty(chain.inst / "outtic/" + tics[0]),
                       std::string("\r\nFile ") + kLongName + "\r\n"));
  EXPECT_TRUE(HasText(chain.Subjects(), chain.inst / "queue/" + kLongName))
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
    EXPECT_TRUE(HasText(log, c.log_line)) << log;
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
  EXPECT_TRUE(HasText(log, "! File name cannot be sent in a file-attach message")) << log;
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
  EXPECT_TRUE(HasText(log, "   ! Looped TIC: its Path already names our address "
                           "2:250/100.0\r\n"))
      << log;
  EXPECT_TRUE(HasText(log, "   ! Looped TIC: its Path already names our address "
                           "2:250/101.0\r\n"))
      << log;
  EXPECT_EQ(chain.OutboundTics().size(), 2u);  // the two that did not loop
}

}  // namespace
}  // namespace zk::test
