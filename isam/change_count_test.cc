// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

// The data file's change counter: every kind of change moves it on, as seen by
// another handle on the pair (another program); reads leave it; a whole-pair hold
// moves it once; a rebuild never gives the old value back; files written before it
// existed (zero there) work as they are.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "isam/data_file.h"
#include "isam/isam.h"
#include "platform/change_watch.h"
#include "platform/file_system.h"
#include "testing/faulty_file_system.h"
#include "testing/test_support.h"

namespace zk::isam {
namespace {

constexpr uint32_t kLen = 40;
const std::vector<KeyDescriptor> kLayout = {{10, false}, {6, true}};

std::vector<uint8_t> Rec(const std::string& text) {
  std::vector<uint8_t> r(kLen, 0);
  std::copy(text.begin(), text.end(), r.begin() + 4);
  return r;
}

// The counter word as it stands in NAME.DAT.
uint32_t CounterOnDisk(const std::string& name) {
  std::string raw = test::ReadFileOrEmpty(name + ".DAT");
  EXPECT_GE(raw.size(), kDatHeaderSize);
  if (raw.size() < kDatHeaderSize) return 0;
  return DecodeFixed32(reinterpret_cast<const uint8_t*>(raw.data()) + kDatChangeCountOffset);
}

class ChangeCountTest : public ::testing::Test {
 protected:
  void SetUp() override {
    name_ = dir_ / "TEST";
    ASSERT_EQ(kOk, CreateFileBlock(name_, kLen, kLayout));
    ASSERT_EQ(kOk, FileBlock::Open(name_, false, false, false, &fb_));
    ASSERT_EQ(kOk, FileBlock::Open(name_, false, false, false, &other_));
    // A fixed record with both keys, and a variable record of three slots.
    ASSERT_EQ(kOk, fb_->AddRecord(Rec("fixed").data(), &fixed_));
    ASSERT_EQ(kOk, fb_->AddKey(1, fixed_, "FIXED"));
    ASSERT_EQ(kOk, fb_->AddKey(2, fixed_, "F"));
    std::vector<uint8_t> big(90, 'v');
    ASSERT_EQ(kOk, fb_->AddVariableRecord(big.data(), 90, &variable_));
  }
  // The counter as another program reads it.
  uint32_t Seen() {
    uint32_t count = 0;
    EXPECT_EQ(kOk, other_->ChangeCount(&count));
    return count;
  }

  test::TempDir dir_;
  std::string name_;
  std::unique_ptr<FileBlock> fb_, other_;
  uint32_t fixed_ = 0, variable_ = 0;
};

TEST_F(ChangeCountTest, EveryKindOfChangeMovesTheCounterAndReadsDoNot) {
  using Call = std::function<int(FileBlock&)>;
  struct Case {
    const char* what;
    Call call;
    bool changes;
  };
  std::vector<uint8_t> buf(200);
  uint32_t ref = 0, length = 0;
  std::string key;
  const Case cases[] = {
      {"get record", [&](FileBlock& f) { return f.GetRecord(fixed_, buf.data()); }, false},
      {"find key", [&](FileBlock& f) { return f.FindKey(1, "FIXED", &ref); }, false},
      {"find a missing key",
       [&](FileBlock& f) { return ClassOf(f.FindKey(1, "NONE", &ref)) == StatusClass::kNotFound ? kOk : 1; },
       false},
      {"search key", [&](FileBlock& f) { return f.SearchKey(1, "A", &ref, &key); }, false},
      {"next key", [&](FileBlock& f) { return f.NextKey(2, &ref, &key); }, false},
      {"previous key",
       [&](FileBlock& f) {
         f.ClearKey(1);
         return f.PrevKey(1, &ref, &key);
       },
       false},
      {"browse",
       [&](FileBlock& f) { return f.Browse(1, "", "", true, [](uint32_t, const std::string&) {
                             return true;
                           }); },
       false},
      {"get variable record",
       [&](FileBlock& f) { return f.GetVariableRecord(variable_, buf.data(), 200, &length); },
       false},
      {"used records", [&](FileBlock& f) { return f.UsedRecords(&length); }, false},
      {"file length", [&](FileBlock& f) { return f.FileLength(&length); }, false},
      {"change count", [&](FileBlock& f) { return f.ChangeCount(&length); }, false},
      {"add record", [&](FileBlock& f) { return f.AddRecord(Rec("new").data(), &ref); }, true},
      {"put record",
       [&](FileBlock& f) { return f.PutRecord(fixed_, Rec("rewritten").data()); }, true},
      {"add key", [&](FileBlock& f) { return f.AddKey(1, ref, "NEW"); }, true},
      {"delete key", [&](FileBlock& f) { return f.DeleteKey(1, ref, "NEW"); }, true},
      {"delete record", [&](FileBlock& f) { return f.DeleteRecord(ref); }, true},
      {"add variable record",
       [&](FileBlock& f) { return f.AddVariableRecord(buf.data(), 50, &ref); }, true},
      {"put variable record, longer",
       [&](FileBlock& f) { return f.PutVariableRecord(variable_, buf.data(), 160); }, true},
      {"put variable record, shorter",
       [&](FileBlock& f) { return f.PutVariableRecord(variable_, buf.data(), 10); }, true},
      {"delete variable record", [&](FileBlock& f) { return f.DeleteVariableRecord(ref); },
       true},
      {"clear index", [&](FileBlock& f) { return f.ClearIndex(2); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t before = Seen();
    ASSERT_EQ(kOk, c.call(*fb_));
    const uint32_t after = Seen();
    EXPECT_EQ(c.changes, after != before);
    EXPECT_EQ(after, CounterOnDisk(name_));
    uint32_t own = 0;
    ASSERT_EQ(kOk, fb_->ChangeCount(&own));
    EXPECT_EQ(after, own);
  }
}

TEST_F(ChangeCountTest, AWholePairHoldMovesTheCounterOnceAndCallsWithoutOneEach) {
  const uint32_t start = Seen();
  ASSERT_EQ(kOk, fb_->LockFileBlock());
  uint32_t held = 0;
  ASSERT_EQ(kOk, fb_->ChangeCount(&held));
  EXPECT_EQ(start, held);
  for (int i = 0; i < 5; ++i) {
    uint32_t ref = 0;
    ASSERT_EQ(kOk, fb_->AddRecord(Rec("held").data(), &ref));
    ASSERT_EQ(kOk, fb_->AddKey(1, ref, "H" + std::to_string(i)));
  }
  ASSERT_EQ(kOk, fb_->ChangeCount(&held));
  EXPECT_EQ(start + 1, held);
  // Before the release the change is on disk already; the other program waits.
  EXPECT_EQ(start + 1, CounterOnDisk(name_));
  EXPECT_EQ(kLockConflict, other_->ChangeCount(&held));
  ASSERT_EQ(kOk, fb_->UnlockFileBlock());
  EXPECT_EQ(start + 1, Seen());

  // A shared hold changes nothing; the next exclusive hold moves it again.
  ASSERT_EQ(kOk, fb_->LockFileBlockShared());
  uint32_t ref = 0;
  ASSERT_EQ(kOk, fb_->FindKey(1, "H3", &ref));
  ASSERT_EQ(kOk, fb_->UnlockFileBlock());
  EXPECT_EQ(start + 1, Seen());
  ASSERT_EQ(kOk, fb_->LockFileBlock());
  ASSERT_EQ(kOk, fb_->DeleteKey(1, ref, "H3"));
  ASSERT_EQ(kOk, fb_->UnlockFileBlock());
  EXPECT_EQ(start + 2, Seen());

  ASSERT_EQ(kOk, fb_->AddKey(1, ref, "H3"));
  ASSERT_EQ(kOk, fb_->PutRecord(ref, Rec("again").data()));
  EXPECT_EQ(start + 4, Seen());
}

// From its second reading on, a handle answers from the kernel's change events
// while they report no write: every change of another handle, however quickly they
// follow each other, is still seen at once; a hold that writes nothing is no change.
TEST_F(ChangeCountTest, AnswersWithoutAReadStillSeeEveryChangeAtOnce) {
  uint32_t before = Seen();
  EXPECT_EQ(before, Seen());
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(kOk, fb_->PutRecord(fixed_, Rec("change " + std::to_string(i)).data()));
    const uint32_t after = Seen();
    EXPECT_EQ(before + 1, after);
    EXPECT_EQ(after, Seen());
    EXPECT_EQ(after, CounterOnDisk(name_));
    before = after;
  }
  FileWatch probe;
  probe.WatchPath(name_ + ".DAT", WatchFor::kContent);
  if (!probe.Following()) GTEST_SKIP() << "no change events on this filesystem";
  ASSERT_EQ(kOk, fb_->LockFileBlock());
  EXPECT_EQ(before, Seen());  // nothing written yet: answered from memory, no wait
  uint32_t ref = 0;
  ASSERT_EQ(kOk, fb_->AddRecord(Rec("held").data(), &ref));
  ASSERT_EQ(kOk, fb_->UnlockFileBlock());
  EXPECT_EQ(before + 1, Seen());  // what the hold wrote is seen once it ends
}

// A change that fails half-way may have written: it still moves the counter.
TEST_F(ChangeCountTest, AChangeThatFailsHalfWayStillMovesTheCounter) {
  test::FaultyFileSystem fs;
  ScopedFileSystem use(&fs);
  for (const char* file : {".IX", ".DAT"}) {
    SCOPED_TRACE(file);
    const uint32_t before = Seen();
    fs.Plan({test::Fault::kWrite, 1, file});
    uint32_t ref = 0;
    int st = std::string(file) == ".IX" ? fb_->AddKey(1, fixed_, "OTHER")
                                        : fb_->AddRecord(Rec("lost").data(), &ref);
    EXPECT_NE(kOk, st);
    ASSERT_TRUE(fs.struck());
    fs.Plan({});
    EXPECT_NE(before, Seen());
  }
}

TEST_F(ChangeCountTest, ARebuiltPairNeverShowsTheOldCounter) {
  struct Case {
    const char* what;
    bool with_records;
  } cases[] = {{"records kept", true}, {"empty", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.with_records) {  // the pair as the first rebuild left it
      uint32_t ref = 0;
      ASSERT_EQ(kOk, fb_->FindKey(1, "Kf", &ref));
      ASSERT_EQ(kOk, fb_->DeleteRecord(ref));
    }
    const uint32_t old = Seen();
    fb_.reset();
    other_.reset();
    ASSERT_EQ(kOk, RebuildFileBlock(name_, false, kLen, kLayout,
                                    [](const uint8_t* rec, uint32_t, int key_nr) {
                                      return std::string(key_nr == 1 ? "K" : "k") +
                                             std::string(1, static_cast<char>(rec[4]));
                                    }));
    ASSERT_EQ(kOk, FileBlock::Open(name_, false, false, false, &fb_));
    ASSERT_EQ(kOk, FileBlock::Open(name_, false, false, false, &other_));
    EXPECT_NE(old, Seen());
    uint32_t used = 0;
    ASSERT_EQ(kOk, fb_->UsedRecords(&used));
    // The rebuild keeps fixed records only: the variable one goes.
    EXPECT_EQ(c.with_records ? 1u : 0u, used);
  }
  // A fresh pair starts at zero.
  ASSERT_EQ(kOk, CreateFileBlock(dir_ / "FRESH", kLen, kLayout));
  EXPECT_EQ(0u, CounterOnDisk(dir_ / "FRESH"));
}

// A pair written before the counter existed has zero there: it opens, reads and
// changes as before, and its counter moves from zero.
TEST_F(ChangeCountTest, APairWithoutACounterWorksAsBefore) {
  fb_.reset();
  other_.reset();
  {
    File dat;
    ASSERT_EQ(0, dat.Open(name_ + ".DAT", ShareMode::kDenyNone));
    const uint8_t zero[4] = {0, 0, 0, 0};
    ASSERT_EQ(0, dat.WriteAt(kDatChangeCountOffset, zero, sizeof zero));
  }
  ASSERT_EQ(kOk, FileBlock::Open(name_, false, false, false, &fb_));
  ASSERT_EQ(kOk, FileBlock::Open(name_, false, false, false, &other_));
  EXPECT_EQ(0u, Seen());
  uint32_t ref = 0;
  ASSERT_EQ(kOk, fb_->FindKey(1, "FIXED", &ref));
  std::vector<uint8_t> got(kLen);
  ASSERT_EQ(kOk, fb_->GetRecord(ref, got.data()));
  EXPECT_EQ(Rec("fixed"), got);
  ASSERT_EQ(kOk, fb_->PutRecord(ref, Rec("changed").data()));
  EXPECT_EQ(1u, Seen());
  ASSERT_EQ(kOk, other_->GetRecord(ref, got.data()));
  EXPECT_EQ(Rec("changed"), got);
}

}  // namespace
}  // namespace zk::isam
