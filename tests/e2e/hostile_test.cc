// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

// End-to-end tests of zelkor and zkadmin against hostile input and bad days: links
// and special files in the inbound directory, signals and kills mid-run, missing
// directories, damaged files, and forwards that must happen exactly once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <cstring>
#include <random>
#include <regex>

#include "fido/stored_message.h"
#include "tests/e2e/zelkor_e2e_support.h"
#include "wildcat/filedb.h"
#include "wildcat/makewild.h"

namespace zk::test {
namespace {

int WaitExitCode(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 1000 + WTERMSIG(status);  // killed by a signal it did not handle
}

// Node 1 (2:250/1) is the uplink; nodes 2..1+downlinks are downlinks of TESTAREA,
// which feeds file area 1.
class HostileTest : public ::testing::Test {
 protected:
  void AddDownlinks(int count, const std::string& area = "TESTAREA", int wcarea = 1) {
    ASSERT_EQ(inst.AddNode("2:250/1", "SECRET", 9, "Up Link"), 1);
    std::string send;
    for (int i = 0; i < count; ++i) {
      int id = inst.AddNode("2:250/" + std::to_string(10 + i), "PW", 9, "Down");
      send += (send.empty() ? "" : ",") + std::to_string(id);
    }
    ASSERT_EQ(inst.AddArea(area, wcarea, "1", send), 1);
  }
  std::vector<std::string> FileDb(int area) {
    return JsonLines(inst.Admin({"dump", "files", std::to_string(area)}));
  }
  std::vector<std::string> Messages() {
    return Matching(inst.Files("netmail"), "[0-9]+\\.msg");
  }
  // The subjects of every message in the netmail directory.
  std::vector<std::string> Subjects() {
    std::vector<std::string> out;
    for (const std::string& m : Messages())
      out.push_back(JsonField(
          RunProgram({BinPath("zkadmin"), "dump", "msg", inst / ("netmail/" + m)}).out,
          "subject"));
    return out;
  }
  Installation inst;
  const std::string data = std::string(3000, 'z') + "payload";
};

// ---------------------------------------------------------------------------
// Stored messages appear whole or not at all.

// Whether `dir` takes files without a name (where it does not, messages are
// written under temporary names, which a kill may leave behind).
bool TakesUnnamedFiles(const std::string& dir) {
  int fd = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  close(fd);
  return true;
}

TEST_F(HostileTest, KilledRunsNeverLeaveAnEmptyOrHalfMessage) {
  AddDownlinks(30);
  const bool unnamed = TakesUnnamedFiles(inst / "netmail");
  for (int i = 0; i < 20; ++i) {
    TicFields f;
    f.file = "F" + std::to_string(i) + ".ZIP";
    inst.DropTic("inbound/", "F" + std::to_string(i) + ".TIC", f, data);
  }
  std::mt19937 random(std::random_device{}());
  for (int trial = 0; trial < 8; ++trial) {
    pid_t pid = inst.Start("zelkor", {"FILE"});
    usleep(std::uniform_int_distribution<int>(5, 150)(random) * 1000);
    kill(pid, SIGKILL);
    WaitExitCode(pid);
    inst.SetConfigByte(0, 0);  // what ZkUtil /C does after a kill
    for (const std::string& m : Messages()) {
      std::string bytes = ReadFileOrEmpty(inst / ("netmail/" + m));
      ASSERT_GT(bytes.size(), 190u) << m << " after trial " << trial;
      EXPECT_EQ(bytes.back(), '\0') << m;
      EXPECT_TRUE(Contains(bytes, "\x01" "FLAGS FIL\r")) << m;
    }
    // Messages written unnamed leave no temporary either.
    if (unnamed) {
      EXPECT_TRUE(Matching(inst.Files("netmail"), "\\..*").empty()) << trial;
      EXPECT_TRUE(Matching(inst.Files("work"), "\\.zk-msg-.*").empty()) << trial;
    }
  }
}

// ---------------------------------------------------------------------------
// A forward completes only when every downlink's message is written, and is sent
// at most once.

// What the downlinks have been sent: per destination node, the subjects of its
// messages.
std::map<std::string, std::vector<std::string>> SentTo(const Installation& inst) {
  std::map<std::string, std::vector<std::string>> sent;
  for (const std::string& m : Matching(inst.Files("netmail"), "[0-9]+\\.msg")) {
    std::string json =
        RunProgram({BinPath("zkadmin"), "dump", "msg", inst / ("netmail/" + m)}).out;
    sent[JsonField(json, "dest")].push_back(JsonField(json, "subject"));
  }
  return sent;
}

// Every downlink has exactly one send of HELLO.ZIP: its messages name the queued
// file once, and its TIC (when it takes TICs) once, and that TIC exists.
void ExpectSentOnce(const Installation& inst, const std::vector<std::string>& downlinks) {
  std::map<std::string, std::vector<std::string>> sent = SentTo(inst);
  EXPECT_EQ(sent.size(), downlinks.size());
  for (const std::string& d : downlinks) {
    SCOPED_TRACE(d);
    int queued = 0, tics = 0;
    for (const std::string& subject : sent[d]) {
      queued += Contains(subject, inst / "queue/HELLO.ZIP");
      std::smatch m;
      if (std::regex_search(subject, m, std::regex("ZK[0-9]{6}\\.TIC"))) {
        ++tics;
        EXPECT_TRUE(FileExistsAt(inst / ("outtic/" + m.str()))) << subject;
      }
    }
    EXPECT_EQ(queued, 1);
    EXPECT_EQ(tics, 1);
  }
  EXPECT_EQ(Matching(inst.Files("outtic"), "ZK[0-9]{6}\\.TIC").size(), downlinks.size());
}

// Files F0..F(n-1), each sent to downlinks 2:250/10.. : every downlink in `sent`
// has each file; the number of repeated sends.
int RepeatedSends(const Installation& inst,
                  const std::map<std::string, std::vector<std::string>>& sent,
                  int files) {
  int repeats = 0;
  for (auto& [node, subjects] : sent) {
    for (int i = 0; i < files; ++i) {
      std::string queued = inst / ("queue/F" + std::to_string(i) + ".ZIP");
      int n = 0;
      for (const std::string& s : subjects) n += Contains(s, queued);
      EXPECT_GE(n, 1) << node << " F" << i;
      repeats += std::max(0, n - 1);
    }
  }
  return repeats;
}

// RepeatedSends over everything sent, which must reach `downlinks` downlinks.
int ExpectEveryFileSent(const Installation& inst, int files, size_t downlinks) {
  std::map<std::string, std::vector<std::string>> sent = SentTo(inst);
  EXPECT_EQ(sent.size(), downlinks);
  return RepeatedSends(inst, sent, files);
}

TEST_F(HostileTest, AMissingNetmailDirectoryFailsTheForwardAndTheNextRunSendsIt) {
  AddDownlinks(2);
  ASSERT_EQ(rmdir((inst / "netmail").c_str()), 0);
  inst.DropTic("inbound/", "HELLO.TIC", TicFields{}, data);
  ASSERT_EQ(inst.Zelkor({"FILE"}).exit_code, 0);
  std::string log = inst.Log();
  EXPECT_TRUE(Contains(log, "   ! Error creating message\r\n")) << log;
  EXPECT_FALSE(Contains(log, "* File forwarded to")) << log;
  // The failed forward row: TIC and file stay inbound; no TIC waits for a message
  // that does not exist.
  EXPECT_EQ(inst.Files("inbound"), (std::vector<std::string>{"HELLO.TIC", "HELLO.ZIP"}));
  EXPECT_TRUE(Matching(inst.Files("outtic"), ".*\\.TIC").empty());
  EXPECT_TRUE(inst.Files("wildcat/files/1").empty());

  ASSERT_EQ(mkdir((inst / "netmail").c_str(), 0755), 0);
  ASSERT_EQ(inst.Zelkor({"FILE"}).exit_code, 0);
  EXPECT_TRUE(inst.Files("inbound").empty());
  EXPECT_EQ(FileDb(1).size(), 1u);
  ExpectSentOnce(inst, {"2:250/10.0", "2:250/11.0"});
}

TEST_F(HostileTest, TheCleanUpDeletesNothingWhileTheNetmailDirectoryIsAway) {
  AddDownlinks(2);
  inst.DropTic("inbound/", "HELLO.TIC", TicFields{}, data);
  ASSERT_EQ(inst.Zelkor({"FILE"}).exit_code, 0);
  const std::vector<std::string> queue = inst.Files("queue"), outtic = inst.Files("outtic");
  ASSERT_EQ(queue, std::vector<std::string>{"HELLO.ZIP"});
  ASSERT_EQ(outtic.size(), 2u);
  // For one run the directory is gone (an unmounted share), then back.
  ASSERT_EQ(rename((inst / "netmail").c_str(), (inst / "netmail.away").c_str()), 0);
  ASSERT_EQ(inst.Zelkor({"FILE"}).exit_code, 0);
  EXPECT_EQ(inst.Files("queue"), queue);
  EXPECT_EQ(inst.Files("outtic"), outtic);
  EXPECT_FALSE(Contains(inst.Log(), "* Deleted")) << inst.Log();
  EXPECT_TRUE(Contains(inst.Log(), "   ! Unable to read the NetMail directory " +
                                       inst / "netmail/" + ": nothing deleted\r\n"))
      << inst.Log();
  ASSERT_EQ(rename((inst / "netmail.away").c_str(), (inst / "netmail").c_str()), 0);
  ASSERT_EQ(inst.Zelkor({"FILE"}).exit_code, 0);
  EXPECT_EQ(inst.Files("queue"), queue);
  EXPECT_EQ(inst.Files("outtic"), outtic);
  ExpectSentOnce(inst, {"2:250/10.0", "2:250/11.0"});
}

TEST_F(HostileTest, AFailedMoveAfterTheForwardIsFollowedByARunThatSendsNothingTwice) {
  AddDownlinks(3);
  // The file area cannot take the file: a plain file stands where its directory is.
  const std::string area = inst / "wildcat/files/1";
  ASSERT_EQ(rmdir(area.c_str()), 0);
  WriteFile(area, "not a directory");
  inst.DropTic("inbound/", "HELLO.TIC", TicFields{}, data);
  ASSERT_EQ(inst.Zelkor({"FILE"}).exit_code, 0);
  EXPECT_TRUE(Contains(inst.Log(), "! Unable to Move file: ")) << inst.Log();
  EXPECT_EQ(inst.Files("inbound"), (std::vector<std::string>{"HELLO.TIC", "HELLO.ZIP"}));
  ExpectSentOnce(inst, {"2:250/10.0", "2:250/11.0", "2:250/12.0"});

  // A second failing run, then the sysop mends the area and the next run tosses.
  ASSERT_EQ(inst.Zelkor({"FILE"}).exit_code, 0);
  unlink(area.c_str());
  ASSERT_EQ(mkdir(area.c_str(), 0755), 0);
  ASSERT_EQ(inst.Zelkor({"FILE"}).exit_code, 0);
  std::string log = inst.Log();
  EXPECT_TRUE(Contains(log, "   * File already forwarded to '2:250/10.0'\r\n")) << log;
  EXPECT_TRUE(inst.Files("inbound").empty());
  EXPECT_EQ(FileDb(1).size(), 1u);
  ExpectSentOnce(inst, {"2:250/10.0", "2:250/11.0", "2:250/12.0"});
  // The finished TIC's record is gone from the work directory.
  EXPECT_TRUE(Matching(inst.Files("work"), "ZKFWD.*").empty());
}

TEST_F(HostileTest, KilledRunsLoseNoForwardAndRepeatAtMostOneSendPerKill) {
  AddDownlinks(12);
  const int kFiles = 8;
  for (int i = 0; i < kFiles; ++i) {
    TicFields f;
    f.file = "F" + std::to_string(i) + ".ZIP";
    inst.DropTic("inbound/", "F" + std::to_string(i) + ".TIC", f, data);
  }
  std::mt19937 random(std::random_device{}());
  const int kKills = 6;
  for (int trial = 0; trial < kKills; ++trial) {
    pid_t pid = inst.Start("zelkor", {"FILE"});
    usleep(std::uniform_int_distribution<int>(5, 120)(random) * 1000);
    kill(pid, SIGKILL);
    WaitExitCode(pid);
    inst.SetConfigByte(0, 0);
  }
  ASSERT_EQ(inst.Zelkor({"FILE"}).exit_code, 0);
  ExpectEveryTicTossedAfterKills(inst, "wildcat/files/1/");
  EXPECT_EQ(FileDb(1).size(), static_cast<size_t>(kFiles));
  // Every downlink has every file, once, wherever the kills fell.
  std::map<std::string, std::vector<std::string>> sent = SentTo(inst);
  ASSERT_EQ(sent.size(), 12u);
  EXPECT_EQ(RepeatedSends(inst, sent, kFiles), 0);
}

// Sends per downlink and file, counted from the messages themselves: each one that
// names the queued file counts.
std::map<std::string, int> SendsPerDownlinkAndFile(const Installation& inst) {
  std::map<std::string, int> sends;
  for (const std::string& m : Matching(inst.Files("netmail"), "[0-9]+\\.msg")) {
    StoredMessage msg;
    if (!ParseStoredMessage(ReadFileOrEmpty(inst / ("netmail/" + m)), &msg)) continue;
    std::smatch file;
    const std::string subject = msg.header.Subject;
    if (std::regex_search(subject, file, std::regex("queue/(K[0-9]+\\.ZIP)")))
      ++sends[AddressText(msg.dest) + " " + file[1].str()];
  }
  return sends;
}

// Runs killed at many moments of their forwarding (the window between a
// downlink's messages and their note in the forward record among them), each
// going on where the last one was killed, then a run from cron: every downlink has
// every file exactly once. The delays walk through the runs a millisecond or two
// apart.
TEST_F(HostileTest, AKillAtAnyMomentOfTheForwardingSendsEachFileOncePerDownlink) {
  const int kTics = 40, kDownlinks = 6;
  ASSERT_EQ(inst.AddNode("2:250/1", "SECRET"), 1);
  std::string send;
  for (int i = 0; i < kDownlinks; ++i)
    send += (i ? "," : "") + std::to_string(inst.AddNode("2:250/" + std::to_string(10 + i),
                                                         "PW", i % 3 == 2 ? 8 : 9, "Down"));
  ASSERT_EQ(inst.AddArea("TESTAREA", 1, "1", send), 1);
  for (int i = 0; i < kTics; ++i) {
    TicFields f;
    f.file = "K" + std::to_string(i) + ".ZIP";
    inst.DropTic("inbound/", "K" + std::to_string(i) + ".TIC", f, data + f.file);
  }
  std::vector<int> delays_ms;
  for (int ms = 8; ms <= 80; ms += 2) delays_ms.push_back(ms);
  for (int delay_ms : delays_ms) {
    pid_t pid = inst.Start("zelkor", {"FILE"});
    usleep(delay_ms * 1000);
    kill(pid, SIGKILL);
    WaitExitCode(pid);
    // No hand on the flag: the next run finds it stale by itself.
  }
  RunResult r = inst.Zelkor({"FILE"});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_TRUE(Matching(inst.Files("inbound"), ".*\\.TIC").empty());
  std::map<std::string, int> sends = SendsPerDownlinkAndFile(inst);
  EXPECT_EQ(sends.size(), static_cast<size_t>(kDownlinks * kTics));
  for (const auto& [downlink_and_file, n] : sends) EXPECT_EQ(n, 1) << downlink_and_file;
}

// A run killed after it moved the files into their area and before it listed them
// (a BBS node held the file database, so the run waited in its lock retries): the
// TICs are inbound, their files only in the area. The next run finishes each toss
// from there: every file listed once, sent once to each downlink, none of it bad.
TEST_F(HostileTest, ARunKilledAfterTheMoveIntoTheAreaIsFinishedByTheNextOnce) {
  AddDownlinks(2);
  const int kTics = 3;
  for (int i = 0; i < kTics; ++i) {
    TicFields f;
    f.file = "K" + std::to_string(i) + ".ZIP";
    inst.DropTic("inbound/", "K" + std::to_string(i) + ".TIC", f, data + f.file);
  }
  MakewildRecord makewild;
  ASSERT_TRUE(ReadMakewild(inst / "wildcat/", &makewild));
  std::unique_ptr<FileDatabase> files =
      OpenFileDatabase(makewild.FileDbDir + "ALLFILES", makewild);
  ASSERT_TRUE(files);
  files->Lock();
  pid_t pid = inst.Start("zelkor", {"FILE"});
  auto moved = [&] {
    for (int i = 0; i < kTics; ++i)
      if (FileExistsAt(inst / ("inbound/K" + std::to_string(i) + ".ZIP")) ||
          !FileExistsAt(inst / ("wildcat/files/1/K" + std::to_string(i) + ".ZIP")))
        return false;
    return true;
  };
  for (int waited = 0; waited < 6000 && !moved(); ++waited) usleep(10 * 1000);
  kill(pid, SIGKILL);
  WaitExitCode(pid);
  files->Unlock();
  CloseFileDatabase(files);
  ASSERT_TRUE(moved()) << inst.Log();
  EXPECT_EQ(Matching(inst.Files("inbound"), ".*\\.TIC").size(), static_cast<size_t>(kTics));
  EXPECT_TRUE(FileDb(1).empty());

  RunResult r = inst.Zelkor({"FILE"});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_TRUE(inst.Files("inbound").empty()) << inst.Log();
  EXPECT_TRUE(inst.Files("badtic").empty());
  std::vector<std::string> listed;
  for (const std::string& f : FileDb(1)) listed.push_back(JsonField(f, "FileName"));
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"K0.ZIP", "K1.ZIP", "K2.ZIP"}));
  for (int i = 0; i < kTics; ++i) {
    const std::string name = "K" + std::to_string(i) + ".ZIP";
    EXPECT_EQ(ReadFileOrEmpty(inst / ("wildcat/files/1/" + name)), data + name);
    EXPECT_TRUE(Contains(inst.Log(), "   * " + name + " found as " +
                                         (inst / ("wildcat/files/1/" + name)) +
                                         ", placed there by an earlier run: its toss is "
                                         "finished now\r\n"))
        << inst.Log();
  }
  std::map<std::string, int> sends = SendsPerDownlinkAndFile(inst);
  EXPECT_EQ(sends.size(), static_cast<size_t>(2 * kTics));
  for (const auto& [downlink_and_file, n] : sends) EXPECT_EQ(n, 1) << downlink_and_file;
}

// ---------------------------------------------------------------------------
// Stop signals end a run cleanly through its exit procedure.

// Waits until the run is tossing (its first forward is in the netmail directory;
// the log gets a batch's lines only when the batch is done), at most 20 seconds.
bool WaitForTossing(const Installation& inst) {
  for (int i = 0; i < 2000; ++i) {
    if (!Matching(inst.Files("netmail"), "[0-9]+\\.msg").empty()) return true;
    usleep(10 * 1000);
  }
  return false;
}

TEST_F(HostileTest, EachStopSignalEndsTheRunCleanlyAndTheNextRunFinishes) {
  AddDownlinks(3);
  const int kFiles = 12;
  std::string big(4 << 20, 'b');
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(sig));
    unlink((inst / "ZELKOR.LOG").c_str());
    for (int i = 0; i < kFiles; ++i) {
      TicFields f;
      f.file = "F" + std::to_string(i) + ".ZIP";
      big[0] = static_cast<char>('A' + sig + i);
      inst.DropTic("inbound/", "F" + std::to_string(i) + ".TIC", f, big);
    }
    pid_t pid = inst.Start("zelkor", {"FILE"});
    ASSERT_TRUE(WaitForTossing(inst));
    kill(pid, sig);
    EXPECT_EQ(WaitExitCode(pid), 128 + sig);
    std::string log = inst.Log();
    const std::string name = sig == SIGTERM ? "SIGTERM"
                             : sig == SIGINT ? "SIGINT"
                             : sig == SIGHUP ? "SIGHUP"
                                             : "SIGQUIT";
    EXPECT_TRUE(Contains(log, "   * Zelkor stopped by " + name + ", after the work in hand\r\n"
                              "   * Zelkor Exited with ErrorLevel #" +
                                  std::to_string(128 + sig) + "\r\n"))
        << log;
    EXPECT_TRUE(Contains(log, "$ Unlocking and closing ZKCONFIG.DAT")) << log;
    EXPECT_TRUE(Contains(log, "End Time: ")) << log;
    EXPECT_EQ(inst.ConfigBytes()[0], 0);  // the next run is not locked out
    // The TIC in hand was finished: what is left inbound is whole TICs with their files.
    std::vector<std::string> left = inst.Files("inbound");
    EXPECT_FALSE(left.empty()) << "the run ended before the signal";
    for (const std::string& n : left) {
      if (!n.ends_with(".TIC")) continue;
      EXPECT_TRUE(FileExistsAt(inst / ("inbound/" + n.substr(0, n.size() - 4) + ".ZIP")))
          << n;
    }

    RunResult next = inst.Zelkor({"FILE"});
    ASSERT_EQ(next.exit_code, 0) << next.out;
    EXPECT_TRUE(inst.Files("inbound").empty());
    EXPECT_EQ(ExpectEveryFileSent(inst, kFiles, 3), 0);
    for (const std::string& m : Messages()) unlink((inst / ("netmail/" + m)).c_str());
  }
}

TEST_F(HostileTest, ASecondSignalEndsTheRunAtOnceThroughTheExitProcedure) {
  AddDownlinks(3);
  const int kFiles = 12;
  std::string big(4 << 20, 'b');
  for (int i = 0; i < kFiles; ++i) {
    TicFields f;
    f.file = "F" + std::to_string(i) + ".ZIP";
    big[0] = static_cast<char>('A' + i);
    inst.DropTic("inbound/", "F" + std::to_string(i) + ".TIC", f, big);
  }
  pid_t pid = inst.Start("zelkor", {"FILE"});
  ASSERT_TRUE(WaitForTossing(inst));
  kill(pid, SIGTERM);
  kill(pid, SIGTERM);
  EXPECT_EQ(WaitExitCode(pid), 128 + SIGTERM);
  std::string log = inst.Log();
  EXPECT_TRUE(Contains(log, "   * Zelkor stopped by SIGTERM")) << log;
  EXPECT_TRUE(Contains(log, "End Time: ")) << log;
  EXPECT_EQ(inst.ConfigBytes()[0], 0);
  ASSERT_EQ(inst.Zelkor({"FILE"}).exit_code, 0);
  EXPECT_TRUE(inst.Files("inbound").empty());
  EXPECT_EQ(FileDb(1).size(), static_cast<size_t>(kFiles));
  // Stopped in the middle of a TIC, at most one downlink may get that file twice.
  EXPECT_LE(ExpectEveryFileSent(inst, kFiles, 3), 1);
}

// ---------------------------------------------------------------------------
// Inbound files must be regular files; limits on what a TIC may say.

TEST_F(HostileTest, LinksAndSpecialFilesInboundAreNeverFollowedNorForwarded) {
  struct Case {
    const char* name;
    // Replaces inbound/HELLO.ZIP (or HELLO.TIC) after the TIC is dropped.
    std::function<void(const Installation&, const std::string& outside)> make;
    bool tic_to_bad;  // else the TIC stays inbound
    const char* log_line;
  };
  auto replace = [](const std::string& path, const std::function<void()>& make) {
    unlink(path.c_str());
    make();
  };
  const Case cases[] = {
      {"data file links outside",
       [&](const Installation& i, const std::string& outside) {
         std::string p = i / "inbound/HELLO.ZIP";
         replace(p, [&] { ASSERT_EQ(symlink(outside.c_str(), p.c_str()), 0); });
       },
       true, "! File specified in TIC file is a symbolic link: "},
      {"data file is a FIFO",
       [&](const Installation& i, const std::string&) {
         std::string p = i / "inbound/HELLO.ZIP";
         replace(p, [&] { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); });
       },
       true, "! File specified in TIC file is a FIFO: "},
      {"data file is a directory",
       [&](const Installation& i, const std::string&) {
         std::string p = i / "inbound/HELLO.ZIP";
         replace(p, [&] { ASSERT_EQ(mkdir(p.c_str(), 0755), 0); });
       },
       true, "! File specified in TIC file is a directory: "},
      {"TIC links outside",
       [&](const Installation& i, const std::string& outside) {
         std::string p = i / "inbound/HELLO.TIC";
         std::string tic = ReadFileOrEmpty(p);
         WriteFile(outside + ".TIC", tic);
         replace(p, [&] { ASSERT_EQ(symlink((outside + ".TIC").c_str(), p.c_str()), 0); });
       },
       false, "! TIC file 'HELLO.TIC' is a symbolic link: left where it is, not read"},
      {"TIC is a FIFO",
       [&](const Installation& i, const std::string&) {
         std::string p = i / "inbound/HELLO.TIC";
         replace(p, [&] { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); });
       },
       false, "! TIC file 'HELLO.TIC' is a FIFO: left where it is, not read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installation fresh;
    ASSERT_EQ(fresh.AddNode("2:250/1", "SECRET"), 1);
    ASSERT_EQ(fresh.AddNode("2:250/2", "PW2"), 2);
    ASSERT_EQ(fresh.AddArea("TESTAREA", 1, "1", "2"), 1);
    TempDir elsewhere;
    const std::string secret = "the contents of a file outside the BBS";
    WriteFile(elsewhere / "secret", secret);
    TicFields fields;
    fields.crc = CrcText(secret);  // the TIC vouches for the outside file
    fresh.DropTic("inbound/", "HELLO.TIC", fields, "placeholder");
    c.make(fresh, elsewhere / "secret");

    RunOptions options;
    options.timeout_seconds = 60;  // a FIFO opened for reading would block forever
    RunResult r = RunProgram({fresh / "zelkor", "FILE"}, options);
    ASSERT_EQ(r.exit_code, 0) << r.out;
    std::string log = fresh.Log();
    EXPECT_TRUE(Contains(log, c.log_line)) << log;
    EXPECT_TRUE(fresh.Files("queue").empty());
    EXPECT_TRUE(Matching(fresh.Files("netmail"), "[0-9]+\\.msg").empty());
    EXPECT_TRUE(fresh.Files("wildcat/files/1").empty());
    // The link or special file is left where it is; the TIC goes to bad alone.
    std::vector<std::string> inbound = fresh.Files("inbound");
    EXPECT_EQ(std::count(inbound.begin(), inbound.end(), "HELLO.ZIP"), 1);
    EXPECT_EQ(std::count(inbound.begin(), inbound.end(), "HELLO.TIC"), !c.tic_to_bad);
    EXPECT_EQ(fresh.Files("badtic"),
              c.tic_to_bad ? std::vector<std::string>{"HELLO.TIC"}
                           : std::vector<std::string>{});
    EXPECT_EQ(ReadFileOrEmpty(elsewhere / "secret"), secret);
  }
}

TEST_F(HostileTest, TicsBeyondTheLimitsGoToTheBadDirectory) {
  struct Case {
    const char* name;
    TicFields fields;
    std::string padding;  // extra bytes in the TIC
    bool file_to_bad;     // else only the TIC moves
    const char* log_line;
  };
  TicFields backslash;
  backslash.file = "A\\B.ZIP";
  TicFields colon;
  colon.file = "C:B.ZIP";
  TicFields big_address;
  big_address.from = "99999:99999/99999";
  TicFields big_node;
  big_node.from = "2:250/65536";
  const Case cases[] = {
      {"TIC over 1 MiB", TicFields{}, std::string(1 << 20, 'x'), false,
       "! TIC file 'HELLO.TIC' is larger than 1048576 bytes: not read"},
      {"backslash in File", backslash, "", false,
       "! File name in TIC file is not a plain file name: \"A\\B.ZIP\""},
      {"colon in File", colon, "", false,
       "! File name in TIC file is not a plain file name: \"C:B.ZIP\""},
      {"address parts over 65535", big_address, "", true,
       "! TIC file holds an address with a part above 65535: it names no node"},
      {"node over 65535", big_node, "", true,
       "! TIC file holds an address with a part above 65535: it names no node"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installation fresh;
    ASSERT_EQ(fresh.AddNode("2:250/1", "SECRET"), 1);
    ASSERT_EQ(fresh.AddNode("2:250/2", "PW2"), 2);
    // Nodes that an address read as 0 would match.
    ASSERT_EQ(fresh.AddNode("0:0/0", "SECRET"), 3);
    ASSERT_EQ(fresh.AddNode("2:250/0", "SECRET"), 4);
    ASSERT_EQ(fresh.AddArea("TESTAREA", 1, "1,3,4", "2"), 1);
    TicFields fields = c.fields;
    if (!c.padding.empty()) fields.extra_lines.push_back("Desc " + c.padding);
    fresh.DropTic("inbound/", "HELLO.TIC", fields, data);
    RunResult r = fresh.Zelkor({"FILE"});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_TRUE(Contains(fresh.Log(), c.log_line)) << fresh.Log();
    EXPECT_TRUE(fresh.Files("queue").empty());
    EXPECT_TRUE(Matching(fresh.Files("netmail"), "[0-9]+\\.msg").empty());
    EXPECT_TRUE(Matching(fresh.Files("outtic"), ".*\\.TIC").empty());
    std::vector<std::string> bad = fresh.Files("badtic");
    EXPECT_EQ(std::count(bad.begin(), bad.end(), "HELLO.TIC"), 1);
    EXPECT_EQ(std::count(bad.begin(), bad.end(), fields.file), c.file_to_bad);
    std::vector<std::string> inbound = fresh.Files("inbound");
    EXPECT_EQ(std::count(inbound.begin(), inbound.end(), fields.file), !c.file_to_bad);
  }
}

// ---------------------------------------------------------------------------
// Damaged or unreadable databases.

TEST_F(HostileTest, AnUnusableAreaPairEndsTheStartUpWithItsTextsAndLevelOne) {
  AddDownlinks(1);
  const std::string dat = inst / "data/ALLAREAS.DAT";
  const std::string kept = ReadFileOrEmpty(dat);
  struct Case {
    const char* name;
    std::function<void()> spoil;
    std::function<void()> mend;
  };
  const Case cases[] = {
      {"damaged index", [&] { WriteFile(inst / "data/ALLAREAS.IX", std::string(5000, 'Z')); },
       [] {}},
      {"data file cannot be opened",  // a directory stands where the file was
       [&] {
         ASSERT_EQ(rename(dat.c_str(), (dat + ".keep").c_str()), 0);
         ASSERT_EQ(mkdir(dat.c_str(), 0755), 0);
       },
       [&] {
         rmdir(dat.c_str());
         rename((dat + ".keep").c_str(), dat.c_str());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unlink((inst / "ZELKOR.LOG").c_str());
    c.spoil();
    RunResult r = inst.Zelkor({"FILE"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(Contains(r.out, "Fatal Error - Unable to open file: " + dat + " Code - 1"))
        << r.out;
    std::string log = inst.Log();
    EXPECT_TRUE(Contains(log, "   ! Unable to open file: " + dat + "\r\n")) << log;
    EXPECT_TRUE(Contains(log, "End Time: ")) << log;
    EXPECT_EQ(inst.ConfigBytes()[0], 0);
    c.mend();
  }
  // Nothing replaced the pair that could not be opened.
  EXPECT_EQ(ReadFileOrEmpty(dat), kept);
}

TEST_F(HostileTest, ADamagedFileDatabaseOrWordIndexLeavesTheTicInbound) {
  struct Case {
    const char* name;
    const char* file;   // in wildcat/filedb/
    std::string bytes;  // written over it
  };
  const Case cases[] = {
      {"index", "ALLFILES.IX", std::string(5000, 'Z')},
      {"word index cut short", "ALLFILES.QX", std::string(100, '\0')},
      {"word index points outside", "ALLFILES.QX", std::string(16384, '\x7F')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installation fresh;
    ASSERT_EQ(fresh.AddNode("2:250/1", "SECRET"), 1);
    ASSERT_EQ(fresh.AddArea("TESTAREA", 1, "1", ""), 1);
    // A first toss makes the database; then it is damaged.
    fresh.DropTic("inbound/", "FIRST.TIC", TicFields{}, data);
    ASSERT_EQ(fresh.Zelkor({"FILE"}).exit_code, 0);
    const std::string path = fresh / "wildcat/filedb/" + c.file;
    WriteFile(path, c.bytes);
    TicFields second;
    second.file = "SECOND.ZIP";
    fresh.DropTic("inbound/", "SECOND.TIC", second, data);
    RunResult r = fresh.Zelkor({"FILE"});
    EXPECT_EQ(r.exit_code, 1) << r.out;  // the script learns that files wait
    EXPECT_TRUE(Contains(fresh.Log(), "   ! WildCat! file database damaged: " + path))
        << fresh.Log();
    EXPECT_EQ(ReadFileOrEmpty(path), c.bytes);  // never written into
    std::vector<std::string> inbound = fresh.Files("inbound");
    EXPECT_EQ(inbound, (std::vector<std::string>{"SECOND.TIC", "SECOND.ZIP"}));
  }
}

// An area or node record whose bytes are garbled under a whole index is not the
// record its index entry names: it is reported as damage (naming the file) and
// never used, and the TIC it would decide waits inbound, also with
// KillUnknownTic set, which would otherwise delete it as for an unknown area.
TEST_F(HostileTest, AGarbledAreaOrNodeRecordIsDamageAndTheTicWaits) {
  struct Case {
    const char* name;
    const char* file;  // in data/
    size_t at;         // the byte garbled: in the record of slot 1
  };
  const Case cases[] = {
      {"area tag", "ALLAREAS.DAT", 222 + 4 + 8},   // "TESTAREA" -> "TESTAREx"
      {"node address", "ALLNODES.DAT", 117 + 31 + 4},  // 2:250/1 -> 2:250/.. another node
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installation fresh;
    ASSERT_EQ(fresh.AddNode("2:250/1", "SECRET"), 1);
    ASSERT_EQ(fresh.AddArea("TESTAREA", 1, "1", ""), 1);
    fresh.SetConfigByte(1076, 1);  // KillUnknownTic
    const std::string path = fresh / ("data/" + std::string(c.file));
    std::string bytes = ReadFileOrEmpty(path);
    bytes[c.at] = 'x';
    WriteFile(path, bytes);
    fresh.DropTic("inbound/", "HELLO.TIC", TicFields{}, data);
    RunResult r = fresh.Zelkor({"FILE"});
    EXPECT_EQ(r.exit_code, 1) << r.out;
    const std::string log = fresh.Log();
    EXPECT_TRUE(Contains(log, "   ! Damaged record 1 in " + path.substr(0, path.size() - 4) +
                                  ".DAT: it is not the record its index entry names; left out "
                                  "(rebuild the database)\r\n"))
        << log;
    EXPECT_TRUE(Contains(log, "   ! Tic and File being left in Inbound Directory\r\n")) << log;
    EXPECT_EQ(fresh.Files("inbound"), (std::vector<std::string>{"HELLO.TIC", "HELLO.ZIP"}));
    EXPECT_TRUE(fresh.Files("badtic").empty());
    EXPECT_EQ(ReadFileOrEmpty(path), bytes);
  }
}

// A damaged file database is rebuilt from its records by "zkadmin files rebuild",
// which the damage line names; the next run then tosses what waited, and every
// record that could be read is still listed and found by its words.
TEST_F(HostileTest, ARebuildMakesADamagedFileDatabaseWholeFromItsRecords) {
  struct Case {
    const char* name;
    const char* file;  // in wildcat/filedb/
    std::function<void(std::string&)> damage;
    size_t unreadable;   // records the rebuild leaves out
  };
  const size_t kSlot = 316;  // the file database's slot length
  const Case cases[] = {
      {"index", "ALLFILES.IX", [](std::string& b) { b = std::string(5000, 'Z'); }, 0},
      {"word index cut short", "ALLFILES.QX",
       [](std::string& b) { b = std::string(4096, '\0'); }, 0},
      {"word index points outside", "ALLFILES.QX",
       [](std::string& b) { b.replace(0, 64, std::string(64, '\x7F')); }, 0},
      // The second record's length word: 0xFFFFFFFF.
      {"a record's length", "ALLFILES.DAT",
       [&](std::string& b) { b.replace(2 * kSlot + 4, 4, std::string(4, '\xFF')); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installation fresh;
    ASSERT_EQ(fresh.AddNode("2:250/1", "SECRET"), 1);
    ASSERT_EQ(fresh.AddArea("TESTAREA", 1, "1", ""), 1);
    for (const char* name : {"FIRST", "SECOND"}) {
      TicFields f;
      f.file = std::string(name) + ".ZIP";
      f.desc = std::string("Words of ") + name;
      fresh.DropTic("inbound/", std::string(name) + ".TIC", f, data + name);
      ASSERT_EQ(fresh.Zelkor({"FILE"}).exit_code, 0);
    }
    const std::string path = fresh / "wildcat/filedb/" + c.file;
    std::string bytes = ReadFileOrEmpty(path);
    c.damage(bytes);
    WriteFile(path, bytes);
    TicFields third;
    third.file = "THIRD.ZIP";
    fresh.DropTic("inbound/", "THIRD.TIC", third, data + "third");
    {
      // The run refuses the database: the TIC waits, the file stays as it is.
      RunResult r = fresh.Zelkor({"FILE"});
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_TRUE(Contains(fresh.Log(), "   ! WildCat! file database damaged: " + path +
                                            " - rebuild it with \"zkadmin files rebuild " +
                                            fresh.home() + " 1\"\r\n"))
          << fresh.Log();
      EXPECT_TRUE(FileExistsAt(fresh / "inbound/THIRD.TIC"));
      // Found before anything was added: the data file is as the damage left it.
      EXPECT_EQ(ReadFileOrEmpty(path), bytes);
    }
    RunResult rebuilt = RunProgram({BinPath("zkadmin"), "files", "rebuild", fresh.home(), "1"});
    ASSERT_EQ(rebuilt.exit_code, 0) << rebuilt.err;
    const std::string base = fresh / "wildcat/filedb/ALLFILES";
    EXPECT_TRUE(Contains(rebuilt.out, "rebuilt " + base + ": " +
                                          std::to_string(2 - c.unreadable) +
                                          " records kept, " + std::to_string(c.unreadable) +
                                          " left out; the old data file is " + base + ".SAV\n"))
        << rebuilt.out;
    if (c.unreadable) {
      EXPECT_TRUE(Contains(rebuilt.out, "unreadable record at slot 2 left out"));
    }
    EXPECT_TRUE(FileExistsAt(base + ".SAV"));
    EXPECT_EQ(fresh.ConfigBytes()[0], 0);
    // The run tosses what waited; every record kept is listed and found by word.
    RunResult r = fresh.Zelkor({"FILE"});
    EXPECT_EQ(r.exit_code, 0) << fresh.Log();
    EXPECT_FALSE(FileExistsAt(fresh / "inbound/THIRD.TIC"));
    std::vector<std::string> names;
    for (const std::string& line : JsonLines(fresh.Admin({"dump", "files", "1"})))
      names.push_back(JsonField(line, "FileName"));
    std::sort(names.begin(), names.end());
    std::vector<std::string> want = {"FIRST.ZIP", "SECOND.ZIP", "THIRD.ZIP"};
    if (c.unreadable) want.erase(want.begin() + 1);
    EXPECT_EQ(names, want);
    EXPECT_TRUE(Contains(fresh.Admin({"dump", "words", "1", "FIRST"}), "FIRST.ZIP"));
  }
}

// ---------------------------------------------------------------------------
// Damaged configuration fields.

TEST_F(HostileTest, ConfigurationTextsEndAtTheirFirstNul) {
  AddDownlinks(2);
  // The bytes after a NUL inside a directory field are never part of the path.
  std::string image = inst.ConfigBytes();
  const size_t kOutboundTicDir = 480;
  std::string dir = inst / "outtic/";
  std::string field = dir + '\0' + "junk";
  image[kOutboundTicDir] = static_cast<char>(field.size());
  image.replace(kOutboundTicDir + 1, field.size(), field);
  WriteFile(inst / "ZKCONFIG.DAT", image);
  inst.DropTic("inbound/", "HELLO.TIC", TicFields{}, data);
  RunResult r = inst.Zelkor({"FILE"});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(Matching(inst.Files("outtic"), "ZK[0-9]{6}\\.TIC").size(), 2u);
  int naming_tics = 0;
  for (const std::string& s : Subjects()) naming_tics += Contains(s, dir + "ZK");
  EXPECT_EQ(naming_tics, 2);
  EXPECT_TRUE(inst.Files("inbound").empty());
}

// ---------------------------------------------------------------------------
// zkadmin: fatal errors fail the command; racing first posts are both stored.

std::vector<std::string> PostArgs(const Installation& inst, const std::string& subject) {
  return {BinPath("zkadmin"), "post", inst.home(), "--from", "Some One", "--from-addr",
          "2:250/1", "--to", "AREAMGR", "--to-addr", "2:250/100", "--subject", subject};
}

TEST_F(HostileTest, ZkadminEndsAFatalErrorWithExitOneAndOneLine) {
  // An index too short for its header is a fatal error of the message base.
  WriteFile(inst / "wildcat/msgs/MSG1.IX", "abc");
  RunResult r = RunProgram(PostArgs(inst, "hello"));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(std::regex_match(r.err, std::regex("zkadmin: [^\n]*Code - [0-9]+\n")))
      << r.err;
  EXPECT_EQ(inst.ConfigBytes()[0], 0);
}

TEST_F(HostileTest, TwoFirstPostsIntoAnEmptyConferenceAreBothStored) {
  for (int trial = 0; trial < 15; ++trial) {
    SCOPED_TRACE(trial);
    Installation fresh;
    pid_t pids[2];
    for (int i = 0; i < 2; ++i) {
      pids[i] = fork();
      if (pids[i] == 0) {
        std::vector<std::string> args = PostArgs(fresh, "post " + std::to_string(i));
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        execv(argv[0], argv.data());
        _exit(127);
      }
    }
    for (pid_t pid : pids) EXPECT_EQ(WaitExitCode(pid), 0);
    std::string dump = fresh.Admin({"dump", "conference"});
    EXPECT_EQ(JsonLines(dump).size(), 2u) << dump;
    EXPECT_TRUE(Contains(dump, "post 0") && Contains(dump, "post 1")) << dump;
  }
}

}  // namespace
}  // namespace zk::test
