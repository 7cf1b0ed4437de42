// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "wildcat/quickindex.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>

#include "core/bytes.h"
#include "db/keyeddb.h"
#include "platform/file_system.h"
#include "platform/dos_error.h"
#include "wildcat/wordcut.h"

namespace zk {
namespace {

constexpr uint32_t kMaxCodable = 0x7FFFFFFF;

int SignificantBits(uint32_t v) { return 32 - std::countl_zero(v); }

class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>* out) : out_(out) {}
  // The low `bits` bits of `value`, least significant first, a byte's share at a time.
  void Put(uint32_t value, int bits) {
    for (int i = 0; i < bits;) {
      const int shift = static_cast<int>(pos_ % 8), take = std::min(8 - shift, bits - i);
      if (pos_ / 8 >= out_->size()) out_->push_back(0);
      const uint32_t part = (value >> i) & ((1u << take) - 1);
      (*out_)[pos_ / 8] |= static_cast<uint8_t>(part << shift);
      i += take;
      pos_ += static_cast<size_t>(take);
    }
  }

 private:
  std::vector<uint8_t>* out_;
  size_t pos_ = 0;
};

class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Get(int bits, uint32_t* value) {
    uint32_t v = 0;
    for (int i = 0; i < bits; ++i, ++pos_) {
      if (pos_ / 8 >= size_) return false;
      if ((data_[pos_ / 8] >> (pos_ % 8)) & 1) v |= 1u << i;
    }
    *value = v;
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

bool Codable(uint32_t v) { return v >= 1 && v <= kMaxCodable; }

void PutNumber(BitWriter& w, uint32_t v) {
  int bits = SignificantBits(v);
  w.Put(static_cast<uint32_t>(bits), 5);
  w.Put(v & ~(1u << (bits - 1)), bits - 1);
}

bool GetNumber(BitReader& r, uint32_t* v) {
  uint32_t bits = 0, rest = 0;
  if (!r.Get(5, &bits) || bits == 0) return false;
  if (!r.Get(static_cast<int>(bits) - 1, &rest)) return false;
  *v = rest | (1u << (bits - 1));
  return true;
}

size_t SharedPrefix(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size()), i = 0;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

int CompareWords(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
  if (c != 0) return c;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// How many nodes a file of SIZE bytes can hold at most, plus one.
uint64_t NodeCapacity(uint64_t size) {
  return (size > qx::kBucketTableSize ? (size - qx::kBucketTableSize) / qx::kNodeFixedSize
                                      : 0) +
         1;
}

// The deepest a new node may lie (counted in the nodes above it) before its
// subtree is rebuilt: log base 4/3 of the nodes the file can hold, so at least the
// depth a tree of that many nodes with no side above 3/4 of its subtree can reach.
size_t MaxDepth(uint64_t size) {
  return static_cast<size_t>(std::log(static_cast<double>(NodeCapacity(size))) /
                             std::log(4.0 / 3.0)) +
         1;
}

// The node read into BUF (GOT bytes of it): its word, completed from its parent's
// word, with its reference fields in *NODE and its children in *LEFT and *RIGHT.
// False when the bytes cannot be a node: its characters lie past what was read, or
// it takes more of the parent's word than there is.
bool DecodeNode(const uint8_t* buf, size_t got, const std::string& parent,
                qx::SubtreeWord* node, uint32_t* left, uint32_t* right) {
  const size_t p = buf[qx::kPrefixSuffix] >> 4, s = buf[qx::kPrefixSuffix] & 0x0F;
  if (qx::kChars + s > got || p > parent.size()) return false;
  node->word.assign(parent, 0, p);
  node->word.append(reinterpret_cast<const char*>(buf + qx::kChars), s);
  node->newest = DecodeFixed32(buf + qx::kNewestReference);
  node->back = DecodeFixed32(buf + qx::kNewestBackReference);
  *left = DecodeFixed32(buf + qx::kLeft);
  *right = DecodeFixed32(buf + qx::kRight);
  return true;
}

// Appends the balanced tree of WORDS[lo, hi) to NODES, which the file will hold
// from offset BASE on, each node's prefix taken from its new parent; returns the
// offset of its root.
uint32_t EmitBalanced(const std::vector<qx::SubtreeWord>& words, size_t lo,
                      size_t hi, const std::string& parent, uint32_t base,
                      std::vector<uint8_t>* nodes) {
  const size_t mid = lo + (hi - lo) / 2;
  const qx::SubtreeWord& w = words[mid];
  const size_t p = SharedPrefix(w.word, parent), s = w.word.size() - p;
  const size_t at = nodes->size();
  nodes->resize(at + qx::kNodeFixedSize + s, 0);
  uint8_t* node = nodes->data() + at;
  EncodeFixed32(node + qx::kNewestReference, w.newest);
  EncodeFixed32(node + qx::kNewestBackReference, w.back);
  node[qx::kPrefixSuffix] = static_cast<uint8_t>(p << 4 | s);
  std::memcpy(node + qx::kChars, w.word.data() + p, s);
  uint32_t left = 0, right = 0;
  if (lo < mid) left = EmitBalanced(words, lo, mid, w.word, base, nodes);
  if (mid + 1 < hi) right = EmitBalanced(words, mid + 1, hi, w.word, base, nodes);
  EncodeFixed32(nodes->data() + at + qx::kLeft, left);
  EncodeFixed32(nodes->data() + at + qx::kRight, right);
  return base + static_cast<uint32_t>(at);
}

}  // namespace

size_t BackReferenceSize(const BackReference& r) {
  return (SignificantBits(r.previous) + SignificantBits(r.distance) + 7) / 8 + 1;
}

bool EncodeBackReference(const BackReference& r, std::vector<uint8_t>* out) {
  if (!Codable(r.previous) || !Codable(r.distance)) return false;
  out->assign(BackReferenceSize(r), 0);
  BitWriter w(out);
  PutNumber(w, r.previous);
  PutNumber(w, r.distance);
  return true;
}

bool DecodeBackReference(const uint8_t* data, size_t size, BackReference* r) {
  BitReader reader(data, size);
  return GetNumber(reader, &r->previous) && GetNumber(reader, &r->distance);
}

// The database layer's first-byte lock: random waits below 200 ms, "Lock retry #"
// shown, false after 50 refusals.
bool LockQuickIndex(File& file) { return LockFirstByte(file); }

void UnlockQuickIndex(File& file) { UnlockFirstByte(file); }

std::unique_ptr<QuickIndex> QuickIndex::Open(const std::string& path) {
  File file;
  if (int err = file.Open(path, ShareMode::kDenyNone); err == kDosFileNotFound) {
    // A new index takes its name only with its whole bucket table (a full disk
    // leaves no short table that every later open would call damaged), and never
    // over one another opener made meanwhile: the loser of that race simply opens
    // what the winner made.
    err = CreateFileWhole(path, std::string(qx::kBucketTableSize, '\0'));
    if (err != kDosOk && err != kDosFileExists) return nullptr;
    if (file.Open(path, ShareMode::kDenyNone) != kDosOk) return nullptr;
  } else if (err != kDosOk) {
    return nullptr;
  }
  // A file that is still empty gets its bucket table, under the word lock, so a
  // concurrent opener never sees a half-made table.
  if (file.Size() == 0) {
    if (!LockQuickIndex(file)) return nullptr;
    int err = kDosOk;
    if (file.Size() == 0) {
      std::vector<uint8_t> block(1024, 0);
      for (int i = 0; i < 16 && err == kDosOk; ++i)
        err = file.WriteAt(static_cast<uint64_t>(i) * block.size(), block.data(),
                           block.size());
    }
    UnlockQuickIndex(file);
    if (err != kDosOk) return nullptr;
  }
  return std::unique_ptr<QuickIndex>(new QuickIndex(std::move(file)));
}

bool QuickIndex::BucketTableSound() const {
  const int64_t size = file_.Size();
  if (size < static_cast<int64_t>(qx::kBucketTableSize)) return false;
  std::vector<uint8_t> table(qx::kBucketTableSize);
  size_t got = 0;
  if (file_.ReadAt(0, table.data(), table.size(), &got) != kDosOk || got != table.size())
    return false;
  for (size_t b = 0; b < qx::kBucketCount; ++b) {
    uint32_t root = DecodeFixed32(table.data() + b * 4);
    if (root == 0) continue;
    if (root < qx::kBucketTableSize ||
        uint64_t{root} + qx::kNodeFixedSize > static_cast<uint64_t>(size))
      return false;
  }
  return true;
}

// The pages of the file under one hold of the lock: 4 KiB each, as much of each as
// the file (with our writes) holds. Writes change the pages only; Flush writes them
// when the hold ends: first what was appended, in one write, then the changed part
// of each page that was there before, in page order. So, as when each write went to
// the disk at once, a new node is on the disk before any link to it. Unchanged pages
// beyond kMaxPages are dropped and read again as needed.
struct QuickIndex::HeldPage {
  std::vector<uint8_t> bytes;  // the size is what the file holds of the page
  uint64_t from = 0, to = 0;   // the changed bytes within it, when from < to
};

struct QuickIndex::HeldPages {
  static constexpr uint64_t kPageSize = 4096;
  static constexpr size_t kMaxPages = 2048;
  std::map<uint64_t, HeldPage> pages;  // by the offset of the first byte
  int64_t size = -1;               // the file's size with our writes
  int64_t flushed_size = -1;       // its size on the disk
  HeldPage* last = nullptr;        // the page FindHeldPage gave last, at last_first
  uint64_t last_first = 0;
};

QuickIndex::QuickIndex(File file) : file_(std::move(file)) {}
QuickIndex::~QuickIndex() = default;

int64_t QuickIndex::Size() const {
  if (held_ && held_->size >= 0) return held_->size;
  int64_t size = file_.Size();
  if (held_) held_->size = held_->flushed_size = size;
  return size;
}

QuickIndex::HeldPage* QuickIndex::FindHeldPage(uint64_t first, int* err) const {
  // A walk reads a node's fields and then its link in the same page: the page
  // found last is asked for first.
  if (held_->last && held_->last_first == first) return held_->last;
  auto it = held_->pages.find(first);
  if (it == held_->pages.end()) {
    if (held_->pages.size() >= HeldPages::kMaxPages)
      std::erase_if(held_->pages,
                    [](const auto& p) { return p.second.from == p.second.to; });
    HeldPage page;
    page.bytes.resize(HeldPages::kPageSize);
    size_t got = 0;
    held_->last = nullptr;  // the erase may have taken it
    if ((*err = file_.ReadAt(first, page.bytes.data(), page.bytes.size(), &got)))
      return nullptr;
    page.bytes.resize(got);
    it = held_->pages.emplace(first, std::move(page)).first;
  }
  held_->last_first = first;
  held_->last = &it->second;
  return held_->last;
}

int QuickIndex::ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) const {
  if (!held_) return file_.ReadAt(offset, buf, n, got);
  constexpr uint64_t kPageSize = HeldPages::kPageSize;
  uint8_t* out = static_cast<uint8_t*>(buf);
  size_t done = 0;
  while (done < n) {
    const uint64_t at = offset + done, first = at - at % kPageSize;
    int err = 0;
    const HeldPage* page = FindHeldPage(first, &err);
    if (!page) {
      *got = done;
      return err;
    }
    const std::vector<uint8_t>& bytes = page->bytes;
    const size_t in_page = static_cast<size_t>(at - first);
    if (in_page >= bytes.size()) break;  // the end of the file
    const size_t take = std::min(n - done, bytes.size() - in_page);
    std::memcpy(out + done, bytes.data() + in_page, take);
    done += take;
    if (bytes.size() < kPageSize) break;
  }
  *got = done;
  return kDosOk;
}

int QuickIndex::WriteAt(uint64_t offset, const void* buf, size_t n) {
  if (!held_) return file_.WriteAt(offset, buf, n);
  constexpr uint64_t kPageSize = HeldPages::kPageSize;
  if (Size() < 0) return kDosWriteError;
  const uint8_t* in = static_cast<const uint8_t*>(buf);
  for (uint64_t first = offset - offset % kPageSize; first < offset + n;
       first += kPageSize) {
    int err = 0;
    HeldPage* page = FindHeldPage(first, &err);
    if (!page) return err;
    const uint64_t from = std::max(offset, first) - first;
    const uint64_t to = std::min(offset + n, first + kPageSize) - first;
    if (to > page->bytes.size()) page->bytes.resize(static_cast<size_t>(to));  // zeros
    std::memcpy(page->bytes.data() + from, in + (first + from - offset),
                static_cast<size_t>(to - from));
    page->from = page->from == page->to ? from : std::min(page->from, from);
    page->to = std::max(page->to, to);
  }
  if (static_cast<int64_t>(offset + n) > held_->size)
    held_->size = static_cast<int64_t>(offset + n);
  return kDosOk;
}

int QuickIndex::FlushHeldPages() {
  if (!held_ || held_->size < 0) return kDosOk;
  const uint64_t old_size = static_cast<uint64_t>(held_->flushed_size);
  const uint64_t new_size = static_cast<uint64_t>(held_->size);
  int err = kDosOk;
  if (new_size > old_size) {
    std::vector<uint8_t> appended(static_cast<size_t>(new_size - old_size), 0);
    for (const auto& [first, page] : held_->pages) {
      const uint64_t end = first + page.bytes.size();
      if (end <= old_size) continue;
      const uint64_t from = std::max(first, old_size);
      std::memcpy(appended.data() + (from - old_size), page.bytes.data() + (from - first),
                  static_cast<size_t>(end - from));
    }
    err = file_.WriteAt(old_size, appended.data(), appended.size());
  }
  for (auto& [first, page] : held_->pages) {
    const uint64_t to = std::min(first + page.to, old_size);
    if (err == kDosOk && page.from != page.to && first + page.from < to)
      err = file_.WriteAt(first + page.from, page.bytes.data() + page.from,
                          static_cast<size_t>(to - first - page.from));
    page.from = page.to = 0;
  }
  if (err != kDosOk) {
    held_.reset(new HeldPages);  // what the file holds now is not known
    return err;
  }
  held_->flushed_size = held_->size;
  return kDosOk;
}

void QuickIndex::IndexWords(const std::vector<std::pair<std::string, uint32_t>>& words) {
  if (words.empty() || !LockQuickIndex(file_)) return;
  held_.reset(new HeldPages);
  for (const auto& [word, reference] : words) {
    std::string w(std::string_view(word).substr(0, qx::kMaxWordLength));
    if (!w.empty()) InsertLocked(w, reference);
  }
  FlushHeldPages();
  held_.reset();
  UnlockQuickIndex(file_);
}

IndexOutcome QuickIndex::IndexWord(std::string_view word, uint32_t reference) {
  std::string w(word.substr(0, qx::kMaxWordLength));
  if (w.empty()) return IndexOutcome::kLeftOut;
  if (!LockQuickIndex(file_)) return IndexOutcome::kLeftOut;
  IndexOutcome outcome = InsertLocked(w, reference);
  UnlockQuickIndex(file_);
  return outcome;
}

IndexOutcome QuickIndex::InsertLocked(const std::string& word, uint32_t reference) {
  const int64_t file_size = Size();
  if (file_size < 0) return IndexOutcome::kLeftOut;
  const uint64_t size = static_cast<uint64_t>(file_size);
  uint64_t link = static_cast<uint64_t>(QuickIndexBucket(word)) * 4;
  if (link + 4 > size) return IndexOutcome::kLeftOut;
  uint32_t node = 0;  // what `link` points at
  {
    uint8_t slot[4];
    size_t got = 0;
    if (ReadAt(link, slot, 4, &got) != kDosOk || got != 4)
      return IndexOutcome::kLeftOut;
    node = DecodeFixed32(slot);
  }
  std::string parent;
  std::vector<PathStep> path;
  // Every node is at least 17 bytes past the bucket table, so a sound tree is
  // never deeper than this; a cycle in a damaged file stops here.
  const uint64_t max_steps = NodeCapacity(size);
  for (uint64_t step = 0; step <= max_steps; ++step) {
    size_t got = 0;
    if (node == 0) {
      IndexOutcome outcome = AppendNode(link, word, parent, reference, size);
      if (outcome == IndexOutcome::kNewWord && path.size() > MaxDepth(size)) {
        const uint64_t grown =
            size + qx::kNodeFixedSize + word.size() - SharedPrefix(word, parent);
        Rebalance(path, {word, reference, 0}, grown);
      }
      return outcome;
    }
    // Offsets into the bucket table or past the file are damage; following them
    // would scribble over the table or read nothing.
    if (node >= size - 4 || node < qx::kBucketTableSize) return IndexOutcome::kLeftOut;
    uint8_t buf[qx::kNodeReadSize];
    if (ReadAt(node, buf, sizeof buf, &got) != kDosOk || got < qx::kNodeFixedSize)
      return IndexOutcome::kLeftOut;
    PathStep at;
    if (!DecodeNode(buf, got, parent, &at.node, &at.left, &at.right))
      return IndexOutcome::kLeftOut;
    int c = CompareWords(word, at.node.word);
    if (c == 0) {
      if (at.node.newest == reference) return IndexOutcome::kUnchanged;
      return AddBackReference(node, buf, reference, size);
    }
    at.link = link;
    at.went_left = c < 0;
    link = node + (c < 0 ? qx::kLeft : qx::kRight);
    // The link to follow was read with its node.
    node = c < 0 ? at.left : at.right;
    parent = at.node.word;
    path.push_back(std::move(at));
  }
  return IndexOutcome::kLeftOut;
}

// Walks up from the new word's parent, gathering each ancestor's subtree in word
// order, until an ancestor is lopsided (the side the new word went to holds more
// than 3/4 of it) and rebuilding it balanced brings the new word within the depth
// bound; failing that, the highest lopsided ancestor is rebuilt. A tree left long
// and thin by an older writer is so made whole in one rebuild.
void QuickIndex::Rebalance(const std::vector<PathStep>& path, const SubtreeWord& added,
                           uint64_t size) {
  uint64_t budget = NodeCapacity(size);
  std::vector<SubtreeWord> words{added};  // the subtree below path[i], in order
  size_t below = 1;
  std::optional<size_t> chosen;
  std::vector<SubtreeWord> chosen_words;
  for (size_t i = path.size(); i-- > 0;) {
    const PathStep& a = path[i];
    std::vector<SubtreeWord> other;
    const uint32_t other_root = a.went_left ? a.right : a.left;
    if (other_root != 0 && !ReadSubtree(other_root, a.node.word, size, &budget, &other))
      return;
    SubtreeWord self = a.node;
    if (a.went_left) {
      words.push_back(std::move(self));
      words.insert(words.end(), std::make_move_iterator(other.begin()),
                   std::make_move_iterator(other.end()));
    } else {
      other.push_back(std::move(self));
      other.insert(other.end(), std::make_move_iterator(words.begin()),
                   std::make_move_iterator(words.end()));
      words = std::move(other);
    }
    const bool lopsided = below * 4 > words.size() * 3;
    below = words.size();
    if (!lopsided) continue;
    chosen = i;
    chosen_words = words;
    if (i + static_cast<size_t>(std::bit_width(words.size())) <= MaxDepth(size)) break;
  }
  if (!chosen) return;
  const std::string& parent = *chosen > 0 ? path[*chosen - 1].node.word : std::string();
  std::vector<uint8_t> nodes;
  const uint32_t root = EmitBalanced(chosen_words, 0, chosen_words.size(), parent,
                                     static_cast<uint32_t>(size), &nodes);
  if (size + nodes.size() > 0xFFFFFFFFull) return;
  // The new nodes first, then the one link to them, as for a single node.
  if (WriteAt(size, nodes.data(), nodes.size()) != kDosOk) return;
  uint8_t slot[4];
  EncodeFixed32(slot, root);
  WriteAt(path[*chosen].link, slot, 4);
}

bool QuickIndex::ReadSubtree(uint32_t root, const std::string& parent, uint64_t size,
                             uint64_t* budget, std::vector<SubtreeWord>* out) {
  // In-order walk with an explicit stack: an older tree may be a long chain.
  struct Frame {
    uint32_t offset;
    std::string parent;
    bool expanded;
    SubtreeWord word;
  };
  std::vector<Frame> stack;
  stack.push_back({root, parent, false, {}});
  while (!stack.empty()) {
    Frame f = std::move(stack.back());
    stack.pop_back();
    if (f.expanded) {
      out->push_back(std::move(f.word));
      continue;
    }
    if ((*budget)-- == 0) return false;
    if (f.offset < qx::kBucketTableSize || f.offset + qx::kNodeFixedSize > size) return false;
    uint8_t buf[qx::kNodeReadSize];
    size_t got = 0;
    if (ReadAt(f.offset, buf, sizeof buf, &got) != kDosOk || got < qx::kNodeFixedSize)
      return false;
    SubtreeWord w;
    uint32_t left = 0, right = 0;
    if (!DecodeNode(buf, got, f.parent, &w, &left, &right) || w.word.empty()) return false;
    if (right) stack.push_back({right, w.word, false, {}});
    std::string word = w.word;
    stack.push_back({f.offset, {}, true, std::move(w)});
    if (left) stack.push_back({left, std::move(word), false, {}});
  }
  return true;
}

IndexOutcome QuickIndex::AppendNode(uint64_t link, const std::string& word,
                                    const std::string& parent, uint32_t reference,
                                    uint64_t size) {
  const size_t p = SharedPrefix(word, parent), s = word.size() - p;
  std::vector<uint8_t> node(qx::kNodeFixedSize + s, 0);
  EncodeFixed32(node.data() + qx::kNewestReference, reference);
  node[qx::kPrefixSuffix] = static_cast<uint8_t>(p << 4 | s);
  std::memcpy(node.data() + qx::kChars, word.data() + p, s);
  if (size > 0xFFFFFFFFull - node.size()) return IndexOutcome::kLeftOut;
  // The node first, then the link to it: an interrupted write leaves an unreachable
  // node, never a link to nothing.
  if (WriteAt(size, node.data(), node.size()) != kDosOk)
    return IndexOutcome::kLeftOut;
  uint8_t slot[4];
  EncodeFixed32(slot, static_cast<uint32_t>(size));
  if (WriteAt(link, slot, 4) != kDosOk) return IndexOutcome::kLeftOut;
  return IndexOutcome::kNewWord;
}

IndexOutcome QuickIndex::AddBackReference(uint64_t node, const uint8_t* fields,
                                          uint32_t reference, uint64_t size) {
  const uint32_t older = DecodeFixed32(fields + qx::kNewestBackReference);
  if (older > size || (older != 0 && older < qx::kBucketTableSize))
    return IndexOutcome::kLeftOut;
  BackReference r;
  r.previous = DecodeFixed32(fields + qx::kNewestReference);
  const uint64_t distance = size - older;
  if (distance > kMaxCodable) return IndexOutcome::kLeftOut;
  r.distance = static_cast<uint32_t>(distance);
  std::vector<uint8_t> record;
  if (!EncodeBackReference(r, &record)) return IndexOutcome::kLeftOut;
  if (WriteAt(size, record.data(), record.size()) != kDosOk)
    return IndexOutcome::kLeftOut;
  uint8_t newest[8];
  EncodeFixed32(newest, reference);
  EncodeFixed32(newest + 4, static_cast<uint32_t>(size));
  if (WriteAt(node + qx::kNewestReference, newest, 8) != kDosOk)
    return IndexOutcome::kLeftOut;
  return IndexOutcome::kNewReference;
}

}  // namespace zk
