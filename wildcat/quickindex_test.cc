// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "wildcat/quickindex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "db/keyeddb.h"
#include "testing/test_support.h"
#include "wildcat/quickindex_reader.h"
#include "wildcat/wordcut.h"

namespace zk {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes FileBytes(const std::string& path) {
  std::string s = test::ReadFileOrEmpty(path);
  return Bytes(s.begin(), s.end());
}

Bytes U32(uint32_t v) {
  Bytes b(4);
  EncodeFixed32(b.data(), v);
  return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes Slice(const Bytes& b, size_t at, size_t n) {
  return Bytes(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
}

std::vector<uint32_t> Refs(const std::string& path, const std::string& word) {
  QuickIndexReader reader;
  EXPECT_TRUE(reader.Open(path));
  std::vector<uint32_t> refs;
  EXPECT_EQ(reader.Lookup(word, &refs), LookupResult::kFound) << word;
  return refs;
}

class QuickIndexTest : public ::testing::Test {
 protected:
  test::TempDir dir_;
  std::string path_ = dir_ / "ALLFILES.QX";
};

TEST_F(QuickIndexTest, NewFileIsAnEmptyBucketTable) {
  ASSERT_NE(QuickIndex::Open(path_), nullptr);
  EXPECT_EQ(FileBytes(path_), Bytes(16384, 0));
}

TEST_F(QuickIndexTest, FirstWordAppendsOneNodeAndSetsItsSlot) {
  auto qx = QuickIndex::Open(path_);
  EXPECT_EQ(qx->IndexWord("ABC", 5), IndexOutcome::kNewWord);
  Bytes b = FileBytes(path_);
  ASSERT_EQ(b.size(), 16384u + 17 + 3);
  Bytes want(16384, 0);
  EncodeFixed32(want.data() + 0x63A * 4, 16384);
  want = Cat({want, U32(0), U32(0), U32(5), U32(0), {0x03, 'A', 'B', 'C'}});
  EXPECT_EQ(b, want);
}

TEST_F(QuickIndexTest, SameWordTwiceChangesNothingASecondReferenceChainsBack) {
  auto qx = QuickIndex::Open(path_);
  qx->IndexWord("ABC", 5);
  Bytes one = FileBytes(path_);
  EXPECT_EQ(qx->IndexWord("ABC", 5), IndexOutcome::kUnchanged);
  EXPECT_EQ(FileBytes(path_), one);

  // Record of previous reference 5 and distance 16404 (its own offset: no older
  // record); bytes 8..15 of the node now point at reference 9 and that record.
  EXPECT_EQ(qx->IndexWord("ABC", 9), IndexOutcome::kNewReference);
  Bytes two = FileBytes(path_);
  ASSERT_EQ(two.size(), one.size() + 4);
  EXPECT_EQ(Slice(two, 0, 16384 + 8), Slice(one, 0, 16384 + 8));
  EXPECT_EQ(Slice(two, 16384 + 8, 8), Cat({U32(9), U32(16404)}));
  EXPECT_EQ(Slice(two, 16384 + 16, 4), Slice(one, 16384 + 16, 4));
  EXPECT_EQ(Slice(two, 16404, 4), (Bytes{0xA3, 0x47, 0x01, 0x00}));

  // A third: previous 9, distance 4 back to the record before.
  EXPECT_EQ(qx->IndexWord("ABC", 12), IndexOutcome::kNewReference);
  Bytes three = FileBytes(path_);
  ASSERT_EQ(three.size(), two.size() + 2);
  EXPECT_EQ(Slice(three, 16408, 2), (Bytes{0x24, 0x03}));
  EXPECT_EQ(Slice(three, 16384 + 8, 8), Cat({U32(12), U32(16408)}));

  EXPECT_EQ(Refs(path_, "ABC"), (std::vector<uint32_t>{12, 9, 5}));
}

TEST_F(QuickIndexTest, WordsOfOneBucketShareTheirParentsPrefix) {
  auto qx = QuickIndex::Open(path_);
  qx->IndexWord("ABC", 1);   // root at 16384
  qx->IndexWord("ABCD", 2);  // right of ABC: p = 3, s = 1
  qx->IndexWord("ABCA", 3);  // right of ABC, left of ABCD: p = 3, s = 1
  qx->IndexWord("AB", 4);    // another bucket, its own root
  Bytes b = FileBytes(path_);
  const uint32_t abc = 16384, abcd = abc + 20, abca = abcd + 18;
  EXPECT_EQ(Slice(b, abc + 4, 4), U32(abcd));
  EXPECT_EQ(Slice(b, abcd, 4), U32(abca));
  EXPECT_EQ(Slice(b, abcd + 16, 2), (Bytes{0x31, 'D'}));
  EXPECT_EQ(Slice(b, abca + 8, 4), U32(3));
  EXPECT_EQ(Slice(b, abca + 16, 2), (Bytes{0x31, 'A'}));
  EXPECT_EQ(Slice(b, QuickIndexBucket("AB") * 4, 4), U32(abca + 18));
  for (auto [word, ref] :
       std::map<std::string, uint32_t>{{"ABC", 1}, {"ABCD", 2}, {"ABCA", 3}, {"AB", 4}})
    EXPECT_EQ(Refs(path_, word), std::vector<uint32_t>{ref}) << word;
}

TEST_F(QuickIndexTest, LongWordsAreIndexedByTheirFirstFifteenCharacters) {
  auto qx = QuickIndex::Open(path_);
  EXPECT_EQ(qx->IndexWord("ABCDEFGHIJKLMNOPQRST", 3), IndexOutcome::kNewWord);
  EXPECT_EQ(FileBytes(path_).size(), 16384u + 17 + 15);
  EXPECT_EQ(qx->IndexWord("ABCDEFGHIJKLMNOxyz", 3), IndexOutcome::kUnchanged);
  EXPECT_EQ(Refs(path_, "ABCDEFGHIJKLMNO"), std::vector<uint32_t>{3});
  EXPECT_EQ(qx->IndexWord("", 3), IndexOutcome::kLeftOut);
}

TEST(BackReference, RecordSizes) {
  struct Case {
    uint32_t previous, distance;
    size_t size;
  } cases[] = {{5, 1000, 3},   {1, 1, 2},      {0x7FFFFFFF, 0x7FFFFFFF, 9},
               {255, 16384, 4}, {3, 7, 2},      {1000, 5, 3},
               {0x12345, 0x6789, 5}};
  for (const Case& c : cases) {
    Bytes out;
    ASSERT_TRUE(EncodeBackReference({c.previous, c.distance}, &out));
    EXPECT_EQ(out.size(), c.size) << c.previous << " " << c.distance;
    EXPECT_EQ(BackReferenceSize({c.previous, c.distance}), c.size);
    BackReference back;
    ASSERT_TRUE(DecodeBackReference(out.data(), out.size(), &back));
    EXPECT_EQ(back.previous, c.previous);
    EXPECT_EQ(back.distance, c.distance);
    EXPECT_FALSE(DecodeBackReference(out.data(), out.size() - 1, &back))
        << "a cut record must not decode";
  }
  Bytes out;
  EXPECT_FALSE(EncodeBackReference({0, 5}, &out));
  EXPECT_FALSE(EncodeBackReference({5, 0x80000000u}, &out));
}

TEST_F(QuickIndexTest, ManyWordsForManyReferencesAllReadBack) {
  auto qx = QuickIndex::Open(path_);
  std::mt19937 rng(20240601);
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.!";
  std::vector<std::string> words;
  for (int i = 0; i < 600; ++i) {
    // Short words from a small alphabet crowd a few buckets with deep trees and
    // shared prefixes; long ones spread out.
    size_t len = 1 + rng() % (i % 3 == 0 ? 4 : 15);
    std::string w;
    for (size_t k = 0; k < len; ++k) w += alphabet[rng() % (i % 2 ? 6 : alphabet.size())];
    words.push_back(w);
  }
  std::map<std::string, std::vector<uint32_t>> model;  // newest first
  for (uint32_t ref = 1; ref <= 1500; ++ref) {
    for (int k = 0; k < 4; ++k) {
      const std::string& w = words[rng() % words.size()];
      IndexOutcome o = qx->IndexWord(w, ref);
      ASSERT_NE(o, IndexOutcome::kLeftOut);
      auto& refs = model[w];
      if (refs.empty() || refs.front() != ref) refs.insert(refs.begin(), ref);
    }
  }
  QuickIndexReader reader;
  ASSERT_TRUE(reader.Open(path_));
  for (const auto& [word, refs] : model) {
    std::vector<uint32_t> got;
    ASSERT_EQ(reader.Lookup(word, &got), LookupResult::kFound) << word;
    EXPECT_EQ(got, refs) << word;
  }
  std::vector<IndexedWord> all;
  ASSERT_EQ(reader.AllWords(&all), LookupResult::kFound);
  EXPECT_EQ(all.size(), model.size());
  for (const IndexedWord& w : all) EXPECT_EQ(w.references, model[w.word]) << w.word;
  std::vector<uint32_t> none;
  EXPECT_EQ(reader.Lookup("NOT-THERE-AT-ALL", &none), LookupResult::kNotFound);
}

// The deepest node of any bucket's tree, counted in nodes from the root, read
// straight from the file's bytes.
size_t DeepestNode(const Bytes& b) {
  size_t deepest = 0;
  for (size_t bucket = 0; bucket < qx::kBucketCount; ++bucket) {
    std::vector<std::pair<uint32_t, size_t>> stack;
    if (uint32_t root = DecodeFixed32(b.data() + 4 * bucket)) stack.push_back({root, 1});
    while (!stack.empty()) {
      auto [node, depth] = stack.back();
      stack.pop_back();
      deepest = std::max(deepest, depth);
      for (size_t side : {qx::kLeft, qx::kRight})
        if (uint32_t child = DecodeFixed32(b.data() + node + side))
          stack.push_back({child, depth + 1});
    }
  }
  return deepest;
}

// Inserts WORDS in the given order, REFS_EACH references apiece, and checks that a
// reader finds every word with its references newest first, walks them all in word
// order, and that no tree grew deeper than a balanced one by more than a factor.
// MODEL holds the words already in the file.
using WordModel = std::map<std::string, std::vector<uint32_t>>;
void InsertAndReadBack(const std::string& path, const std::vector<std::string>& words,
                       int refs_each, WordModel model = {}) {
  auto qx = QuickIndex::Open(path);
  ASSERT_NE(qx, nullptr);
  uint32_t ref = 100000;
  for (int round = 0; round < refs_each; ++round)
    for (const std::string& w : words) {
      ASSERT_NE(qx->IndexWord(w, ref), IndexOutcome::kLeftOut) << w;
      model[w].insert(model[w].begin(), ref++);
    }
  QuickIndexReader reader;
  ASSERT_TRUE(reader.Open(path));
  std::vector<IndexedWord> all;
  ASSERT_EQ(reader.AllWords(&all), LookupResult::kFound);
  ASSERT_EQ(all.size(), model.size());
  std::map<uint16_t, std::string> last_of_bucket;
  for (const IndexedWord& w : all) {
    EXPECT_EQ(w.references, model[w.word]) << w.word;
    std::string& last = last_of_bucket[QuickIndexBucket(w.word)];
    EXPECT_LT(last, w.word) << "a bucket's words must come in order";
    last = w.word;
  }
  for (const auto& [word, refs] : model) {
    std::vector<uint32_t> got;
    ASSERT_EQ(reader.Lookup(word, &got), LookupResult::kFound) << word;
    EXPECT_EQ(got, refs) << word;
  }
  const double balanced = std::log2(static_cast<double>(model.size()) + 1);
  EXPECT_LE(DeepestNode(FileBytes(path)), static_cast<size_t>(4 * balanced + 4));
}

std::vector<std::string> Numbered(const std::string& prefix, int count) {
  std::vector<std::string> words;
  for (int i = 0; i < count; ++i) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%05d", i);
    words.push_back(prefix + digits);
  }
  return words;
}

TEST_F(QuickIndexTest, AnyInsertionOrderKeepsTheTreesShallowAndEveryWordReadable) {
  std::mt19937 rng(13);
  struct Order {
    const char* name;
    std::vector<std::string> words;
    int refs_each;
  };
  std::vector<Order> orders;
  orders.push_back({"ascending", Numbered("F00", 3000), 1});
  std::vector<std::string> descending = Numbered("NODEDIFF", 2000);
  std::reverse(descending.begin(), descending.end());
  orders.push_back({"descending", descending, 1});
  std::vector<std::string> zigzag, ascending = Numbered("ZIG", 2000);
  for (size_t lo = 0, hi = ascending.size(); lo < hi;) {
    zigzag.push_back(ascending[lo++]);
    if (lo < hi) zigzag.push_back(ascending[--hi]);
  }
  orders.push_back({"from both ends", zigzag, 1});
  std::vector<std::string> shuffled = Numbered("RND", 2000);
  std::shuffle(shuffled.begin(), shuffled.end(), rng);
  orders.push_back({"shuffled", shuffled, 1});
  // Prefixes of each other (a proper prefix sorts first), every word three times.
  std::vector<std::string> nested;
  for (int i = 1; i <= 15; ++i) nested.push_back(std::string(static_cast<size_t>(i), 'Q'));
  for (const std::string& w : Numbered("Q", 300)) nested.push_back(w);
  orders.push_back({"nested prefixes, three references each", nested, 3});
  for (const Order& o : orders) {
    SCOPED_TRACE(o.name);
    test::TempDir dir;
    InsertAndReadBack(dir / "ALLFILES.QX", o.words, o.refs_each);
  }
}

// Words indexed in batches under one hold of the lock (the pages kept for the
// hold) leave the file byte for byte as one word at a time does.
TEST_F(QuickIndexTest, ABatchUnderOneLockWritesWhatWordByWordWrites) {
  std::mt19937 rng(1313);
  std::vector<std::pair<std::string, uint32_t>> words;
  const std::vector<std::string> common = {"BENCHMARK", "FILE", "NUMBER", "ZIP", "ZELKOR"};
  for (uint32_t ref = 1; ref <= 700; ++ref) {
    char name[16];
    std::snprintf(name, sizeof name, "F%07u", ref);
    words.emplace_back(name, ref);  // in order: subtrees are rebuilt as they go
    words.emplace_back(common[rng() % common.size()], ref);
    words.emplace_back(std::to_string(rng() % 5000), ref);
  }
  test::TempDir one_dir, batch_dir;
  {
    auto qx = QuickIndex::Open(one_dir / "A.QX");
    for (const auto& [w, ref] : words) qx->IndexWord(w, ref);
  }
  {
    auto qx = QuickIndex::Open(batch_dir / "A.QX");
    for (size_t at = 0; at < words.size(); at += 190)
      qx->IndexWords(std::vector<std::pair<std::string, uint32_t>>(
          words.begin() + static_cast<long>(at),
          words.begin() + static_cast<long>(std::min(words.size(), at + 190))));
  }
  EXPECT_EQ(FileBytes(batch_dir / "A.QX"), FileBytes(one_dir / "A.QX"));
  // The lock is given back after the batch.
  File other;
  ASSERT_EQ(other.Open(batch_dir / "A.QX", ShareMode::kDenyNone), 0);
  EXPECT_TRUE(other.LockRange(0, 1));
}

TEST_F(QuickIndexTest, AChainLeftByAnOlderWriterIsRebuiltWholeOnTheNextNewWord) {
  // 2,000 words of one bucket, each the right child of the one before, as a writer
  // that never rebalances leaves names that arrive in order.
  std::vector<std::string> words = Numbered("A00", 2000);
  Bytes b(qx::kBucketTableSize, 0);
  std::string parent;
  uint32_t link = QuickIndexBucket("A00") * 4;
  std::vector<uint32_t> offsets;
  WordModel model;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    size_t p = 0;
    while (p < parent.size() && p < w.size() && parent[p] == w[p]) ++p;
    const uint32_t at = static_cast<uint32_t>(b.size());
    Bytes node(qx::kNodeFixedSize + w.size() - p, 0);
    EncodeFixed32(node.data() + qx::kNewestReference, static_cast<uint32_t>(i + 1));
    node[qx::kPrefixSuffix] = static_cast<uint8_t>(p << 4 | (w.size() - p));
    std::copy(w.begin() + static_cast<long>(p), w.end(), node.begin() + qx::kChars);
    b.insert(b.end(), node.begin(), node.end());
    EncodeFixed32(b.data() + link, at);
    link = at + qx::kRight;
    offsets.push_back(at);
    parent = w;
    model[w] = {static_cast<uint32_t>(i + 1)};
  }
  test::WriteFile(path_, std::string(b.begin(), b.end()));
  ASSERT_EQ(DeepestNode(b), 2000u);
  InsertAndReadBack(path_, {"A00ZZ"}, 1, model);
  // Within the bound of log base 4/3 of the nodes the file can hold (27 here).
  const Bytes after = FileBytes(path_);
  EXPECT_LE(DeepestNode(after), 27u);
  // The old nodes still hold their words and references, for a reader that was
  // walking them; only the link to the rebuilt part changed.
  size_t links_changed = 0;
  for (size_t i = 0; i < offsets.size(); ++i) {
    const size_t at = offsets[i], end = i + 1 < offsets.size() ? offsets[i + 1] : b.size();
    EXPECT_EQ(Slice(after, at + qx::kNewestReference, end - at - qx::kNewestReference),
              Slice(b, at + qx::kNewestReference, end - at - qx::kNewestReference));
    links_changed += Slice(after, at, 8) != Slice(b, at, 8);
  }
  EXPECT_LE(links_changed, 2u);
}

// Damaged files: the word is left out, nothing is written, nothing hangs.
class DamagedQuickIndexTest : public QuickIndexTest {
 protected:
  void Check(const Bytes& damaged, const std::string& word) {
    test::WriteFile(path_, std::string(damaged.begin(), damaged.end()));
    auto qx = QuickIndex::Open(path_);
    ASSERT_NE(qx, nullptr);
    EXPECT_EQ(qx->IndexWord(word, 77), IndexOutcome::kLeftOut);
    EXPECT_EQ(FileBytes(path_), damaged);
    QuickIndexReader reader;
    ASSERT_TRUE(reader.Open(path_));
    std::vector<uint32_t> refs;
    EXPECT_EQ(reader.Lookup(word, &refs), LookupResult::kDamaged);
  }
  Bytes WithRoot(uint32_t root_for_abc, Bytes tail = {}) {
    Bytes b(16384, 0);
    EncodeFixed32(b.data() + 0x63A * 4, root_for_abc);
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
  }
};

TEST_F(DamagedQuickIndexTest, ShorterThanItsBucketTable) { Check(Bytes(100, 0), "ABC"); }

TEST_F(DamagedQuickIndexTest, NodeOffsetOutsideTheFile) {
  Check(WithRoot(1 << 20), "ABC");
  Check(WithRoot(16384 + 10, Bytes(12, 0)), "ABC");  // within 4 bytes of the end
}

TEST_F(DamagedQuickIndexTest, NodeOffsetIntoTheBucketTable) {
  Check(WithRoot(40), "ABC");
}

TEST_F(DamagedQuickIndexTest, NodeCycleEndsTheWalk) {
  // One node "ABB" whose right child is itself: "ABC" sorts higher forever.
  Bytes node = Cat({U32(0), U32(16384), U32(1), U32(0), {0x03, 'A', 'B', 'B'}});
  Check(WithRoot(16384, node), "ABC");
}

TEST_F(DamagedQuickIndexTest, PrefixLongerThanTheParentWord) {
  Bytes node = Cat({U32(0), U32(0), U32(1), U32(0), {0x53, 'A', 'B', 'C'}});
  Check(WithRoot(16384, node), "ABC");
}

TEST_F(DamagedQuickIndexTest, BackReferenceChainOutsideTheFile) {
  Bytes node = Cat({U32(0), U32(0), U32(1), U32(1u << 24), {0x03, 'A', 'B', 'C'}});
  Bytes b = WithRoot(16384, node);
  test::WriteFile(path_, std::string(b.begin(), b.end()));
  auto qx = QuickIndex::Open(path_);
  EXPECT_EQ(qx->IndexWord("ABC", 2), IndexOutcome::kLeftOut);
  EXPECT_EQ(FileBytes(path_), b);
}

void NoWait(int) {}

TEST_F(QuickIndexTest, WordIsLeftOutWhileAnotherHolderKeepsTheLock) {
  SetRetryWaitForTesting(NoWait);  // the 50 refusals without their waits
  auto qx = QuickIndex::Open(path_);
  File other;
  ASSERT_EQ(other.Open(path_, ShareMode::kDenyNone), 0);
  ASSERT_TRUE(other.LockRange(0, 1));
  EXPECT_EQ(qx->IndexWord("ABC", 1), IndexOutcome::kLeftOut);
  EXPECT_EQ(FileBytes(path_), Bytes(16384, 0));
  other.UnlockRange(0, 1);
  EXPECT_EQ(qx->IndexWord("ABC", 1), IndexOutcome::kNewWord);
  SetRetryWaitForTesting(nullptr);
}

}  // namespace
}  // namespace zk
