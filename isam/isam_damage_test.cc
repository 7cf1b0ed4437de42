// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

// Damaged files: every reader gives a clean status (the "other" class where the
// damage is seen), never a crash, a hang or a conflict; a rebuild repairs the index.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "isam/data_file.h"
#include "isam/index_file.h"
#include "isam/isam.h"
#include "testing/test_support.h"

namespace zk::isam {
namespace {

constexpr uint32_t kLen = 48;
// Wide keys: few entries a page, so a small file has a tree several levels deep.
const std::vector<KeyDescriptor> kLayout = {{200, false}, {3, true}};
constexpr int kRecords = 120;

std::string WideKey(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "R%04d", i);
  return std::string(buf) + std::string(150, '-');
}

std::string BuildKey(const uint8_t* rec, uint32_t, int key_nr) {
  int i = static_cast<int>(DecodeFixed32(rec + 4));
  return key_nr == 1 ? WideKey(i) : std::string(1, static_cast<char>('a' + i % 5));
}

class DamageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    name_ = dir_ / "DMG";
    ASSERT_EQ(kOk, CreateFileBlock(name_, kLen, kLayout));
    std::unique_ptr<FileBlock> fb;
    ASSERT_EQ(kOk, FileBlock::Open(name_, false, false, false, &fb));
    for (int i = 0; i < kRecords; ++i) {
      std::vector<uint8_t> r(kLen, 0);
      EncodeFixed32(&r[4], static_cast<uint32_t>(i));
      uint32_t ref = 0;
      ASSERT_EQ(kOk, fb->AddRecord(r.data(), &ref));
      ASSERT_EQ(kOk, fb->AddKey(1, ref, BuildKey(r.data(), kLen, 1)));
      ASSERT_EQ(kOk, fb->AddKey(2, ref, BuildKey(r.data(), kLen, 2)));
    }
    dat_ = test::ReadFileOrEmpty(name_ + ".DAT");
    ix_ = test::ReadFileOrEmpty(name_ + ".IX");
    ASSERT_GT(ix_.size(), 10u * kPageSize);
  }

  // Runs the readers and a writer over whatever is on disk now, call by call or
  // (`hold`) all in one whole-pair lock hold, where pages once read are kept. Each
  // status must be success, not-found or "other"; what damage gives is never a
  // conflict.
  void Exercise(const std::string& what, bool hold = false) {
    SCOPED_TRACE(what + (hold ? " (one hold)" : ""));
    std::unique_ptr<FileBlock> fb;
    int st = FileBlock::Open(name_, false, false, false, &fb);
    if (st != kOk) {
      EXPECT_EQ(StatusClass::kOther, ClassOf(st)) << st;
      ++others_;
      return;
    }
    if (hold) {
      ASSERT_EQ(kOk, fb->LockFileBlock());
    }
    auto ok_class = [&](int s) {
      EXPECT_NE(StatusClass::kConflict, ClassOf(s)) << s;
      if (ClassOf(s) == StatusClass::kOther) ++others_;
    };
    for (int k = 1; k <= 2; ++k) {
      uint32_t ref = 0;
      std::string key;
      fb->ClearKey(k);
      int n = 0;
      while ((st = fb->NextKey(k, &ref, &key)) == kOk && n < 10 * kRecords) ++n;
      ASSERT_LT(n, 10 * kRecords) << "a walk that does not end";
      ok_class(st);
      fb->ClearKey(k);
      n = 0;
      while ((st = fb->PrevKey(k, &ref, &key)) == kOk && n < 10 * kRecords) ++n;
      ASSERT_LT(n, 10 * kRecords);
      ok_class(st);
      ok_class(fb->FindKey(k, k == 1 ? WideKey(77) : "c", &ref));
      ok_class(fb->Browse(k, "", "", true,
                          [&](uint32_t, const std::string&) { return true; }));
    }
    std::vector<uint8_t> r(kLen, 0);
    for (uint32_t ref = 0; ref < kRecords + 3; ref += 7)
      ok_class(fb->GetRecord(ref, r.data()));
    EncodeFixed32(&r[4], 5000);
    uint32_t ref = 0;
    st = fb->AddRecord(r.data(), &ref);
    ok_class(st);
    if (st == kOk) {
      ok_class(fb->AddKey(1, ref, WideKey(5000)));
      ok_class(fb->AddKey(2, ref, "e"));
      ok_class(fb->DeleteKey(2, ref, "e"));
    }
    ok_class(fb->ClearIndex(2));
    uint32_t used = 0;
    ok_class(fb->UsedRecords(&used));
    if (hold) ok_class(fb->UnlockFileBlock());
  }

  void Restore() {
    test::WriteFile(name_ + ".DAT", dat_);
    test::WriteFile(name_ + ".IX", ix_);
  }

  test::TempDir dir_;
  std::string name_, dat_, ix_;
  int others_ = 0;
};

TEST_F(DamageTest, TruncatedIndexAtManyLengths) {
  for (size_t len = 0; len < ix_.size(); len += len < 64 ? 1 : 509) {
    test::WriteFile(name_ + ".IX", ix_.substr(0, len));
    Exercise("index cut to " + std::to_string(len));
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(others_, 0);
}

TEST_F(DamageTest, GarbageAndFlippedBytesInEveryPage) {
  std::mt19937 rng(7);
  for (size_t page = 0; page < ix_.size() / kPageSize; ++page) {
    for (int variant = 0; variant < 3; ++variant) {
      Restore();
      std::string bad = ix_;
      size_t base = page * kPageSize;
      if (variant == 0) {  // the whole page garbage
        for (size_t i = 0; i < kPageSize; ++i) bad[base + i] = static_cast<char>(rng());
      } else if (variant == 1) {  // the page head (kind, key, count, links) changed
        for (size_t i = 0; i < kPageEntriesOffset; ++i)
          bad[base + i] = static_cast<char>(bad[base + i] ^ (1 << (rng() % 8)));
      } else {  // a link pointing back at the page itself or at the header
        uint32_t self = static_cast<uint32_t>(rng() % 2 ? page : 0);
        EncodeFixed32(reinterpret_cast<uint8_t*>(&bad[base + kPageLink1Offset]), self);
      }
      for (bool hold : {false, true}) {
        test::WriteFile(name_ + ".IX", bad);
        Exercise("page " + std::to_string(page) + " variant " + std::to_string(variant),
                 hold);
        if (HasFatalFailure()) return;
      }
    }
  }
  EXPECT_GT(others_, 0);
}

TEST_F(DamageTest, DataFileShorterThanItsHeaderSaysOrWithBadHeader) {
  test::WriteFile(name_ + ".DAT", dat_.substr(0, dat_.size() - 10));
  std::unique_ptr<FileBlock> fb;
  EXPECT_EQ(kCorruptData, FileBlock::Open(name_, false, false, false, &fb));
  for (size_t len = 0; len < 2 * kLen; ++len) {
    test::WriteFile(name_ + ".DAT", dat_.substr(0, len));
    EXPECT_EQ(StatusClass::kOther,
              ClassOf(FileBlock::Open(name_, false, false, false, &fb)))
        << len;
  }
  for (size_t byte = 0; byte < kDatHeaderSize; ++byte) {
    std::string bad = dat_;
    bad[byte] = static_cast<char>(bad[byte] ^ 0x40);
    test::WriteFile(name_ + ".DAT", bad);
    Exercise("header byte " + std::to_string(byte));
    if (HasFatalFailure()) return;
  }
  // A file that another program shortened after the pair was opened.
  Restore();
  ASSERT_EQ(kOk, FileBlock::Open(name_, false, false, false, &fb));
  test::WriteFile(name_ + ".DAT", dat_.substr(0, 3 * kLen));
  std::vector<uint8_t> r(kLen);
  EXPECT_EQ(kCorruptData, fb->GetRecord(1, r.data()));
}

TEST_F(DamageTest, DamagedChainsOfSlots) {
  std::unique_ptr<FileBlock> fb;
  ASSERT_EQ(kOk, FileBlock::Open(name_, false, false, false, &fb));
  // A free chain that loops back on itself is never handed out twice.
  uint32_t ref = 0;
  ASSERT_EQ(kOk, fb->FindKey(1, WideKey(10), &ref));
  ASSERT_EQ(kOk, fb->DeleteKey(1, ref, WideKey(10)));
  ASSERT_EQ(kOk, fb->DeleteKey(2, ref, "a"));
  ASSERT_EQ(kOk, fb->DeleteRecord(ref));
  std::string dat = test::ReadFileOrEmpty(name_ + ".DAT");
  EncodeFixed32(reinterpret_cast<uint8_t*>(&dat[ref * kLen]), kSlotFree | ref);
  test::WriteFile(name_ + ".DAT", dat);
  std::vector<uint8_t> r(kLen, 0);
  uint32_t first = 0;
  EXPECT_EQ(kCorruptData, fb->AddRecord(r.data(), &first));

  // A variable-length record whose continuation was overwritten.
  std::vector<uint8_t> big(500, 'v');
  uint32_t vref = 0;
  Restore();
  ASSERT_EQ(kOk, FileBlock::Open(name_, false, false, false, &fb));
  ASSERT_EQ(kOk, fb->AddVariableRecord(big.data(), 500, &vref));
  dat = test::ReadFileOrEmpty(name_ + ".DAT");
  uint32_t next = DecodeFixed32(reinterpret_cast<const uint8_t*>(&dat[vref * kLen])) &
                  kSlotNumberMask;
  ASSERT_NE(0u, next);
  EncodeFixed32(reinterpret_cast<uint8_t*>(&dat[next * kLen]), kSlotContinuation | vref);
  test::WriteFile(name_ + ".DAT", dat);
  uint32_t len = 0;
  EXPECT_EQ(kCorruptData, fb->GetVariableRecord(vref, big.data(), 500, &len));
  EXPECT_EQ(kCorruptData, fb->DeleteVariableRecord(vref));
}

TEST_F(DamageTest, RebuildRepairsAnIndexOfGarbage) {
  std::string bad = ix_;
  for (size_t i = kPageSize; i < bad.size(); i += 3) bad[i] = static_cast<char>(i);
  test::WriteFile(name_ + ".IX", bad);
  ASSERT_EQ(kOk, RebuildFileBlock(name_, false, kLen, kLayout, BuildKey));
  std::unique_ptr<FileBlock> fb;
  ASSERT_EQ(kOk, FileBlock::Open(name_, false, false, false, &fb));
  int n = 0;
  ASSERT_EQ(kOk, fb->Browse(1, "", "", true, [&](uint32_t ref, const std::string& key) {
    std::vector<uint8_t> r(kLen);
    EXPECT_EQ(kOk, fb->GetRecord(ref, r.data()));
    EXPECT_EQ(WideKey(n), key);
    EXPECT_EQ(key, BuildKey(r.data(), kLen, 1));
    ++n;
    return true;
  }));
  EXPECT_EQ(kRecords, n);
}

}  // namespace
}  // namespace zk::isam
