// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

// End-to-end tests of `zelkor FILE`: real installations made by zkadmin, real TIC
// files in the inbound directories, the real program, and the files it leaves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>

#include "tests/e2e/zelkor_e2e_support.h"

namespace zk::test {
namespace {

// Node 1 (2:250/1) is the uplink; nodes 2 and 3 are downlinks of TESTAREA, node 3
// without TIC files. Area TESTAREA feeds file area 1.
class FileRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(inst.AddNode("2:250/1", "SECRET", 9, "Up Link"), 1);
    ASSERT_EQ(inst.AddNode("2:250/2", "PW2", 9, "Down Two"), 2);
    ASSERT_EQ(inst.AddNode("2:250/3", "PW3", 8, "Down Three"), 3);
    ASSERT_EQ(inst.AddArea("TESTAREA", 1, "1", "2,3"), 1);
  }
  std::vector<std::string> FileDb(int area) {
    return JsonLines(inst.Admin({"dump", "files", std::to_string(area)}));
  }
  Installation inst;
  const std::string data = std::string(5000, 'z') + "payload";
};

TEST_F(FileRunTest, ATossedFileLandsInItsAreaAndGoesToEveryDownlink) {
  inst.DropTic("inbound/", "HELLO.TIC", TicFields{}, data);
  RunResult r = inst.Zelkor({"FILE"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

  EXPECT_TRUE(inst.Files("inbound").empty());
  EXPECT_EQ(ReadFileOrEmpty(inst / "wildcat/files/1/HELLO.ZIP"), data);
  EXPECT_EQ(ReadFileOrEmpty(inst / "queue/HELLO.ZIP"), data);

  std::vector<std::string> files = FileDb(1);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(JsonField(files[0], "FileName"), "HELLO.ZIP");
  EXPECT_EQ(JsonField(files[0], "FileSize"), std::to_string(data.size()));
  EXPECT_EQ(JsonField(files[0], "Description"), "A test file");
  EXPECT_EQ(JsonField(files[0], "UploaderName"), "Zelkor");
  EXPECT_EQ(JsonField(files[0], "FileAreaNumber"), "1");

  // Node 2 takes TIC files, node 3 does not.
  std::vector<std::string> tics = Matching(inst.Files("outtic"), "ZK[0-9]{6}\\.TIC");
  ASSERT_EQ(tics.size(), 1u);
  std::string tic = ReadFileOrEmpty(inst / "outtic/" + tics[0]);
  EXPECT_TRUE(Contains(tic, "From 2:250/100.0\r\n")) << tic;
  EXPECT_TRUE(Contains(tic, "Pw PW2\r\n")) << tic;
  EXPECT_TRUE(Contains(tic, "Created by Zelkor v1.0.g2")) << tic;

  std::vector<std::string> msgs = Matching(inst.Files("netmail"), "[0-9]+\\.msg");
  EXPECT_GE(msgs.size(), 2u);
  std::string log = inst.Log();
  EXPECT_TRUE(
      Contains(log, "   * HELLO.ZIP Successfully added to WildCat! Area Number 1\r\n"))
      << log;
  EXPECT_TRUE(Contains(log, "   * File forwarded to '2:250/2.0'\r\n")) << log;
  EXPECT_TRUE(Contains(log, "   * File forwarded to '2:250/3.0'\r\n")) << log;
  EXPECT_TRUE(Contains(log, "   * OLD tic file deleted successfully\r\n")) << log;
  EXPECT_EQ(ReadFileOrEmpty(inst / "RUNLATER.LST"),
            inst / "wildcat/files/1/HELLO.ZIP\r\n");
}

TEST_F(FileRunTest, RejectedTicsGoWhereTheOutcomeSays) {
  struct Case {
    const char* name;
    TicFields fields;
    bool drop_file;
    bool tic_in_bad, tic_stays;
    const char* log_line;
  };
  TicFields crc_bad;
  crc_bad.crc = "DEADBEEF";
  TicFields unknown_area;
  unknown_area.area = "NOSUCH";
  TicFields unknown_sender;
  unknown_sender.from = "2:250/99";
  TicFields not_allowed;
  not_allowed.from = "2:250/2";
  not_allowed.pw = "PW2";
  TicFields wrong_pw;
  wrong_pw.pw = "WRONG";
  Case cases[] = {
      {"missing", TicFields{}, false, false, true,
       "! File specified in TIC file missing."},
      {"crc", crc_bad, true, true, false, "! File CRC failure"},
      {"area", unknown_area, true, true, false,
       "* NOSUCH was not in Database or was Inactive."},
      {"sender", unknown_sender, true, true, false,
       "! From address \"2:250/99.0\" not found in DataBase"},
      {"receive", not_allowed, true, true, false,
       "! Not setup to recieve files from \"2:250/2.0\""},
      {"password", wrong_pw, true, true, false, "! Password mismatch in tic file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installation fresh;
    fresh.AddNode("2:250/1", "SECRET");
    fresh.AddNode("2:250/2", "PW2");
    fresh.AddArea("TESTAREA", 1, "1", "2");
    fresh.DropTic("inbound/", "CASE.TIC", c.fields, data);
    if (!c.drop_file) DeleteFileAt(fresh / "inbound/HELLO.ZIP");
    RunResult r = fresh.Zelkor({"FILE"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(Contains(fresh.Log(), std::string("   ") + c.log_line + "\r\n"))
        << fresh.Log();
    EXPECT_EQ(FileExistsAt(fresh / "badtic/CASE.TIC"), c.tic_in_bad);
    EXPECT_EQ(FileExistsAt(fresh / "inbound/CASE.TIC"), c.tic_stays);
    if (c.drop_file) {
      EXPECT_EQ(FileExistsAt(fresh / "badtic/HELLO.ZIP"), c.tic_in_bad);
    }
    EXPECT_TRUE(fresh.Files("queue").empty());
    EXPECT_TRUE(fresh.Files("outtic").empty());
  }
}

TEST_F(FileRunTest, ATicThatCannotBeReadStaysWithItsFile) {
  inst.DropTic("inbound/", "HELD.TIC", TicFields{}, data);
  // Another program holds the TIC exclusively while the run looks at it.
  int fd = open((inst / "inbound/HELD.TIC").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  RunResult r = inst.Zelkor({"FILE"});
  close(fd);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(Contains(inst.Log(), "   ! TIC file not read properly\r\n")) << inst.Log();
  EXPECT_EQ(inst.Files("inbound"), (std::vector<std::string>{"HELD.TIC", "HELLO.ZIP"}));
  EXPECT_TRUE(inst.Files("badtic").empty());
}

TEST_F(FileRunTest, AFailedForwardLeavesTheTicAndFileForTheNextRun) {
  // The outbound TIC directory is gone (a file stands in its place).
  ASSERT_EQ(rmdir((inst / "outtic").c_str()), 0);
  WriteFile(inst / "outtic", "not a directory");
  inst.DropTic("inbound/", "FWD.TIC", TicFields{}, data);
  ASSERT_EQ(inst.Zelkor({"FILE"}).exit_code, 0);
  EXPECT_TRUE(Contains(inst.Log(), "   ! Unable to Create Tic File\r\n")) << inst.Log();
  EXPECT_EQ(inst.Files("inbound"), (std::vector<std::string>{"FWD.TIC", "HELLO.ZIP"}));
  EXPECT_FALSE(FileExistsAt(inst / "wildcat/filedb/ALLFILES.DAT"));  // nothing listed
}

// The I/O error report names the destination that could not be written; the
// screen and log line after it name the inbound file, as they always do.
TEST_F(FileRunTest, AFileAreaThatCannotTakeTheFileLeavesEverythingInbound) {
  for (bool file_in_its_place : {false, true}) {
    SCOPED_TRACE(file_in_its_place ? "a file in its place" : "directory missing");
    Installation run;
    ASSERT_EQ(run.AddNode("2:250/1", "SECRET", 9, "Up Link"), 1);
    ASSERT_EQ(run.AddArea("TESTAREA", 1, "1", ""), 1);
    ASSERT_EQ(rmdir((run / "wildcat/files/1").c_str()), 0);
    if (file_in_its_place) WriteFile(run / "wildcat/files/1", "not a directory");
    run.DropTic("inbound/", "AREA.TIC", TicFields{}, data);
    ASSERT_EQ(run.Zelkor({"FILE"}).exit_code, 0);
    const std::string log = run.Log();
    EXPECT_TRUE(Contains(log, "   ! Problem File : " + run / "wildcat/files/1/HELLO.ZIP" +
                                  "\r\n   ! Unable to Move file: " +
                                  run / "inbound/HELLO.ZIP\r\n"))
        << log;
    EXPECT_FALSE(Contains(log, "! Problem File : " + run / "inbound/")) << log;
    EXPECT_EQ(run.Files("inbound"), (std::vector<std::string>{"AREA.TIC", "HELLO.ZIP"}));
    EXPECT_FALSE(FileExistsAt(run / "wildcat/filedb/ALLFILES.DAT"));  // nothing listed
  }
}

TEST_F(FileRunTest, UnknownAreaIsDeletedWhenConfigured) {
  inst.SetConfigByte(1076, 1);  // KillUnknownTic
  TicFields fields;
  fields.area = "NOSUCH";
  inst.DropTic("inbound/", "KILL.TIC", fields, data);
  ASSERT_EQ(inst.Zelkor({"FILE"}).exit_code, 0);
  EXPECT_TRUE(inst.Files("inbound").empty());
  EXPECT_TRUE(inst.Files("badtic").empty());
  EXPECT_TRUE(
      Contains(inst.Log(), "   * Deleted TIC and file as configured in ZKCONFIG!\r\n"));
}

TEST_F(FileRunTest, AFileNameWithAPathIsRejectedAndNothingOutsideIsTouched) {
  WriteFile(inst / "wildcat/VICTIM.DAT", "keep");
  TicFields fields;
  fields.file = "../wildcat/VICTIM.DAT";
  std::string text =
      "Area TESTAREA\r\nFile ../wildcat/VICTIM.DAT\r\nFrom 2:250/1\r\nPw SECRET\r\n";
  WriteFile(inst / "inbound/EVIL.TIC", text);
  ASSERT_EQ(inst.Zelkor({"FILE", "-NOCRC"}).exit_code, 0);
  EXPECT_EQ(ReadFileOrEmpty(inst / "wildcat/VICTIM.DAT"), "keep");
  EXPECT_TRUE(FileExistsAt(inst / "badtic/EVIL.TIC"));
  EXPECT_TRUE(inst.Files("queue").empty());
}

TEST_F(FileRunTest, NoFileGoesBackToItsSenderOrToANodeInSeenby) {
  // Node 2 also sends this area; it sends the file, and node 3 already has it.
  inst.Admin({"area", "set", "TESTAREA", "--recv", "1,2", "--send", "1,2,3"});
  TicFields fields;
  fields.from = "2:250/2";
  fields.pw = "PW2";
  fields.extra_lines = {"Seenby 2:250/3.0", "Seenby 2:250/2.0"};
  inst.DropTic("inbound/", "LOOP.TIC", fields, data);
  ASSERT_EQ(inst.Zelkor({"FILE"}).exit_code, 0);
  std::string log = inst.Log();
  EXPECT_TRUE(Contains(log, "* File forwarded to '2:250/1.0'")) << log;
  EXPECT_FALSE(Contains(log, "* File forwarded to '2:250/2.0'")) << log;
  EXPECT_FALSE(Contains(log, "* File forwarded to '2:250/3.0'")) << log;
  EXPECT_EQ(Matching(inst.Files("outtic"), "ZK[0-9]{6}\\.TIC").size(), 1u);
}

TEST(FileRunInteropTest, ATicWrittenByAnotherTosserIsTossedAndForwarded) {
  // The sample TIC was written by another tosser for 2:250/3, which we are here.
  Installation inst;
  std::string config = inst.ConfigBytes();
  uint8_t main_node[2] = {3, 0};  // Address[0].node at offset 7 + 4
  config.replace(11, 2, reinterpret_cast<char*>(main_node), 2);
  WriteFile(inst / "ZKCONFIG.DAT", config);
  ASSERT_EQ(inst.AddNode("2:250/1", "UPLINKPW"), 1);
  ASSERT_EQ(inst.AddNode("2:250/2", "PW2"), 2);  // already in the TIC's Seenby lines
  ASSERT_EQ(inst.AddNode("2:250/4", "PW4"), 3);
  ASSERT_EQ(inst.AddArea("TESTAREA", 1, "1", "2,3"), 1);
  WriteFile(inst / "inbound/hello.tic",
            ReadFileOrEmpty(FixturePath("tosser-downlink.tic")));
  WriteFile(inst / "inbound/HELLO.ZIP", ReadFileOrEmpty(FixturePath("HELLO.ZIP")));

  ASSERT_EQ(inst.Zelkor({"FILE"}).exit_code, 0);
  std::string log = inst.Log();
  EXPECT_TRUE(
      Contains(log, "   * HELLO.ZIP Successfully added to WildCat! Area Number 1\r\n"))
      << log;
  EXPECT_TRUE(Contains(log, "* File forwarded to '2:250/4.0'")) << log;
  EXPECT_FALSE(Contains(log, "* File forwarded to '2:250/2.0'")) << log;
  std::vector<std::string> tics = Matching(inst.Files("outtic"), "ZK[0-9]{6}\\.TIC");
  ASSERT_EQ(tics.size(), 1u);
  std::string tic = ReadFileOrEmpty(inst / "outtic/" + tics[0]);
  // Our lines replace the sender's; the Path and Seenby lines are added in front.
  EXPECT_TRUE(Contains(tic, "From 2:250/3.0\r\n")) << tic;
  EXPECT_TRUE(Contains(tic, "\r\nTo 2:250/4.0\r\n")) << tic;  // the downlink's, not ours
  EXPECT_FALSE(Contains(tic, "To 2:250/3")) << tic;
  EXPECT_TRUE(Contains(tic, "Pw PW4\r\n")) << tic;
  EXPECT_FALSE(Contains(tic, "uplinkpw")) << tic;
  EXPECT_TRUE(Contains(tic, "\r\nPath 2:250/3.0 ")) << tic;
  EXPECT_LT(tic.find("\r\nPath 2:250/3.0 "), tic.find("\r\nPath 2:250/1 "));
  EXPECT_TRUE(Contains(tic, "Seenby 2:250/2.0\r\nSeenby 2:250/4.0\r\nSeenby 2:250/1\r\n"))
      << tic;
  EXPECT_TRUE(Contains(tic, "Size 3000\r\n")) << tic;  // lines we do not know are kept
}

TEST_F(FileRunTest, PassThroughAreaForwardsAndCleansUpTheInbound) {
  ASSERT_EQ(inst.AddArea("PASSTHRU", 0, "1", "2"), 2);
  TicFields fields;
  fields.area = "PASSTHRU";
  inst.DropTic("inbound/", "PT.TIC", fields, data);
  ASSERT_EQ(inst.Zelkor({"FILE"}).exit_code, 0);
  EXPECT_TRUE(inst.Files("inbound").empty());
  EXPECT_EQ(ReadFileOrEmpty(inst / "queue/HELLO.ZIP"), data);
  EXPECT_FALSE(FileExistsAt(inst / "RUNLATER.LST"));
}

TEST_F(FileRunTest, PassThroughAreaWithoutDownlinksKeepsTheFileInBad) {
  ASSERT_EQ(inst.AddArea("LONELY", 0, "1", ""), 2);
  TicFields fields;
  fields.area = "LONELY";
  inst.DropTic("inbound/", "PT.TIC", fields, data);
  ASSERT_EQ(inst.Zelkor({"FILE"}).exit_code, 0);
  EXPECT_TRUE(FileExistsAt(inst / "badtic/PT.TIC"));
  EXPECT_EQ(ReadFileOrEmpty(inst / "badtic/HELLO.ZIP"), data);
}

TEST_F(FileRunTest, TossBadProcessesABadTicThatIsNowGood) {
  TicFields fields;
  fields.from = "2:250/9";
  inst.DropTic("inbound/", "LATER.TIC", fields, data);
  ASSERT_EQ(inst.Zelkor({"FILE"}).exit_code, 0);
  ASSERT_TRUE(FileExistsAt(inst / "badtic/LATER.TIC"));
  // Again with -TossBad while the sender is still unknown: it stays in bad.
  ASSERT_EQ(inst.Zelkor({"FILE", "-TossBad"}).exit_code, 0);
  EXPECT_TRUE(FileExistsAt(inst / "badtic/LATER.TIC"));
  EXPECT_TRUE(
      Contains(inst.Log(), "   * File and Tic file already in BadTic Directory\r\n"));
  // The sysop adds the node; now it tosses.
  inst.AddNode("2:250/9", "SECRET");
  inst.Admin({"area", "set", "TESTAREA", "--recv", "1,4"});
  ASSERT_EQ(inst.Zelkor({"FILE", "-TOSSBAD"}).exit_code, 0);
  EXPECT_TRUE(inst.Files("badtic").empty());
  EXPECT_EQ(ReadFileOrEmpty(inst / "wildcat/files/1/HELLO.ZIP"), data);
}

TEST_F(FileRunTest, UpdateAnnounceAddsTossedFilesOfAnnounceAreas) {
  inst.Admin({"area", "set", "TESTAREA", "--flags", "17"});
  TicFields fields;
  fields.magic = "HELLO";
  inst.DropTic("inbound/", "ANN.TIC", fields, data);
  ASSERT_EQ(inst.Zelkor({"FILE", "-UpdateAnnounce"}).exit_code, 0);
  std::vector<std::string> records = JsonLines(inst.Admin({"dump", "announce"}));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(Contains(records[0], "HELLO.ZIP"));
  EXPECT_TRUE(Contains(records[0], "TESTAREA"));
  EXPECT_TRUE(Contains(ReadFileOrEmpty(inst / "ALIAS.LST"),
                       "HELLO        " + inst / "wildcat/files/1/HELLO.ZIP\r\n"));
}

TEST_F(FileRunTest, ADuplicateFileReplacesTheOldOneAndIsReported) {
  inst.DropTic("inbound/", "ONE.TIC", TicFields{}, data);
  ASSERT_EQ(inst.Zelkor({"FILE"}).exit_code, 0);
  // The mailer has sent the first version (a second one may not replace the queued
  // copy while it waits).
  for (const std::string& m : inst.Files("netmail")) DeleteFileAt(inst / "netmail/" + m);
  inst.DropTic("inbound/", "TWO.TIC", TicFields{}, "second version");
  ASSERT_EQ(inst.Zelkor({"FILE"}).exit_code, 0);
  EXPECT_EQ(ReadFileOrEmpty(inst / "wildcat/files/1/HELLO.ZIP"), "second version");
  std::vector<std::string> files = FileDb(1);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(JsonField(files[0], "FileSize"), "14");  // the record is the new file's
  EXPECT_TRUE(Contains(inst.Log(), "   * HELLO.ZIP replaces the listed file of the same name "
                                   "in WildCat! Area Number 1\r\n"))
      << inst.Log();
  EXPECT_TRUE(inst.Files("inbound").empty());
}

TEST_F(FileRunTest, CleanUpKeepsExactlyTheFilesAMessageStillNames) {
  inst.DropTic("inbound/", "A.TIC", TicFields{}, data);
  ASSERT_EQ(inst.Zelkor({"FILE"}).exit_code, 0);
  WriteFile(inst / "queue/ORPHAN.ZIP", "x");
  WriteFile(inst / "outtic/ZK999999.TIC", "x");
  ASSERT_EQ(inst.Zelkor({"FILE"}).exit_code, 0);
  EXPECT_EQ(inst.Files("queue"), (std::vector<std::string>{"HELLO.ZIP"}));
  EXPECT_EQ(Matching(inst.Files("outtic"), "ZK[0-9]{6}\\.TIC").size(), 1u);
  // The mailer sends everything and deletes the messages: the next run cleans up.
  for (const std::string& m : inst.Files("netmail")) DeleteFileAt(inst / "netmail/" + m);
  ASSERT_EQ(inst.Zelkor({"FILE"}).exit_code, 0);
  EXPECT_TRUE(inst.Files("queue").empty());
  EXPECT_TRUE(inst.Files("outtic").empty());
}

TEST_F(FileRunTest, AKilledRunLeavesEveryFileInboundOrFullyTossed) {
  // Big files make the CRC and the copies take long enough to be interrupted.
  const int kFiles = 6;
  std::string big(8 << 20, 'b');
  for (int i = 0; i < kFiles; ++i) {
    TicFields fields;
    fields.file = "BIG" + std::to_string(i) + ".ZIP";
    big[0] = static_cast<char>('0' + i);
    inst.DropTic("inbound/", "BIG" + std::to_string(i) + ".TIC", fields, big);
  }
  for (int delay_ms : {30, 120, 400}) {
    pid_t pid = inst.Start("zelkor", {"FILE"});
    usleep(delay_ms * 1000);
    kill(pid, SIGKILL);
    int status;
    waitpid(pid, &status, 0);
    // A killed run leaves the in-use flag set: ZkUtil /C clears it; here the test does.
    inst.SetConfigByte(0, 0);
  }
  ASSERT_EQ(inst.Zelkor({"FILE"}).exit_code, 0);
  ExpectEveryTicTossedAfterKills(inst, "wildcat/files/1/");
  std::vector<std::string> files = FileDb(1);
  EXPECT_EQ(files.size(), static_cast<size_t>(kFiles));
  for (int i = 0; i < kFiles; ++i)
    EXPECT_TRUE(
        FileExistsAt(inst / ("wildcat/files/1/BIG" + std::to_string(i) + ".ZIP")));
}

TEST_F(FileRunTest, TheQueueCopyOfABbsFileIsItsOwnAndAPassThroughFileIsLinked) {
  ASSERT_EQ(inst.AddArea("PASSAREA", 0, "1", "2"), 2);
  inst.DropTic("inbound/", "HELLO.TIC", TicFields{}, data);
  TicFields passing;
  passing.area = "PASSAREA";
  passing.file = "PASS.ZIP";
  inst.DropTic("inbound/", "PASS.TIC", passing, data);
  struct stat arrived;
  ASSERT_EQ(stat((inst / "inbound/PASS.ZIP").c_str(), &arrived), 0);
  ASSERT_EQ(inst.Zelkor({"FILE"}).exit_code, 0);
  // The BBS area's file may be changed in place by a run-later tool: the queue
  // holds a file of its own (a reflink or a copy).
  struct stat queued, listed;
  ASSERT_EQ(stat((inst / "queue/HELLO.ZIP").c_str(), &queued), 0);
  ASSERT_EQ(stat((inst / "wildcat/files/1/HELLO.ZIP").c_str(), &listed), 0);
  EXPECT_NE(queued.st_ino, listed.st_ino);
  EXPECT_EQ(ReadFileOrEmpty(inst / "queue/HELLO.ZIP"), data);
  // Nothing else holds a pass-through file: one filesystem, the queue takes it over.
  struct stat passed;
  ASSERT_EQ(stat((inst / "queue/PASS.ZIP").c_str(), &passed), 0);
  EXPECT_EQ(passed.st_ino, arrived.st_ino);
}

// A file of the same name that still waits in the queue for the mailer is not
// replaced by another one: its downlinks would get the second file under the first
// TIC's CRC. The second TIC waits in the inbound until the mailer has sent the first.
TEST_F(FileRunTest, AnotherFileOfTheSameNameWaitsUntilTheQueuedOneIsSent) {
  const std::string first = data, second = std::string(3000, 'y') + "other";
  inst.DropTic("inbound/", "FIRST.TIC", TicFields{}, first);
  ASSERT_EQ(inst.Zelkor({"FILE"}).exit_code, 0);
  ASSERT_EQ(ReadFileOrEmpty(inst / "queue/HELLO.ZIP"), first);
  std::vector<std::string> first_messages = Matching(inst.Files("netmail"), "[0-9]+\\.msg");
  ASSERT_FALSE(first_messages.empty());

  inst.DropTic("inbound/", "SECOND.TIC", TicFields{}, second);
  ASSERT_EQ(inst.Zelkor({"FILE"}).exit_code, 0);
  EXPECT_EQ(ReadFileOrEmpty(inst / "queue/HELLO.ZIP"), first);
  EXPECT_EQ(ReadFileOrEmpty(inst / "inbound/SECOND.TIC").empty(), false);
  EXPECT_EQ(ReadFileOrEmpty(inst / "inbound/HELLO.ZIP"), second);
  EXPECT_EQ(Matching(inst.Files("netmail"), "[0-9]+\\.msg"), first_messages);
  EXPECT_TRUE(Contains(inst.Log(), "! Another file named HELLO.ZIP still waits in the queue "
                                   "for the mailer; not forwarded now\r\n"))
      << inst.Log();

  // The mailer sends the first file and deletes its messages: the next run sends
  // the second.
  for (const std::string& m : first_messages) DeleteFileAt(inst / "netmail/" + m);
  ASSERT_EQ(inst.Zelkor({"FILE"}).exit_code, 0);
  EXPECT_TRUE(inst.Files("inbound").empty());
  EXPECT_EQ(ReadFileOrEmpty(inst / "queue/HELLO.ZIP"), second);
  EXPECT_FALSE(Matching(inst.Files("netmail"), "[0-9]+\\.msg").empty());
}

// zkhatch runs no clean-up first: a queued file of the same name whose messages the
// mailer has sent (deleted, or marked Sent) is free and is replaced.
TEST_F(FileRunTest, AHatchReplacesAQueuedFileOfTheSameNameOnceItIsSent) {
  inst.DropTic("inbound/", "FIRST.TIC", TicFields{}, data);
  ASSERT_EQ(inst.Zelkor({"FILE"}).exit_code, 0);
  ASSERT_EQ(ReadFileOrEmpty(inst / "queue/HELLO.ZIP"), data);
  const std::string local = inst / "hello.zip";
  WriteFile(local, "a new local version");
  // Still waiting: the hatch does not replace it.
  inst.Hatch({"/A:TESTAREA", "/F:" + local});
  EXPECT_EQ(ReadFileOrEmpty(inst / "queue/HELLO.ZIP"), data);
  // Sent: the hatch goes out.
  for (const std::string& m : inst.Files("netmail")) DeleteFileAt(inst / "netmail/" + m);
  inst.Hatch({"/A:TESTAREA", "/F:" + local});
  EXPECT_EQ(ReadFileOrEmpty(inst / "queue/HELLO.ZIP"), "a new local version");
  EXPECT_FALSE(Matching(inst.Files("netmail"), "[0-9]+\\.msg").empty());
}

// A downlink left pointing at an AKA that is not set (the sysop removed it) is served
// from the main address, never from 0:0/0: its TIC and its file attach would be
// refused or lost downstream.
TEST_F(FileRunTest, ADownlinkServedFromAnUnsetAkaGetsTheMainAddress) {
  inst.Admin({"node", "set", "2:250/2", "--aka", "3"});
  TicFields fields;
  fields.extra_lines = {"Path 2:250/1 1798000000 Thr Dec 24 06:00:00 2026 GMT"};
  inst.DropTic("inbound/", "HELLO.TIC", fields, data);
  ASSERT_EQ(inst.Zelkor({"FILE"}).exit_code, 0);

  std::vector<std::string> tics = Matching(inst.Files("outtic"), "ZK[0-9]{6}\\.TIC");
  ASSERT_EQ(tics.size(), 1u);
  std::string tic = ReadFileOrEmpty(inst / "outtic/" + tics[0]);
  EXPECT_TRUE(Contains(tic, "From 2:250/100.0\r\n")) << tic;
  EXPECT_TRUE(Contains(tic, "Path 2:250/100.0 ")) << tic;
  EXPECT_FALSE(Contains(tic, "0:0/0")) << tic;
  for (const std::string& msg : Matching(inst.Files("netmail"), "[0-9]+\\.msg")) {
    std::string dump =
        RunProgram({BinPath("zkadmin"), "dump", "msg", inst / ("netmail/" + msg)}).out;
    if (JsonField(dump, "dest") != "2:250/2.0") continue;
    EXPECT_EQ(JsonField(dump, "orig"), "2:250/100.0") << dump;
  }
}

// A killed run left a TIC inbound and its file moved into the area, and the next
// run refuses the TIC after all (here its password no longer matches): the TIC
// goes to the bad directory with its file, as any refused TIC does, and the area
// keeps its copy. Once the cause is mended, -TossBad lists the file once.
TEST_F(FileRunTest, ARefusedTicWhoseFileAKilledRunMovedGoesToBadWithItsFile) {
  TicFields f;
  f.pw = "WRONG";
  inst.DropTic("inbound/", "HELLO.TIC", f, data);
  const std::string placed = inst / "wildcat/files/1/HELLO.ZIP";
  ASSERT_EQ(rename((inst / "inbound/HELLO.ZIP").c_str(), placed.c_str()), 0);
  RunResult r = inst.Zelkor({"FILE"});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_TRUE(Contains(inst.Log(), "! Password mismatch in tic file.")) << inst.Log();
  EXPECT_TRUE(inst.Files("inbound").empty()) << inst.Log();
  EXPECT_TRUE(ReadFileOrEmpty(inst / "badtic/HELLO.ZIP") == data) << inst.Log();
  EXPECT_TRUE(FileExistsAt(inst / "badtic/HELLO.TIC"));
  EXPECT_TRUE(ReadFileOrEmpty(placed) == data);

  // The sysop mends the TIC and tosses the bad directory.
  std::string tic = ReadFileOrEmpty(inst / "badtic/HELLO.TIC");
  const size_t pw = tic.find("Pw WRONG");
  ASSERT_NE(pw, std::string::npos) << tic;
  tic.replace(pw, 8, "Pw SECRET");
  WriteFile(inst / "badtic/HELLO.TIC", tic);
  r = inst.Zelkor({"FILE", "-TossBad"});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_TRUE(inst.Files("badtic").empty()) << inst.Log();
  std::vector<std::string> files = FileDb(1);
  ASSERT_EQ(files.size(), 1u) << inst.Log();
  EXPECT_EQ(JsonField(files[0], "FileName"), "HELLO.ZIP");
  EXPECT_TRUE(ReadFileOrEmpty(placed) == data);
}

TEST_F(FileRunTest, KilledRunsAcrossBatchBoundariesLeaveEveryTicInboundOrListed) {
  // 150 TICs make three batches of the file database (64, 64, 22). Runs are killed
  // before the first commit, at its first deletion, in its middle, just past it
  // and in the middle of the second, as the inbound directory shows.
  const int kTics = 150;
  auto name = [](int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "K%07d", i);
    return std::string(buf);
  };
  for (int i = 0; i < kTics; ++i) {
    TicFields fields;
    fields.file = name(i) + ".ZIP";
    inst.DropTic("inbound/", name(i) + ".TIC", fields, data + name(i));
  }
  auto check_every_tic = [&](const std::string& when) {
    std::set<std::string> listed;  // no database yet before the first commit
    for (const std::string& f : JsonLines(inst.Admin({"dump", "files", "1"}, false))) {
      std::string file = JsonField(f, "FileName");
      EXPECT_TRUE(listed.insert(file).second) << file << " listed twice " << when;
    }
    for (int i = 0; i < kTics; ++i) {
      const std::string base = name(i);
      if (FileExistsAt(inst / ("inbound/" + base + ".TIC"))) {
        // The file waits beside its TIC, or lies whole in its area already (moved
        // there, not yet listed or its TIC not yet deleted): the next run finishes it.
        const std::string whole = data + base;
        EXPECT_TRUE(ReadFileOrEmpty(inst / ("inbound/" + base + ".ZIP")) == whole ||
                    ReadFileOrEmpty(inst / ("wildcat/files/1/" + base + ".ZIP")) == whole)
            << base << " " << when;
      } else {
        EXPECT_TRUE(listed.count(base + ".ZIP")) << base << " gone but not listed " << when;
        EXPECT_TRUE(FileExistsAt(inst / ("wildcat/files/1/" + base + ".ZIP"))) << base;
      }
    }
  };
  // gone: kill once this many inbound files have gone in this run (0: after 50 ms).
  for (size_t gone : {0, 1, 60, 140, 200}) {
    const size_t before = inst.Files("inbound").size();
    pid_t pid = inst.Start("zelkor", {"FILE"});
    int status = 0;
    const auto started = std::chrono::steady_clock::now();
    const auto deadline = started + std::chrono::seconds(120);
    bool reaped = false;
    while (!reaped && std::chrono::steady_clock::now() < deadline) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        reaped = true;
        break;
      }
      if (gone == 0 ? std::chrono::steady_clock::now() - started >= std::chrono::milliseconds(50)
                    : inst.Files("inbound").size() + gone <= before)
        break;
      usleep(1000);
    }
    if (!reaped) {  // the kill point, or the deadline: the next run never meets this one
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    inst.SetConfigByte(0, 0);
    check_every_tic("after a kill with " + std::to_string(gone) + " inbound files gone");
  }
  ASSERT_EQ(inst.Zelkor({"FILE"}).exit_code, 0);
  // No TIC is left; a kill between a TIC's deletion and its file's may leave the
  // (listed) inbound copy behind, as it always could.
  EXPECT_TRUE(Matching(inst.Files("inbound"), ".*\\.TIC").empty());
  EXPECT_EQ(FileDb(1).size(), static_cast<size_t>(kTics));
  check_every_tic("after the last run");
}

TEST_F(FileRunTest, ARejectedFileNeverReplacesAnotherOfTheSameNameInTheBadDirectory) {
  TicFields bad_crc;
  bad_crc.crc = "DEADBEEF";
  inst.DropTic("inbound/", "T3.TIC", bad_crc, "the first bad copy");
  ASSERT_EQ(inst.Zelkor({"FILE"}).exit_code, 0);
  ASSERT_EQ(ReadFileOrEmpty(inst / "badtic/HELLO.ZIP"), "the first bad copy");
  const std::string first_tic = ReadFileOrEmpty(inst / "badtic/T3.TIC");

  // Another rejected file of the same name: it waits inbound, the first stays whole.
  inst.DropTic("inbound/", "T5.TIC", bad_crc, "another bad copy, longer");
  ASSERT_EQ(inst.Zelkor({"FILE"}).exit_code, 0);
  EXPECT_EQ(ReadFileOrEmpty(inst / "badtic/HELLO.ZIP"), "the first bad copy");
  EXPECT_EQ(ReadFileOrEmpty(inst / "inbound/HELLO.ZIP"), "another bad copy, longer");
  EXPECT_TRUE(FileExistsAt(inst / "inbound/T5.TIC"));
  EXPECT_TRUE(Contains(inst.Log(), "! BadTic Directory already holds another " +
                                       inst / "badtic/HELLO.ZIP" +
                                       ": TIC and file left in Inbound Directory"))
      << inst.Log();

  // The same for a TIC name that another uplink used before.
  DeleteFileAt(inst / "inbound/T5.TIC");
  DeleteFileAt(inst / "inbound/HELLO.ZIP");
  TicFields other = bad_crc;
  other.file = "OTHER.ZIP";
  inst.DropTic("inbound/", "T3.TIC", other, "a different file");
  ASSERT_EQ(inst.Zelkor({"FILE"}).exit_code, 0);
  EXPECT_EQ(ReadFileOrEmpty(inst / "badtic/T3.TIC"), first_tic);
  EXPECT_TRUE(FileExistsAt(inst / "inbound/T3.TIC"));
  EXPECT_TRUE(FileExistsAt(inst / "inbound/OTHER.ZIP"));
}

}  // namespace
}  // namespace zk::test
