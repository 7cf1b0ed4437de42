// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

// zelkor's runs on a `zkadmin init` installation: the activity log block, the
// order of work, the inbound scan, the notify pass and the exit procedure on
// every way out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

#include "db/areadb.h"
#include "tests/e2e/zelkor_e2e_support.h"
#include "wildcat/filearea.h"

namespace zk::test {
namespace {

// Builds the opening block of a run in the log. The parameters follow the colon with nothing
// added, so callers pass their own leading blank: " -NoCrc" gives "Parameters: -NoCrc". The start
// time is the pinned stamp, so a log has to go through PinTimes before it is compared with this
// text.
std::string Header(const std::string& parameters) {
  return std::string(75, '-') + "\r\nStart Time: " + kPinnedStamp +
         "\r\nVersion   : 1.0.g2\r\nParameters:" + parameters + "\r\n\r\n";
}

// Indents each text by three blanks and ends it with CR LF, as the log does. A text that brings
// its own leading blank ends up with four.
std::string Entries(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) out += "   " + t + "\r\n";
  return out;
}

// The exit procedure in log order. Ending() and the run-time error test both compare it as one
// unbroken piece of text, so a step that moves, disappears or is added fails them both.
const std::vector<std::string> kShutdown = {"$ Closing Node Database",
                                            "$ Closing Area Database",
                                            "$ Unregistering",
                                            "$ DeInitalizing Windows",
                                            "$ Unlocking and closing ZKCONFIG.DAT",
                                            "$ Closing LogFile"};

// The close of a normal run: the level line, the exit procedure, an empty line and the pinned end
// time. A run-time error writes the same steps without the level line, which is why that test puts
// its ending together itself.
std::string Ending(int level) {
  std::vector<std::string> lines = {"* Zelkor Exited with ErrorLevel #" +
                                    std::to_string(level)};
  lines.insert(lines.end(), kShutdown.begin(), kShutdown.end());
  return Entries(lines) + "\r\nEnd Time: " + kPinnedStamp + "\r\n";
}

// What the clean-up before every inbound scan writes on the screen and in the log.
const char kCleanupScreen[] =
    "\nSearching for and Deleting OLD tic files, please wait..."
    "\nSearching for and Deleting sent outbound files, please wait...";
const std::vector<std::string> kCleanupLog = {"* Deleting old TIC files",
                                              "* Deleting sent outbound files"};

// Takes the first list by value, so shared constants such as kCleanupLog stay unchanged when they
// are passed in.
std::vector<std::string> Join(std::vector<std::string> a,
                              const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(ZelkorRunTest, SwitchAloneStartsUpRegistersAndEndsNormally) {
  Installation inst;
  const std::string before = inst.ConfigBytes();
  const std::string nodeinfo = ReadFileOrEmpty(inst / "wildcat/NODEINFO.DAT");
  RunResult r = inst.Zelkor({"-NoCrc"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, Banner() + "\n");
  EXPECT_EQ(PinTimes(inst.Log()), Header(" -NoCrc") + Ending(0));
  // The whole file is compared, including the first byte, which holds the in-use flag; a run that
  // left the flag set would fail here.
  EXPECT_EQ(inst.ConfigBytes(), before);
  EXPECT_EQ(ReadFileOrEmpty(inst / "wildcat/NODEINFO.DAT"), nodeinfo);
  EXPECT_FALSE(FileExistsAt(inst / "ERROR.LOG"));
}

TEST(ZelkorRunTest, FileRunScansInboundThenSecureInDirectoryOrder) {
  Installation inst;
  // The lower-case name is written first but expected second, so the order of creation does not
  // decide the scan. Both spellings of the extension count as TIC files, while NOTATIC.ZIP is
  // passed over.
  WriteFile(inst / "secure/b.tic", "");
  WriteFile(inst / "secure/A.TIC", "");
  WriteFile(inst / "secure/NOTATIC.ZIP", "");
  RunResult r = inst.Zelkor({"file", "-NOCRC"});
  EXPECT_EQ(r.exit_code, 0);
  // Empty TIC files name no file: each is reported missing and left in place.
  EXPECT_EQ(r.out, Banner() + kCleanupScreen +
                       "\n\nNow Proccessing Tic files!"
                       "\nFile specified in A.TIC missing."
                       "\nFile specified in b.tic missing.\n");
  // The first text starts with a blank of its own, so in the log that line stands one column
  // further in than the others.
  auto missing = [](const std::string& tic) {
    return std::vector<std::string>{
        " * Current Tic File: " + tic,
        "*             Area: ",
        "*        File Name: ",
        "! File specified in TIC file missing.",
        "! TIC file '" + tic + "' being left in inbound directory.",
        "* Processing Next Tic File"};
  };
  EXPECT_EQ(PinTimes(inst.Log()),
            Header(" file -NOCRC") +
                Entries(Join(Join(Join(kCleanupLog, {"* No Tic files to Process!"}),
                                  missing("A.TIC")),
                             missing("b.tic"))) +
                Ending(0));
  // Nothing was processed, so nothing moved.
  EXPECT_EQ(ListDir(inst / "secure"),
            (std::vector<std::string>{"A.TIC", "NOTATIC.ZIP", "b.tic"}));
}

// The rows differ in how many directories answer. A plain FILE run reports two empty ones. With
// -TossBad there is a single report, and the removed inbound directory raises no error. Without
// the switch, the missing inbound directory gives error 3 and the run goes straight to its end,
// with no line for the secure directory.
TEST(ZelkorRunTest, ScanEndsAfterEmptyDirectoriesAndReportsMissingOnes) {
  struct Case {
    std::vector<std::string> args;
    const char* missing_dir;  // removed before the run, or nullptr
    std::vector<std::string> scan_lines;
  } cases[] = {
      // A TIC in the bad directory is not looked at without -TossBad.
      {{"FILE"}, nullptr, {"* No Tic files to Process!", "* No Tic files to Process!"}},
      {{"FILE", "-TossBad"}, "inbound", {"* No Tic files to Process!"}},
      {{"FILE"},
       "inbound",
       {"! IOerror Code : 3", "! Description  : Path not found",
        "! Problem File : @inbound/*.TIC"}},
  };
  for (const Case& c : cases) {
    Installation inst;
    if (c.missing_dir) {
      ASSERT_EQ(rmdir((inst / c.missing_dir).c_str()), 0);
    }
    // One argument means a plain FILE run. The -TossBad row gets no such file, because it expects
    // the directory it scans to be empty.
    if (c.args.size() == 1) WriteFile(inst / "badtic/X.TIC", "");
    RunResult r = inst.Zelkor(c.args);
    EXPECT_EQ(r.exit_code, 0);
    std::string log = inst.Log();
    std::string want;
    // Copied, not referenced, because '@' is replaced by the home directory, whose path is not
    // known until the row's installation exists.
    for (std::string line : c.scan_lines) {
      if (size_t at = line.find('@'); at != std::string::npos)
        line.replace(at, 1, inst.home());
      want += "   " + line + "\r\n";
    }
    // The exit line pins the end of the match as the last clean-up line pins its start, so an
    // extra scan message between them makes the search fail.
    want += "   * Zelkor Exited with ErrorLevel #0\r\n";
    EXPECT_NE(log.find("* Deleting sent outbound files\r\n" + want), std::string::npos)
        << log;
  }
}

// 2:250/100 is reported as 2:250/100.0, the same text as the second address, and both are still
// reported. The switch between the addresses and the incomplete 1:2 produce no line.
TEST(ZelkorRunTest, NotifyPassReadsTheAddressesAsTyped) {
  Installation inst;
  RunResult r =
      inst.Zelkor({"NOTIFY", "2:250/100", "2:250/100.0", "1:2/3.4", "-NOCRC", "1:2"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, Banner() +
                       "\n\nSending NOTIFY to some downlinks"
                       "\nCannot notify 2:250/100.0 not in database"
                       "\nCannot notify 2:250/100.0 not in database"
                       "\nCannot notify 1:2/3.4 not in database\n");
  std::string log = inst.Log();
  EXPECT_NE(log.find(Entries({"* Sending some downlinks NOTIFY",
                              "! Cannot notify 2:250/100.0 not in database",
                              "! Cannot notify 2:250/100.0 not in database",
                              "! Cannot notify 1:2/3.4 not in database",
                              "* Zelkor Exited with ErrorLevel #0"})),
            std::string::npos)
      << log;

  // A fresh installation, so its log holds just the run without addresses, which goes to all
  // downlinks.
  Installation all;
  r = all.Zelkor({"notify"});
  EXPECT_EQ(r.out, Banner() + "\n\nSending NOTIFY to all downlinks\n");
  EXPECT_NE(all.Log().find(Entries({"* Sending all downlinks NOTIFY",
                                    "* Zelkor Exited with ErrorLevel #0"})),
            std::string::npos);
}

TEST(ZelkorRunTest, FileAndAreaMgrRunInTheirFixedOrder) {
  Installation inst;
  RunResult r = inst.Zelkor({"FILE", "AREAMGR"});
  EXPECT_EQ(r.exit_code, 0);
  std::string log = inst.Log();
  size_t mgr = log.find("* AreaManager Finished Normally");
  size_t scan = log.find("* No Tic files to Process!");
  ASSERT_NE(mgr, std::string::npos) << log;
  ASSERT_NE(scan, std::string::npos) << log;
  EXPECT_LT(mgr, scan);
  EXPECT_EQ(log.find("NOTIFY"), std::string::npos) << log;
}

TEST(ZelkorRunTest, ExistingLogIsExtendedRunAfterRun) {
  Installation inst;
  ASSERT_EQ(inst.Zelkor({"-NOCRC"}).exit_code, 0);
  ASSERT_EQ(inst.Zelkor({"-NOCRC"}).exit_code, 0);
  std::string block = Header(" -NOCRC") + Ending(0);
  EXPECT_EQ(PinTimes(inst.Log()), block + block);
}

TEST(ZelkorRunTest, LockedLogNeverStopsARun) {
  Installation inst;
  WriteFile(inst / "ZELKOR.LOG", "earlier\r\n");
  const std::string before = inst.ConfigBytes();
  int fd = open((inst / "ZELKOR.LOG").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  // A flock belongs to the open file description, so the program's own open of the log conflicts
  // with this one. It is held until the close after the run.
  ASSERT_EQ(flock(fd, LOCK_EX), 0);  // another program holds it
  RunResult r = inst.Zelkor({"FILE"});
  close(fd);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, Banner() + kCleanupScreen + "\n\nNow Proccessing Tic files!\n");
  EXPECT_EQ(inst.Log(), "earlier\r\n");
  EXPECT_EQ(inst.ConfigBytes(), before);
}

TEST(ZelkorRunTest, ReadOnlyLogNeverStopsARun) {
  if (geteuid() == 0)
    GTEST_SKIP() << "root writes read-only files; see LockedLogNeverStopsARun";
  Installation inst;
  WriteFile(inst / "ZELKOR.LOG", "earlier\r\n");
  ASSERT_EQ(chmod((inst / "ZELKOR.LOG").c_str(), 0444), 0);
  RunResult r = inst.Zelkor({"FILE"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(inst.Log(), "earlier\r\n");
}

TEST(ZelkorRunTest, RunTimeErrorsAreReportedAndReleaseTheFlag) {
  struct Case {
    const char* kind;
    int code;
    const char* cause;
  } cases[] = {{"signal", 128 + 11, "SEGV"}, {"exception", 255, "test crash"}};
  for (const Case& c : cases) {
    Installation inst;
    const std::string before = inst.ConfigBytes();
    RunResult r = inst.Zelkor({"FILE"}, {std::string("ZK_TEST_CRASH=") + c.kind});
    EXPECT_EQ(r.exit_code, c.code) << c.kind;
    std::string log = PinTimes(inst.Log());
    // A "! " line first, as every error has, with what failed.
    size_t report = log.find("   ! Run Time Error " + std::to_string(c.code) + ": " +
                             c.cause + "\r\n   % Run Time Error Occured!\r\n   % Memory Address : ");
    ASSERT_NE(report, std::string::npos) << c.kind << log;
    const std::string label = "% Memory Address : ";
    size_t address_at = log.find(label, report) + label.size();
    size_t after_address = log.find("\r\n", address_at) + 2;
    std::string want = Entries({"% Error Code     : " + std::to_string(c.code)}) +
                       "   % Error Desc     : Unknown Error\r\n" +
                       Entries({"% " + inst.home() + "zelkor terminated abnormaly"}) +
                       Entries(kShutdown) + "\r\nEnd Time: " + kPinnedStamp + "\r\n";
    EXPECT_EQ(log.substr(after_address), want) << c.kind;
    // The address line is "high:low" in decimal.
    std::string address = log.substr(address_at, after_address - 2 - address_at);
    EXPECT_NE(address.find(':'), std::string::npos) << address;
    EXPECT_EQ(address.find_first_not_of("0123456789:"), std::string::npos) << address;
    EXPECT_EQ(inst.ConfigBytes(), before) << c.kind;
  }
}

// A fatal error of the database layer in the middle of a run (here an area whose
// index entry points at a free slot of ALLAREAS.DAT) is told on the screen and, for
// cron users, as a "! " line of the activity log before the exit lines.
TEST(ZelkorRunTest, AFatalDatabaseErrorMidRunIsLoggedBeforeTheExitLines) {
  Installation inst;
  ASSERT_EQ(inst.AddNode("2:250/1", "SECRET"), 1);
  ASSERT_EQ(inst.AddArea("TESTAREA", 1, "1", ""), 1);
  inst.DropTic("inbound/", "HELLO.TIC", TicFields{}, "hello");
  const std::string before = inst.ConfigBytes();
  {
    std::string dat = ReadFileOrEmpty(inst / "data/ALLAREAS.DAT");
    const size_t slot = dat.size() / 2;  // the header and one record
    dat.replace(slot, 4, std::string("\0\0\0\x80", 4));  // the record's slot is free
    WriteFile(inst / "data/ALLAREAS.DAT", dat);
  }
  RunResult r = inst.Zelkor({"FILE"});
  EXPECT_EQ(r.exit_code, 0);
  const std::string fatal =
      "Fatal Error - EchoArea DATABASE : Unable to read database! Code - 10140";
  EXPECT_TRUE(Contains(r.out, fatal)) << r.out;
  EXPECT_TRUE(Contains(PinTimes(inst.Log()),
                       "   ! " + fatal + "\r\n   * Zelkor Exited with ErrorLevel #0\r\n" +
                           Entries(kShutdown)))
      << inst.Log();
  EXPECT_TRUE(FileExistsAt(inst / "inbound/HELLO.TIC"));
  EXPECT_EQ(inst.ConfigBytes(), before);
}

// A fatal error of the database layer at the second TIC (its sender's record is in
// a free slot of ALLNODES.DAT), while the first TIC waits in its batch (its file
// moved into the area, not yet listed): the log still gets the first TIC's lines
// before the fatal one, and once the database is mended the next run finishes
// both TICs, the first from its area.
TEST(ZelkorRunTest, AFatalErrorInTheMiddleOfABatchLosesNeitherItsLinesNorItsFiles) {
  Installation inst;
  ASSERT_EQ(inst.AddNode("2:250/1", "SECRET"), 1);
  ASSERT_EQ(inst.AddNode("2:250/2", "SECRET"), 2);
  ASSERT_EQ(inst.AddArea("TESTAREA", 1, "1,2", ""), 1);
  TicFields first, second;
  first.file = "FIRST.ZIP";
  second.file = "SECOND.ZIP";
  second.from = second.origin = "2:250/2";
  inst.DropTic("inbound/", "A.TIC", first, "first data");
  inst.DropTic("inbound/", "B.TIC", second, "second data");
  const std::string nodes_path = inst / "data/ALLNODES.DAT";
  const std::string sound = ReadFileOrEmpty(nodes_path);
  {
    std::string dat = sound;
    const size_t slot = dat.size() / 3 * 2;  // the header and two records: the second
    dat.replace(slot, 4, std::string("\0\0\0\x80", 4));  // its slot is free
    WriteFile(nodes_path, dat);
  }
  RunResult r = inst.Zelkor({"FILE"});
  EXPECT_EQ(r.exit_code, 0);
  const std::string fatal =
      "Fatal Error - Node DATABASE : Unable to read database! Code - 10140";
  ASSERT_TRUE(Contains(r.out, fatal)) << r.out;
  const std::string log = inst.Log();
  const size_t first_at = log.find("   * Current Tic File: A.TIC\r\n");
  const size_t second_at = log.find("   * Current Tic File: B.TIC\r\n");
  const size_t fatal_at = log.find("   ! " + fatal + "\r\n");
  ASSERT_NE(first_at, std::string::npos) << log;
  ASSERT_NE(second_at, std::string::npos) << log;
  ASSERT_NE(fatal_at, std::string::npos) << log;
  EXPECT_LT(first_at, second_at);
  EXPECT_LT(second_at, fatal_at);
  EXPECT_TRUE(Contains(log.substr(first_at, second_at - first_at), "Area: TESTAREA")) << log;
  // The first TIC waits inbound with its file in its area (or it is fully tossed,
  // when the batch's second was up before the second TIC); the second waits with
  // its file.
  const bool first_waits = FileExistsAt(inst / "inbound/A.TIC");
  EXPECT_EQ(ReadFileOrEmpty(inst / "wildcat/files/1/FIRST.ZIP"), "first data");
  if (!first_waits) {
    EXPECT_EQ(JsonLines(inst.Admin({"dump", "files", "1"})).size(), 1u);
  }
  EXPECT_TRUE(FileExistsAt(inst / "inbound/B.TIC"));
  EXPECT_EQ(ReadFileOrEmpty(inst / "inbound/SECOND.ZIP"), "second data");

  WriteFile(nodes_path, sound);
  r = inst.Zelkor({"FILE"});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_TRUE(inst.Files("inbound").empty()) << inst.Log();
  EXPECT_TRUE(inst.Files("badtic").empty()) << inst.Log();
  std::vector<std::string> listed;
  for (const std::string& f : JsonLines(inst.Admin({"dump", "files", "1"})))
    listed.push_back(JsonField(f, "FileName"));
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"FIRST.ZIP", "SECOND.ZIP"})) << inst.Log();
  EXPECT_EQ(ReadFileOrEmpty(inst / "wildcat/files/1/FIRST.ZIP"), "first data");
  EXPECT_EQ(ReadFileOrEmpty(inst / "wildcat/files/1/SECOND.ZIP"), "second data");
  if (first_waits) {
    EXPECT_TRUE(Contains(inst.Log(), "   * FIRST.ZIP found as " +
                                         (inst / "wildcat/files/1/FIRST.ZIP") +
                                         ", placed there by an earlier run: its toss is "
                                         "finished now\r\n"))
        << inst.Log();
  }
}

// Temporaries of ours that a killed run left (named by its process, which is gone)
// are removed when the next run starts; those of a process that still runs, and
// hidden files that are not ours, stay.
TEST(ZelkorRunTest, TemporariesLeftByAnEarlierRunAreRemovedAtStartUp) {
  Installation inst;
  ASSERT_EQ(inst.AddArea("TESTAREA", 1, "", ""), 1);  // feeds BBS file area 1
  const std::string gone = ".zk-99999999-3.tmp", gone_msg = ".zk-msg-99999998-77.tmp";
  const std::string alive = ".zk-" + std::to_string(getpid()) + "-1.tmp";
  const std::vector<std::string> not_ours = {".zk-12-x.tmp", ".zkx-1-1.tmp", ".other.tmp"};
  for (const std::string dir :
       {"queue/", "netmail/", "data/", "wildcat/filedb/", "wildcat/files/1/", ""}) {
    for (const std::string& name : {gone, gone_msg, alive}) WriteFile(inst / (dir + name), "x");
    for (const std::string& name : not_ours) WriteFile(inst / (dir + name), "x");
  }
  RunResult r = inst.Zelkor({"FILE"});
  EXPECT_EQ(r.exit_code, 0);
  for (const std::string dir :
       {"queue/", "netmail/", "data/", "wildcat/filedb/", "wildcat/files/1/", ""}) {
    SCOPED_TRACE(dir);
    EXPECT_FALSE(FileExistsAt(inst / (dir + gone)));
    EXPECT_FALSE(FileExistsAt(inst / (dir + gone_msg)));
    EXPECT_TRUE(FileExistsAt(inst / (dir + alive)));
    for (const std::string& name : not_ours) EXPECT_TRUE(FileExistsAt(inst / (dir + name)));
    EXPECT_TRUE(Contains(inst.Log(), "   * Removed 2 temporary file(s) an earlier run left in " +
                                         inst / dir + "\r\n"))
        << inst.Log();
  }
}

// Another program changes what a run keeps in memory while it tosses: a file area's
// directory in FILEAREA.DAT (rewritten in place, so its size and perhaps its time
// stamp stay), the echo area's file area in the area database (zkadmin), and the
// run-later list taken away (renamed, as a program that works through it does).
// Each change is seen by the TICs after it: the files go to the new place in the
// order the TICs come, and every run-later line lands in the list under its name.
TEST(ZelkorRunTest, ChangesAnotherProgramMakesMidRunAreSeenByTheNextTics) {
  Installation inst;
  ASSERT_EQ(inst.AddNode("2:250/1", "SECRET"), 1);
  ASSERT_EQ(inst.AddArea("TESTAREA", 1, "1", ""), 1);
  const int kTics = 500;
  auto name = [](int i) {
    char text[16];
    std::snprintf(text, sizeof text, "F%04d", i);
    return std::string(text);
  };
  for (int i = 0; i < kTics; ++i) {
    TicFields f;
    f.file = name(i) + ".ZIP";
    inst.DropTic("inbound/", name(i) + ".TIC", f, "data of " + name(i));
  }
  std::filesystem::create_directories(inst / "wildcat/files/1b");
  // Each change comes once a few TICs went to the place before it, so that what
  // the run keeps is in use by then.
  auto wait_for_files_in = [&](const std::string& dir) {
    for (int i = 0; i < 20000; ++i) {
      if (inst.Files(dir).size() >= 10) return true;
      usleep(1000);
    }
    return false;
  };
  pid_t pid = inst.Start("zelkor", {"FILE"});
  ASSERT_TRUE(wait_for_files_in("wildcat/files/1"));
  {
    const std::string path = inst / "wildcat/FILEAREA.DAT";
    const std::string bytes = ReadFileOrEmpty(path);
    ASSERT_GE(bytes.size(), kFileAreaRecordSize);
    FileAreaRecord area = DecodeFileArea(reinterpret_cast<const uint8_t*>(bytes.data()));
    area.AreaPath = inst / "wildcat/files/1b/";
    uint8_t image[kFileAreaRecordSize];
    EncodeFileArea(area, image);
    int fd = open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, image, sizeof image, 0), static_cast<ssize_t>(sizeof image));
    close(fd);
  }
  ASSERT_TRUE(wait_for_files_in("wildcat/files/1b"));
  {  // as a node of the BBS on the network changes it, past the run's in-use flag
    ASSERT_TRUE(StartDatabaseKit(0));
    auto db = AreaDatabase::OpenIn(inst / "data/", false, false);
    ASSERT_NE(db, nullptr);
    uint32_t ref = 0;
    AreaRecord old_rec, new_rec;
    ASSERT_TRUE(db->FindByTag("TESTAREA", &ref, &old_rec));
    new_rec = old_rec;
    new_rec.WcFileArea = 2;
    ASSERT_TRUE(db->ModifyArea(old_rec, new_rec));
    db->Close();
  }
  ASSERT_TRUE(wait_for_files_in("wildcat/files/2"));
  for (int i = 0; i < 20000 && !FileExistsAt(inst / "RUNLATER.LST"); ++i) usleep(1000);
  ASSERT_EQ(rename((inst / "RUNLATER.LST").c_str(), (inst / "RUNLATER.OLD").c_str()), 0);
  const bool tics_left = !Matching(inst.Files("inbound"), ".*\\.TIC").empty();
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(Matching(inst.Files("inbound"), ".*\\.TIC").empty());

  // The areas' files, in the order of the changes.
  int placed = 0;
  std::string last;
  for (const std::string dir : {"wildcat/files/1", "wildcat/files/1b", "wildcat/files/2"}) {
    std::vector<std::string> files = Matching(inst.Files(dir), "F[0-9]+\\.ZIP");
    ASSERT_FALSE(files.empty()) << dir;
    EXPECT_LT(last, files.front()) << dir;
    last = files.back();
    placed += static_cast<int>(files.size());
  }
  EXPECT_EQ(placed, kTics);
  // Every file once in the run-later lists; the lines after the rename in a new list.
  std::multiset<std::string> listed;
  for (const std::string list : {"RUNLATER.OLD", "RUNLATER.LST"}) {
    std::string text = ReadFileOrEmpty(inst / list);
    for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
      listed.insert(text.substr(text.rfind('/', end) + 1, end - text.rfind('/', end) - 1));
  }
  EXPECT_EQ(listed.size(), static_cast<size_t>(kTics));
  for (int i = 0; i < kTics; ++i) EXPECT_EQ(listed.count(name(i) + ".ZIP"), 1u) << i;
  if (tics_left) {
    EXPECT_TRUE(FileExistsAt(inst / "RUNLATER.LST"));
  }
}

}  // namespace
}  // namespace zk::test
