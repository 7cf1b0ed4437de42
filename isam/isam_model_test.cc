// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

// A long random sequence of kit operations checked against an in-memory model.
//
// Records carry three keys: key 1 without duplicates, keys 2 and 3 with them. Key
// texts come from a small alphabet so that collisions, duplicates and neighbours are
// common. After every step the used-record count is compared; every 50 steps, and
// at the end, every record and every index is compared whole; the pair is closed and
// reopened every 250 steps.
//
// CI runs a fixed seed. To explore further:
//   ZK_ISAM_MODEL_SEED=<number>   the seed (default 1)
//   ZK_ISAM_MODEL_STEPS=<number>  the number of steps (default 3000)
// e.g. ZK_ISAM_MODEL_SEED=$RANDOM ZK_ISAM_MODEL_STEPS=100000 isam_test
// --gtest_filter='*Model*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "isam/isam.h"
#include "testing/test_support.h"

namespace zk::isam {
namespace {

constexpr uint32_t kSlot = 40;
constexpr int kKeys = 3;
const std::vector<KeyDescriptor> kLayout = {{8, false}, {4, true}, {12, true}};

uint64_t EnvNumber(const char* name, uint64_t fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

struct ModelRecord {
  std::vector<uint8_t> bytes;
  std::string keys[kKeys];
};

class Model {
 public:
  std::map<uint32_t, ModelRecord> records;
  std::set<std::pair<std::string, uint32_t>> index[kKeys];

  bool KeyTaken(const std::string& key) const {
    auto it = index[0].lower_bound({key, 0});
    return it != index[0].end() && it->first == key;
  }
};

class ModelTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    name_ = dir_ / "MODEL";
    ASSERT_EQ(kOk, CreateFileBlock(name_, kSlot, kLayout));
    Reopen();
  }
  void Reopen() {
    if (fb_) {
      ASSERT_EQ(kOk, fb_->Close());
    }
    fb_.reset();
    ASSERT_EQ(kOk, FileBlock::Open(name_, false, false, false, &fb_));
  }
  bool variable() const { return GetParam(); }

  std::string RandomKey(size_t max) {
    static const char kAlphabet[] = "ABCD";
    size_t len = 1 + rng_() % max;
    std::string s;
    for (size_t i = 0; i < len; ++i) s += kAlphabet[rng_() % 4];
    return s;
  }
  std::vector<uint8_t> RandomBytes() {
    uint32_t len = variable() ? 4 + rng_() % 400 : kSlot;
    std::vector<uint8_t> b(len, 0);
    for (uint32_t i = 4; i < len; ++i) b[i] = static_cast<uint8_t>(rng_());
    return b;
  }
  int Store(const std::vector<uint8_t>& b, uint32_t* ref) {
    return variable()
               ? fb_->AddVariableRecord(b.data(), static_cast<uint32_t>(b.size()), ref)
               : fb_->AddRecord(b.data(), ref);
  }
  int Rewrite(uint32_t ref, const std::vector<uint8_t>& b) {
    return variable()
               ? fb_->PutVariableRecord(ref, b.data(), static_cast<uint32_t>(b.size()))
               : fb_->PutRecord(ref, b.data());
  }
  int Remove(uint32_t ref) {
    return variable() ? fb_->DeleteVariableRecord(ref) : fb_->DeleteRecord(ref);
  }
  std::vector<uint8_t> Load(uint32_t ref) {
    std::vector<uint8_t> b(variable() ? 70000 : kSlot);
    uint32_t len = kSlot;
    int st = variable() ? fb_->GetVariableRecord(ref, b.data(), 70000, &len)
                        : fb_->GetRecord(ref, b.data());
    EXPECT_EQ(kOk, st) << "ref " << ref;
    b.resize(len);
    return b;
  }

  void StepAdd() {
    ModelRecord r;
    r.bytes = RandomBytes();
    r.keys[0] = RandomKey(5);
    r.keys[1] = RandomKey(2);
    r.keys[2] = rng_() % 4 == 0 ? "" : RandomKey(3);  // an empty key is left out
    if (model_.KeyTaken(r.keys[0])) {
      uint32_t ref = 0;
      EXPECT_EQ(kOk, fb_->FindKey(1, r.keys[0], &ref));
      // The taken key with a reference above and (mostly) below the one it has.
      EXPECT_EQ(kDuplicateKey, fb_->AddKey(1, 999999, r.keys[0]));
      EXPECT_EQ(kDuplicateKey, fb_->AddKey(1, 1, r.keys[0]));
      return;
    }
    uint32_t ref = 0;
    ASSERT_EQ(kOk, Store(r.bytes, &ref));
    ASSERT_EQ(0u, model_.records.count(ref)) << "reference handed out twice";
    for (int k = 0; k < kKeys; ++k) {
      if (r.keys[k].empty()) continue;
      ASSERT_EQ(kOk, fb_->AddKey(k + 1, ref, r.keys[k]));
      model_.index[k].insert({r.keys[k], ref});
    }
    model_.records[ref] = r;
  }

  uint32_t PickRecord() {
    auto it = model_.records.begin();
    std::advance(it, rng_() % model_.records.size());
    return it->first;
  }

  void StepUpdate() {
    if (model_.records.empty()) return;
    uint32_t ref = PickRecord();
    ModelRecord& r = model_.records[ref];
    ModelRecord n = r;
    n.bytes = RandomBytes();
    if (rng_() % 2) n.keys[1] = RandomKey(2);
    if (rng_() % 2) n.keys[2] = rng_() % 4 == 0 ? "" : RandomKey(3);
    if (rng_() % 3 == 0) {
      std::string k = RandomKey(5);
      if (!model_.KeyTaken(k)) n.keys[0] = k;
    }
    for (int k = 0; k < kKeys; ++k) {
      if (r.keys[k] == n.keys[k] || r.keys[k].empty()) continue;
      ASSERT_EQ(kOk, fb_->DeleteKey(k + 1, ref, r.keys[k]));
      model_.index[k].erase({r.keys[k], ref});
    }
    ASSERT_EQ(kOk, Rewrite(ref, n.bytes));
    for (int k = 0; k < kKeys; ++k) {
      if (r.keys[k] == n.keys[k] || n.keys[k].empty()) continue;
      ASSERT_EQ(kOk, fb_->AddKey(k + 1, ref, n.keys[k]));
      model_.index[k].insert({n.keys[k], ref});
    }
    r = n;
  }

  void StepDelete() {
    if (model_.records.empty()) return;
    uint32_t ref = PickRecord();
    ModelRecord& r = model_.records[ref];
    for (int k = 0; k < kKeys; ++k) {
      if (r.keys[k].empty()) continue;
      ASSERT_EQ(kOk, fb_->DeleteKey(k + 1, ref, r.keys[k]));
      model_.index[k].erase({r.keys[k], ref});
    }
    ASSERT_EQ(kOk, Remove(ref));
    model_.records.erase(ref);
  }

  // FindKey, then a few steps either way, against the model's order.
  void StepFindAndWalk() {
    int k = static_cast<int>(rng_() % kKeys);
    const auto& ix = model_.index[k];
    std::string probe = RandomKey(k == 0 ? 5 : 3);
    uint32_t ref = 0;
    int st = fb_->FindKey(k + 1, probe, &ref);
    auto it = ix.lower_bound({probe, 0});
    bool exact = it != ix.end() && it->first == probe;
    if (exact) {
      ASSERT_EQ(kOk, st);
      ASSERT_EQ(it->second, ref);
      ++it;  // the position is at the found entry
    } else {
      ASSERT_EQ(it == ix.end() ? kKeyBeyondLast : kKeyNotFound, st) << probe;
    }
    bool forward = rng_() % 2;
    if (!forward) {  // from the position, backwards: the entries before
      it = ix.lower_bound({probe, 0});
    }
    std::string key;
    for (int i = 0; i < 4; ++i) {
      st = forward ? fb_->NextKey(k + 1, &ref, &key) : fb_->PrevKey(k + 1, &ref, &key);
      if (forward) {
        if (it == ix.end()) {
          ASSERT_EQ(kNoMoreEntries, st);
          return;
        }
        ASSERT_EQ(kOk, st);
        ASSERT_EQ(it->first, key);
        ASSERT_EQ(it->second, ref);
        ++it;
      } else {
        if (it == ix.begin()) {
          ASSERT_EQ(kNoMoreEntries, st);
          return;
        }
        --it;
        ASSERT_EQ(kOk, st);
        ASSERT_EQ(it->first, key);
        ASSERT_EQ(it->second, ref);
      }
    }
  }

  void StepClearIndex() {
    // Clear key 3 and enter its keys afresh, as the editors do with their scratch key.
    ASSERT_EQ(kOk, fb_->ClearIndex(3));
    for (const auto& [key, ref] : model_.index[2])
      ASSERT_EQ(kOk, fb_->AddKey(3, ref, key));
  }

  void CheckAll() {
    uint32_t used = 0;
    ASSERT_EQ(kOk, fb_->UsedRecords(&used));
    ASSERT_EQ(model_.records.size(), used);
    for (const auto& [ref, r] : model_.records) ASSERT_EQ(r.bytes, Load(ref)) << ref;
    for (int k = 0; k < kKeys; ++k) {
      std::vector<std::pair<std::string, uint32_t>> got;
      ASSERT_EQ(kOk, fb_->Browse(k + 1, "", "", true,
                                 [&](uint32_t ref, const std::string& key) {
                                   got.emplace_back(key, ref);
                                   return true;
                                 }));
      using Entries = std::vector<std::pair<std::string, uint32_t>>;
      Entries want(model_.index[k].begin(), model_.index[k].end());
      ASSERT_EQ(want, got) << "key " << k + 1;
    }
  }

  test::TempDir dir_;
  std::string name_;
  std::unique_ptr<FileBlock> fb_;
  Model model_;
  std::mt19937_64 rng_;
};

TEST_P(ModelTest, RandomOperationsMatchTheModel) {
  const uint64_t seed = EnvNumber("ZK_ISAM_MODEL_SEED", 1);
  const uint64_t steps = EnvNumber("ZK_ISAM_MODEL_STEPS", 3000);
  rng_.seed(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  for (uint64_t step = 1; step <= steps; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    uint64_t op = rng_() % 100;
    // Grow at first, then hover around a few hundred records.
    bool grow = model_.records.size() < 300;
    if (op < (grow ? 45u : 30u))
      StepAdd();
    else if (op < 60)
      StepUpdate();
    else if (op < (grow ? 70u : 78u))
      StepDelete();
    else if (op < 99)
      StepFindAndWalk();
    else
      StepClearIndex();
    if (HasFatalFailure()) return;
    uint32_t used = 0;
    ASSERT_EQ(kOk, fb_->UsedRecords(&used));
    ASSERT_EQ(model_.records.size(), used);
    if (step % 50 == 0) CheckAll();
    if (step % 250 == 0) Reopen();
    if (HasFatalFailure()) return;
  }
  CheckAll();
}

INSTANTIATE_TEST_SUITE_P(FixedAndVariable, ModelTest, ::testing::Bool(),
                         [](const auto& info) {
                           return info.param ? "Variable" : "Fixed";
                         });

}  // namespace
}  // namespace zk::isam
