// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "isam/isam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "isam/data_file.h"
#include "testing/test_support.h"

namespace zk::isam {
namespace {

constexpr uint32_t kLen = 40;

class IsamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    name_ = dir_ / "TEST";
    ASSERT_EQ(kOk, CreateFileBlock(name_, kLen, {{10, false}, {6, true}}));
    ASSERT_EQ(kOk, FileBlock::Open(name_, false, false, false, &fb_));
  }
  std::vector<uint8_t> Rec(const std::string& text) {
    std::vector<uint8_t> r(kLen, 0);
    std::copy(text.begin(), text.end(), r.begin() + 4);
    return r;
  }
  uint32_t Add(const std::string& text) {
    uint32_t ref = 0;
    EXPECT_EQ(kOk, fb_->AddRecord(Rec(text).data(), &ref));
    return ref;
  }
  // The whole index in order, by stepping forwards.
  std::vector<std::pair<std::string, uint32_t>> Walk(int key_nr) {
    std::vector<std::pair<std::string, uint32_t>> out;
    fb_->ClearKey(key_nr);
    uint32_t ref;
    std::string key;
    while (fb_->NextKey(key_nr, &ref, &key) == kOk) out.emplace_back(key, ref);
    EXPECT_EQ(kNoMoreEntries, IsamError());
    return out;
  }

  test::TempDir dir_;
  std::string name_;
  std::unique_ptr<FileBlock> fb_;
};

TEST_F(IsamTest, StatusClasses) {
  struct Case {
    int code;
    StatusClass cls;
  } cases[] = {{kOk, StatusClass::kOk},
               {kLockConflict, StatusClass::kConflict},
               {kShareConflict, StatusClass::kConflict},
               {kKeyNotFound, StatusClass::kNotFound},
               {kKeyBeyondLast, StatusClass::kNotFound},
               {kNoMoreEntries, StatusClass::kNotFound},
               {kCorruptIndex, StatusClass::kOther},
               {kCorruptData, StatusClass::kOther},
               {kDuplicateKey, StatusClass::kOther},
               {kOpenError + 2, StatusClass::kOther}};
  for (const Case& c : cases) EXPECT_EQ(c.cls, ClassOf(c.code)) << c.code;
  SetIsamStatus(kKeyNotFound);
  EXPECT_FALSE(IsamOK());
  EXPECT_EQ(StatusClass::kNotFound, IsamErrorClass());
}

TEST_F(IsamTest, FixedRecordsKeepTheirSlotsAndReuseFreedOnes) {
  uint32_t a = Add("alpha"), b = Add("beta"), c = Add("gamma");
  EXPECT_EQ(1u, a);
  EXPECT_EQ(2u, b);
  EXPECT_EQ(3u, c);
  std::vector<uint8_t> got(kLen);
  ASSERT_EQ(kOk, fb_->GetRecord(b, got.data()));
  EXPECT_EQ(Rec("beta"), got);

  // The kit's four bytes are stored as zero whatever the caller passes.
  std::vector<uint8_t> dirty = Rec("delta");
  dirty[0] = 0xFF;
  ASSERT_EQ(kOk, fb_->PutRecord(b, dirty.data()));
  ASSERT_EQ(kOk, fb_->GetRecord(b, got.data()));
  EXPECT_EQ(Rec("delta"), got);

  ASSERT_EQ(kOk, fb_->DeleteRecord(b));
  EXPECT_EQ(kBadReference, fb_->GetRecord(b, got.data()));
  EXPECT_EQ(kBadReference, fb_->DeleteRecord(b));
  EXPECT_EQ(kBadReference, fb_->PutRecord(b, dirty.data()));
  uint32_t used = 0, length = 0;
  ASSERT_EQ(kOk, fb_->UsedRecords(&used));
  ASSERT_EQ(kOk, fb_->FileLength(&length));
  EXPECT_EQ(2u, used);
  EXPECT_EQ(4u, length);
  EXPECT_EQ(b, Add("epsilon"));  // the freed slot comes back first
  EXPECT_EQ(kBadReference, fb_->GetRecord(0, got.data()));
  EXPECT_EQ(kBadReference, fb_->GetRecord(99, got.data()));
  EXPECT_EQ(uint64_t{4} * kLen, test::ReadFileOrEmpty(name_ + ".DAT").size());
}

TEST_F(IsamTest, UniqueAndDuplicateKeysInOrder) {
  ASSERT_EQ(kOk, fb_->AddKey(1, 1, "BBB"));
  ASSERT_EQ(kOk, fb_->AddKey(1, 2, "AAA"));
  ASSERT_EQ(kOk, fb_->AddKey(1, 3, "AA"));
  EXPECT_EQ(kDuplicateKey, fb_->AddKey(1, 4, "AAA"));
  // Duplicates sort by reference, whatever the order they came in.
  ASSERT_EQ(kOk, fb_->AddKey(2, 9, "X"));
  ASSERT_EQ(kOk, fb_->AddKey(2, 5, "X"));
  ASSERT_EQ(kOk, fb_->AddKey(2, 7, "X"));
  EXPECT_EQ(kDuplicateKey, fb_->AddKey(2, 7, "X"));
  using V = std::vector<std::pair<std::string, uint32_t>>;
  EXPECT_EQ((V{{"AA", 3}, {"AAA", 2}, {"BBB", 1}}), Walk(1));
  EXPECT_EQ((V{{"X", 5}, {"X", 7}, {"X", 9}}), Walk(2));

  uint32_t ref = 0;
  ASSERT_EQ(kOk, fb_->FindKey(2, "X", &ref));
  EXPECT_EQ(5u, ref);  // the lowest reference of the duplicates
  std::string key;
  ASSERT_EQ(kOk, fb_->NextKey(2, &ref, &key));
  EXPECT_EQ(7u, ref);
  ASSERT_EQ(kOk, fb_->DeleteKey(2, 7, "X"));
  EXPECT_EQ(kKeyNotFound, fb_->DeleteKey(2, 7, "X"));
  ASSERT_EQ(kOk, fb_->NextKey(2, &ref, &key));  // continues after the deleted entry
  EXPECT_EQ(9u, ref);

  // Keys longer than the maximum are cut; the empty key is refused.
  ASSERT_EQ(kOk, fb_->AddKey(1, 8, "CCCCCCCCCCtail"));
  ASSERT_EQ(kOk, fb_->FindKey(1, "CCCCCCCCCC", &ref));
  EXPECT_EQ(8u, ref);
  EXPECT_EQ(kBadParameter, fb_->AddKey(1, 8, ""));
  EXPECT_EQ(kBadParameter, fb_->AddKey(3, 8, "K"));
}

TEST_F(IsamTest, FindPositionsAndStepsBothWays) {
  for (uint32_t i = 1; i <= 5; ++i)
    ASSERT_EQ(kOk, fb_->AddKey(1, i, std::string(1, 'A' + 2 * i)));
  // Keys C E G I K.
  uint32_t ref = 0;
  std::string key;
  EXPECT_EQ(kKeyNotFound, fb_->FindKey(1, "F", &ref));
  ASSERT_EQ(kOk, fb_->NextKey(1, &ref, &key));
  EXPECT_EQ("G", key);
  EXPECT_EQ(kKeyNotFound, fb_->FindKey(1, "F", &ref));
  ASSERT_EQ(kOk, fb_->PrevKey(1, &ref, &key));
  EXPECT_EQ("E", key);
  EXPECT_EQ(kKeyBeyondLast, fb_->FindKey(1, "Z", &ref));
  EXPECT_EQ(kNoMoreEntries, fb_->NextKey(1, &ref, &key));
  // After the end the position is cleared: the next step starts over.
  ASSERT_EQ(kOk, fb_->NextKey(1, &ref, &key));
  EXPECT_EQ("C", key);
  fb_->ClearKey(1);
  ASSERT_EQ(kOk, fb_->PrevKey(1, &ref, &key));
  EXPECT_EQ("K", key);
  ASSERT_EQ(kOk, fb_->SearchKey(1, "H", &ref, &key));
  EXPECT_EQ("I", key);
  EXPECT_EQ(kKeyBeyondLast, fb_->SearchKey(1, "L", &ref, &key));
  // An empty index.
  fb_->ClearKey(2);
  EXPECT_EQ(kNoMoreEntries, fb_->NextKey(2, &ref, &key));
  EXPECT_EQ(kNoMoreEntries, fb_->PrevKey(2, &ref, &key));
  EXPECT_EQ(kKeyBeyondLast, fb_->FindKey(2, "A", &ref));
}

TEST_F(IsamTest, ManyKeysSplitPagesAndStayOrdered) {
  // Wide keys give 15 entries a page, so 3000 entries make a tree four levels deep.
  fb_.reset();
  ASSERT_EQ(kOk, CreateFileBlock(name_, kLen, {{255, false}, {255, true}}));
  ASSERT_EQ(kOk, FileBlock::Open(name_, false, false, false, &fb_));
  const int n = 3000;
  auto wide = [](const std::string& text) { return text + std::string(200, '.'); };
  auto key_of = [&](int v) {
    char key[16];
    std::snprintf(key, sizeof key, "K%07d", v);
    return wide(key);
  };
  ASSERT_EQ(kOk, fb_->LockFileBlock());
  for (int i = 0; i < n; ++i) {
    int v = (i * 7919) % n;
    ASSERT_EQ(kOk, fb_->AddKey(1, v + 1, key_of(v))) << i;
    ASSERT_EQ(kOk, fb_->AddKey(2, v + 1, wide(std::string(1, 'a' + v % 3))));
  }
  ASSERT_EQ(kOk, fb_->UnlockFileBlock());
  auto all = Walk(1);
  ASSERT_EQ(static_cast<size_t>(n), all.size());
  for (int i = 0; i < n; ++i) ASSERT_EQ(static_cast<uint32_t>(i + 1), all[i].second);
  auto dups = Walk(2);
  ASSERT_EQ(static_cast<size_t>(n), dups.size());
  for (size_t i = 1; i < dups.size(); ++i)
    ASSERT_TRUE(
        dups[i - 1].first < dups[i].first ||
        (dups[i - 1].first == dups[i].first && dups[i - 1].second < dups[i].second));
  uint32_t ref = 0;
  ASSERT_EQ(kOk, fb_->FindKey(1, key_of(1234), &ref));
  EXPECT_EQ(1235u, ref);
  ASSERT_EQ(kOk, fb_->FindKey(2, wide("b"), &ref));
  EXPECT_EQ(2u, ref);
  // Walking backwards gives the same entries reversed.
  fb_->ClearKey(1);
  std::string key;
  uint32_t expected = n;
  while (fb_->PrevKey(1, &ref, &key) == kOk) ASSERT_EQ(expected--, ref);
  EXPECT_EQ(0u, expected);

  // Removing entries leaves empty (unmerged) pages that walks step over.
  for (int i = 0; i < n - 1; ++i) ASSERT_EQ(kOk, fb_->DeleteKey(1, i + 1, key_of(i)));
  auto rest = Walk(1);
  ASSERT_EQ(1u, rest.size());
  EXPECT_EQ(static_cast<uint32_t>(n), rest[0].second);
  fb_->ClearKey(1);
  ASSERT_EQ(kOk, fb_->PrevKey(1, &ref, &key));
  EXPECT_EQ(static_cast<uint32_t>(n), ref);
  EXPECT_EQ(kKeyNotFound, fb_->FindKey(1, key_of(5), &ref));
  ASSERT_EQ(kOk, fb_->NextKey(1, &ref, &key));
  EXPECT_EQ(static_cast<uint32_t>(n), ref);
}

TEST_F(IsamTest, ClearIndexEmptiesOneKeyAndReusesItsPages) {
  for (uint32_t i = 1; i <= 2000; ++i) {
    std::string key = std::to_string(i);
    key.insert(key.begin(), 'N');  // (a "literal" + string trips a false GCC 12 -Wrestrict)
    ASSERT_EQ(kOk, fb_->AddKey(1, i, key));
    ASSERT_EQ(kOk, fb_->AddKey(2, i, "T"));
  }
  size_t size_before = test::ReadFileOrEmpty(name_ + ".IX").size();
  ASSERT_EQ(kOk, fb_->ClearIndex(2));
  EXPECT_TRUE(Walk(2).empty());
  EXPECT_EQ(2000u, Walk(1).size());
  for (uint32_t i = 1; i <= 2000; ++i) ASSERT_EQ(kOk, fb_->AddKey(2, i, "T"));
  EXPECT_EQ(2000u, Walk(2).size());
  EXPECT_EQ(size_before, test::ReadFileOrEmpty(name_ + ".IX").size());
}

TEST_F(IsamTest, AHoldLeavesTheSameIndexAsSingleCallsWhenItEnds) {
  // The same changes, once call by call and once in one hold (where the changed
  // pages are written when the hold ends): splits, a cleared index whose freed
  // pages are taken again, and removals.
  auto work = [](FileBlock& fb) {
    for (uint32_t i = 1; i <= 1500; ++i) {
      std::string key = std::to_string(i * 7919 % 1500);
      key.insert(key.begin(), 'K');
      ASSERT_EQ(kOk, fb.AddKey(1, i, key));
      ASSERT_EQ(kOk, fb.AddKey(2, i, i % 2 ? "ODD" : "EVEN"));
    }
    ASSERT_EQ(kOk, fb.ClearIndex(2));
    for (uint32_t i = 1; i <= 1500; i += 3) ASSERT_EQ(kOk, fb.AddKey(2, i, "THIRD"));
    for (uint32_t i = 1; i <= 1500; i += 5) {
      std::string key = std::to_string(i * 7919 % 1500);
      key.insert(key.begin(), 'K');
      ASSERT_EQ(kOk, fb.DeleteKey(1, i, key));
    }
  };
  work(*fb_);
  const std::string single = name_ + "1";
  ASSERT_EQ(kOk, CreateFileBlock(single, kLen, {{10, false}, {6, true}}));
  std::unique_ptr<FileBlock> held, reader;
  ASSERT_EQ(kOk, FileBlock::Open(single, false, false, false, &held));
  ASSERT_EQ(kOk, FileBlock::Open(single, false, false, false, &reader));
  ASSERT_EQ(kOk, held->LockFileBlock());
  work(*held);
  uint32_t ref = 0;
  EXPECT_EQ(kLockConflict, reader->FindKey(1, "K1", &ref));
  ASSERT_EQ(kOk, held->UnlockFileBlock());
  EXPECT_EQ(test::ReadFileOrEmpty(name_ + ".IX"), test::ReadFileOrEmpty(single + ".IX"));
  // Another handle finds what the hold added.
  uint32_t entries = 0;
  ASSERT_EQ(kOk, reader->KeyEntries(2, &entries));
  EXPECT_EQ(500u, entries);
  ASSERT_EQ(kOk, reader->FindKey(1, "K7", &ref));  // 1253 * 7919 % 1500 == 7
  EXPECT_EQ(1253u, ref);
}

TEST_F(IsamTest, AHoldLeavesTheSameDataFileAsSingleCallsWhenItEnds) {
  // The same record changes, once call by call and once in one hold (where the
  // slots appended and the header are kept until something else is written):
  // fixed and spanning records, index entries in between, records read back,
  // grown, shrunk and deleted, and freed slots taken again before appending.
  auto record = [](uint32_t length, uint32_t seed) {
    std::vector<uint8_t> r(length, 0);
    for (uint32_t i = 4; i < length; ++i) r[i] = static_cast<uint8_t>(seed * 31 + i);
    return r;
  };
  auto work = [&](FileBlock& fb) {
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> held;
    auto add = [&](uint32_t i) {
      std::vector<uint8_t> r = record(i % 3 == 0 ? kLen : 20 + i * 13, i);
      uint32_t ref = 0;
      if (i % 3 == 0) {
        ASSERT_EQ(kOk, fb.AddRecord(r.data(), &ref));
      } else {
        ASSERT_EQ(kOk, fb.AddVariableRecord(r.data(), static_cast<uint32_t>(r.size()), &ref));
      }
      held.emplace_back(ref, r);
    };
    // Index entries now and then (each writes what the hold kept); the last ten
    // records stay kept.
    for (uint32_t i = 0; i < 70; ++i) {
      add(i);
      if (i % 10 == 9 && i < 60) {
        ASSERT_EQ(kOk, fb.AddKey(1, held.back().first, "K" + std::to_string(i)));
      }
    }
    std::vector<uint8_t> buf(2000);
    for (size_t i = 0; i < held.size(); ++i) {
      uint32_t length = 0;
      if (i % 3 == 0) {
        ASSERT_EQ(kOk, fb.GetRecord(held[i].first, buf.data())) << i;
      } else {
        ASSERT_EQ(kOk, fb.GetVariableRecord(held[i].first, buf.data(), 2000, &length)) << i;
      }
      EXPECT_TRUE(std::equal(held[i].second.begin() + 4, held[i].second.end(),
                             buf.begin() + 4))
          << i;
    }
    // Kept records grown, shrunk, rewritten and deleted; their freed slots taken
    // again; then a record that was on the disk deleted and its slot taken again.
    std::vector<uint8_t> grown = record(700, 1), shrunk = record(10, 2);
    ASSERT_EQ(kOk, fb.PutVariableRecord(held[68].first, grown.data(), 700));
    ASSERT_EQ(kOk, fb.PutVariableRecord(held[67].first, shrunk.data(), 10));
    ASSERT_EQ(kOk, fb.PutRecord(held[66].first, record(kLen, 3).data()));
    ASSERT_EQ(kOk, fb.DeleteVariableRecord(held[65].first));
    ASSERT_EQ(kOk, fb.DeleteRecord(held[63].first));
    add(100);
    add(101);
    ASSERT_EQ(kOk, fb.DeleteVariableRecord(held[2].first));
    add(102);
    add(103);
    uint32_t length = 0;
    ASSERT_EQ(kOk, fb.GetVariableRecord(held[68].first, buf.data(), 2000, &length));
    EXPECT_EQ(700u, length);
  };
  // The change counter moves on once per call outside a hold, once in it.
  auto without_counter = [](std::string dat) {
    return dat.replace(kDatChangeCountOffset, 4, 4, '\0');
  };
  work(*fb_);
  if (HasFatalFailure()) return;
  const std::string single = name_ + "1";
  ASSERT_EQ(kOk, CreateFileBlock(single, kLen, {{10, false}, {6, true}}));
  std::unique_ptr<FileBlock> held, reader;
  ASSERT_EQ(kOk, FileBlock::Open(single, false, false, false, &held));
  ASSERT_EQ(kOk, FileBlock::Open(single, false, false, false, &reader));
  uint32_t count_before = 0, count_after = 0;
  ASSERT_EQ(kOk, reader->ChangeCount(&count_before));
  ASSERT_EQ(kOk, held->LockFileBlock());
  work(*held);
  if (HasFatalFailure()) return;
  uint32_t used = 0;
  EXPECT_EQ(kLockConflict, reader->UsedRecords(&used));
  ASSERT_EQ(kOk, held->UnlockFileBlock());
  EXPECT_EQ(without_counter(test::ReadFileOrEmpty(name_ + ".DAT")),
            without_counter(test::ReadFileOrEmpty(single + ".DAT")));
  EXPECT_EQ(test::ReadFileOrEmpty(name_ + ".IX"), test::ReadFileOrEmpty(single + ".IX"));
  ASSERT_EQ(kOk, reader->ChangeCount(&count_after));
  EXPECT_NE(count_before, count_after);
  ASSERT_EQ(kOk, reader->UsedRecords(&used));
  EXPECT_EQ(71u, used);
}

TEST_F(IsamTest, BrowseBetweenLowAndHigh) {
  const char* keys[] = {"A1", "B1", "B2", "B3", "C1"};
  for (uint32_t i = 0; i < 5; ++i) ASSERT_EQ(kOk, fb_->AddKey(1, i + 1, keys[i]));
  auto browse = [&](std::string low, std::string high, bool forward,
                    int stop_after = 99) {
    std::string seen;
    int n = 0;
    EXPECT_EQ(kOk,
              fb_->Browse(1, low, high, forward, [&](uint32_t, const std::string& k) {
                seen += k + " ";
                return ++n < stop_after;
              }));
    return seen;
  };
  EXPECT_EQ("B1 B2 B3 ", browse("B", "B9", true));
  EXPECT_EQ("B3 B2 B1 ", browse("B", "B9", false));
  EXPECT_EQ("B2 B3 C1 ", browse("B2", "", true));
  EXPECT_EQ("C1 B3 B2 B1 A1 ", browse("", "", false));
  EXPECT_EQ("B1 B2 ", browse("B", "B9", true, 2));
  EXPECT_EQ("", browse("D", "E", true));
}

TEST_F(IsamTest, VariableRecordsSpanSlotsAndShrinkAndGrow) {
  auto make = [](uint32_t len, uint8_t seed) {
    std::vector<uint8_t> r(len);
    for (uint32_t i = 4; i < len; ++i) r[i] = static_cast<uint8_t>(seed + i * 7);
    return r;
  };
  struct Case {
    uint32_t len;
  } cases[] = {{4}, {5}, {kLen - 4}, {kLen - 3}, {kLen}, {100}, {1511}, {65535}};
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> stored;
  for (const Case& c : cases) {
    std::vector<uint8_t> r = make(c.len, static_cast<uint8_t>(c.len));
    uint32_t ref = 0;
    ASSERT_EQ(kOk, fb_->AddVariableRecord(r.data(), c.len, &ref)) << c.len;
    stored.emplace_back(ref, r);
  }
  std::vector<uint8_t> buf(65535);
  for (auto& [ref, r] : stored) {
    uint32_t len = 0;
    ASSERT_EQ(kOk, fb_->GetVariableRecord(ref, buf.data(), 65535, &len));
    ASSERT_EQ(r.size(), len);
    EXPECT_TRUE(std::equal(r.begin(), r.end(), buf.begin()));
    ASSERT_EQ(kOk, fb_->GetVariableRecordLength(ref, &len));
    EXPECT_EQ(r.size(), len);
  }
  // A buffer too small gets the front of the record and a clear status.
  uint32_t len = 0;
  EXPECT_EQ(kBadParameter, fb_->GetVariableRecord(stored[6].first, buf.data(), 50, &len));
  EXPECT_EQ(1511u, len);
  // Grow one record and shrink another in place; their references stay.
  std::vector<uint8_t> big = make(3000, 1), small = make(10, 2);
  ASSERT_EQ(kOk, fb_->PutVariableRecord(stored[1].first, big.data(), 3000));
  ASSERT_EQ(kOk, fb_->PutVariableRecord(stored[7].first, small.data(), 10));
  ASSERT_EQ(kOk, fb_->GetVariableRecord(stored[1].first, buf.data(), 65535, &len));
  ASSERT_EQ(3000u, len);
  EXPECT_TRUE(std::equal(big.begin(), big.end(), buf.begin()));
  ASSERT_EQ(kOk, fb_->GetVariableRecord(stored[7].first, buf.data(), 65535, &len));
  ASSERT_EQ(10u, len);
  EXPECT_TRUE(std::equal(small.begin(), small.end(), buf.begin()));
  // The slots the shrunk record gave back serve the next record.
  uint32_t slots_before = 0, slots_after = 0;
  ASSERT_EQ(kOk, fb_->FileLength(&slots_before));
  uint32_t ref = 0;
  ASSERT_EQ(kOk, fb_->AddVariableRecord(big.data(), 3000, &ref));
  ASSERT_EQ(kOk, fb_->FileLength(&slots_after));
  EXPECT_EQ(slots_before, slots_after);
  // Deleting frees every section; a fixed read of a variable record is refused.
  ASSERT_EQ(kOk, fb_->DeleteVariableRecord(stored[6].first));
  EXPECT_EQ(kBadReference,
            fb_->GetVariableRecord(stored[6].first, buf.data(), 65535, &len));
  EXPECT_EQ(kBadReference, fb_->GetRecord(stored[0].first, buf.data()));
  EXPECT_EQ(kBadParameter, fb_->AddVariableRecord(big.data(), 3, &ref));
  uint32_t used = 0;
  ASSERT_EQ(kOk, fb_->UsedRecords(&used));
  EXPECT_EQ(8u, used);
}

TEST_F(IsamTest, ChangesAreSeenByAnotherHandleAtOnce) {
  std::unique_ptr<FileBlock> other;
  ASSERT_EQ(kOk, FileBlock::Open(name_, false, false, false, &other));
  uint32_t ref = Add("one");
  ASSERT_EQ(kOk, fb_->AddKey(1, ref, "ONE"));
  uint32_t found = 0;
  ASSERT_EQ(kOk, other->FindKey(1, "ONE", &found));
  EXPECT_EQ(ref, found);
  std::vector<uint8_t> got(kLen);
  ASSERT_EQ(kOk, other->GetRecord(ref, got.data()));
  EXPECT_EQ(Rec("one"), got);
}

TEST_F(IsamTest, PairLockMakesOtherHandlesConflictAtOnce) {
  std::unique_ptr<FileBlock> other;
  ASSERT_EQ(kOk, FileBlock::Open(name_, false, false, false, &other));
  ASSERT_EQ(kOk, fb_->LockFileBlock());
  uint32_t ref = Add("mine");  // the holder works on
  ASSERT_EQ(kOk, fb_->AddKey(1, ref, "MINE"));
  std::vector<uint8_t> got(kLen);
  uint32_t found = 0;
  std::string key;
  EXPECT_EQ(kLockConflict, other->GetRecord(ref, got.data()));
  EXPECT_EQ(kLockConflict, other->FindKey(1, "MINE", &found));
  EXPECT_EQ(kLockConflict, other->NextKey(1, &found, &key));
  EXPECT_EQ(kLockConflict, other->AddRecord(got.data(), &found));
  EXPECT_EQ(kLockConflict, other->LockFileBlock());
  EXPECT_EQ(StatusClass::kConflict, IsamErrorClass());
  ASSERT_EQ(kOk, fb_->UnlockFileBlock());
  EXPECT_EQ(kNotLocked, fb_->UnlockFileBlock());
  ASSERT_EQ(kOk, other->FindKey(1, "MINE", &found));
  ASSERT_EQ(kOk, other->LockFileBlock());
  EXPECT_EQ(kLockConflict, fb_->FindKey(1, "MINE", &found));
  ASSERT_EQ(kOk, other->UnlockFileBlock());
}

// The headers are read once per lock hold and kept for its calls, never from one
// hold to the next: what another handle changed between two holds is seen.
TEST_F(IsamTest, EachLockHoldSeesTheChangesMadeBeforeIt) {
  std::unique_ptr<FileBlock> other;
  ASSERT_EQ(kOk, FileBlock::Open(name_, false, false, false, &other));
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(kOk, fb_->LockFileBlock());
    // Several changes in one hold, each on the headers the one before left.
    for (int i = 0; i < 40; ++i) {
      uint32_t ref = Add("mine" + std::to_string(round) + "-" + std::to_string(i));
      ASSERT_EQ(kOk, fb_->AddKey(1, ref, "M" + std::to_string(round * 100 + i)));
    }
    uint32_t found = 0;
    // A miss keeps the hold's headers.
    EXPECT_EQ(StatusClass::kNotFound, ClassOf(fb_->FindKey(1, "M05X", &found)));
    ASSERT_EQ(kOk, fb_->FindKey(1, "M" + std::to_string(round * 100 + 39), &found));
    // The pages this hold read are not those of the hold before: the other
    // handle's keys of the last round are found.
    if (round > 0) {
      EXPECT_EQ(kOk, fb_->FindKey(1, "T" + std::to_string(round * 100 - 61), &found));
    }
    ASSERT_EQ(kOk, fb_->UnlockFileBlock());
    // Another handle grows both files between the holds.
    for (int i = 0; i < 40; ++i) {
      uint32_t ref = 0;
      ASSERT_EQ(kOk, other->AddRecord(Rec("theirs").data(), &ref));
      ASSERT_EQ(kOk, other->AddKey(1, ref, "T" + std::to_string(round * 100 + i)));
    }
  }
  ASSERT_EQ(kOk, fb_->LockFileBlockShared());
  uint32_t used = 0;
  ASSERT_EQ(kOk, fb_->UsedRecords(&used));
  EXPECT_EQ(240u, used);
  EXPECT_EQ(240u, Walk(1).size());
  // A shared hold is for reads: another reader still gets in, changes do not.
  uint32_t found = 0;
  EXPECT_EQ(kOk, other->FindKey(1, "T0", &found));
  EXPECT_EQ(kBadParameter, fb_->AddRecord(Rec("x").data(), &found));
  EXPECT_EQ(kLockConflict, other->AddRecord(Rec("x").data(), &found));
  ASSERT_EQ(kOk, fb_->UnlockFileBlock());
  ASSERT_EQ(kOk, other->AddRecord(Rec("x").data(), &found));
  ASSERT_EQ(kOk, fb_->UsedRecords(&used));
  EXPECT_EQ(241u, used);
}

TEST_F(IsamTest, ReadOnlyPairRefusesChanges) {
  uint32_t ref = Add("kept");
  ASSERT_EQ(kOk, fb_->AddKey(1, ref, "KEPT"));
  std::unique_ptr<FileBlock> ro;
  ASSERT_EQ(kOk, FileBlock::Open(name_, true, false, false, &ro));
  uint32_t found = 0;
  ASSERT_EQ(kOk, ro->FindKey(1, "KEPT", &found));
  std::vector<uint8_t> rec = Rec("new");
  EXPECT_EQ(kReadOnlyFile, ro->AddRecord(rec.data(), &found));
  EXPECT_EQ(kReadOnlyFile, ro->AddKey(1, 5, "X"));
  EXPECT_EQ(kReadOnlyFile, ro->DeleteRecord(ref));
  // Read-only holders share the lock with each other.
  ASSERT_EQ(kOk, ro->LockFileBlock());
  ASSERT_EQ(kOk, fb_->FindKey(1, "KEPT", &found));
  EXPECT_EQ(kLockConflict, fb_->AddRecord(rec.data(), &found));
  ASSERT_EQ(kOk, ro->UnlockFileBlock());
}

TEST_F(IsamTest, OpenAndCreateFailures) {
  std::unique_ptr<FileBlock> fb;
  EXPECT_EQ(kOpenError + 2, FileBlock::Open(dir_ / "MISSING", false, false, false, &fb));
  EXPECT_EQ(StatusClass::kOther, IsamErrorClass());
  EXPECT_EQ(nullptr, fb);
  EXPECT_EQ(kBadParameter, CreateFileBlock(dir_ / "X", 8, {{5, false}}));
  EXPECT_EQ(kBadParameter, CreateFileBlock(dir_ / "X", 100, {}));
  EXPECT_EQ(kBadParameter, CreateFileBlock(dir_ / "X", 100, {{256, false}}));
  EXPECT_EQ(kOpenError + 2, CreateFileBlock(dir_ / "no/such/X", 100, {{5, false}}));
  EXPECT_FALSE(test::FileExistsAt(dir_ / "X.DAT"));
  // A file held exclusively (a rebuild running) is a sharing conflict.
  fb_.reset();
  File hold;
  ASSERT_EQ(0, hold.Open(name_ + ".DAT", ShareMode::kExclusive));
  EXPECT_EQ(kShareConflict, FileBlock::Open(name_, false, false, false, &fb));
}

TEST_F(IsamTest, RegionLocksExcludeOtherHandles) {
  File a, b;
  ASSERT_EQ(0, a.Open(name_ + ".IX", ShareMode::kDenyNone));
  ASSERT_EQ(0, b.Open(name_ + ".IX", ShareMode::kDenyNone));
  ASSERT_EQ(kOk, LockRegion(a, 0, 1));
  EXPECT_EQ(kLockConflict, LockRegion(b, 0, 1));
  EXPECT_EQ(kOk, LockRegion(b, 1, 1));
  ASSERT_EQ(kOk, UnlockRegion(a, 0, 1));
  EXPECT_EQ(kOk, LockRegion(b, 0, 1));
  // The pair lock lives apart from region locks on the file's own bytes.
  EXPECT_EQ(kOk, fb_->LockFileBlock());
  EXPECT_EQ(kOk, fb_->UnlockFileBlock());
}

TEST_F(IsamTest, SaveModeWorksTheSame) {
  std::unique_ptr<FileBlock> saved;
  fb_.reset();
  ASSERT_EQ(kOk, FileBlock::Open(name_, false, true, true, &saved));
  uint32_t ref = 0;
  ASSERT_EQ(kOk, saved->AddRecord(Rec("x").data(), &ref));
  ASSERT_EQ(kOk, saved->AddKey(1, ref, "X"));
  ASSERT_EQ(kOk, saved->Close());
  ASSERT_EQ(kOk, FileBlock::Open(name_, false, false, false, &fb_));
  uint32_t found = 0;
  ASSERT_EQ(kOk, fb_->FindKey(1, "X", &found));
  EXPECT_EQ(ref, found);
}

}  // namespace
}  // namespace zk::isam
