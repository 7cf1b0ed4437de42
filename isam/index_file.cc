// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "isam/index_file.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/bytes.h"

namespace zk::isam {
namespace {

constexpr uint8_t kIxMagic[4] = {'Z', 'K', 'I', 'X'};
constexpr size_t kMaxEntryWidth = 1 + kMaxKeyLength + 8;

}  // namespace

int CompareEntry(std::string_view a_key, uint32_t a_ref, std::string_view b_key,
                 uint32_t b_ref) {
  size_t n = std::min(a_key.size(), b_key.size());
  int c = n ? std::memcmp(a_key.data(), b_key.data(), n) : 0;
  if (c != 0) return c < 0 ? -1 : 1;
  if (a_key.size() != b_key.size()) return a_key.size() < b_key.size() ? -1 : 1;
  if (a_ref != b_ref) return a_ref < b_ref ? -1 : 1;
  return 0;
}

// One tree page in memory, with room for one entry more than a page holds, so
// that an insertion can be made before the page is split. A page is filled by
// Reset or by being read before any other use; until then only its head is zero.
class IndexFile::Page {
 public:
  Page() { std::fill(bytes_.begin(), bytes_.begin() + kPageEntriesOffset, 0); }

  void Reset(uint8_t kind, int key_nr, int max_length) {
    std::fill(bytes_.begin(), bytes_.end(), 0);
    bytes_[kPageKindOffset] = kind;
    EncodeFixed16(&bytes_[kPageKeyNrOffset], static_cast<uint16_t>(key_nr));
    max_length_ = max_length;
  }
  void set_max_length(int n) { max_length_ = n; }
  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }

  uint8_t kind() const { return bytes_[kPageKindOffset]; }
  int key_nr() const { return DecodeFixed16(&bytes_[kPageKeyNrOffset]); }
  int count() const { return DecodeFixed16(&bytes_[kPageCountOffset]); }
  void set_count(int n) {
    EncodeFixed16(&bytes_[kPageCountOffset], static_cast<uint16_t>(n));
  }
  uint32_t link1() const { return DecodeFixed32(&bytes_[kPageLink1Offset]); }
  uint32_t link2() const { return DecodeFixed32(&bytes_[kPageLink2Offset]); }
  void set_link1(uint32_t v) { EncodeFixed32(&bytes_[kPageLink1Offset], v); }
  void set_link2(uint32_t v) { EncodeFixed32(&bytes_[kPageLink2Offset], v); }

  size_t width() const { return 1 + max_length_ + 4 + (kind() == kInternalPage ? 4 : 0); }
  int capacity() const {
    return static_cast<int>((kPageSize - kPageEntriesOffset) / width());
  }
  const uint8_t* at(int i) const { return &bytes_[kPageEntriesOffset + i * width()]; }
  uint8_t* at(int i) { return &bytes_[kPageEntriesOffset + i * width()]; }
  std::string_view key(int i) const {
    return {reinterpret_cast<const char*>(at(i) + 1), at(i)[0]};
  }
  uint32_t ref(int i) const { return DecodeFixed32(at(i) + 1 + max_length_); }
  uint32_t child(int i) const { return DecodeFixed32(at(i) + 1 + max_length_ + 4); }
  int Compare(int i, std::string_view key, uint32_t ref) const {
    return CompareEntry(this->key(i), this->ref(i), key, ref);
  }

  // The first index whose entry is >= (key, ref), or > with `strict`.
  int LowerBound(std::string_view key, uint32_t ref, bool strict) const {
    int lo = 0, hi = count();
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      int c = Compare(mid, key, ref);
      if (c < 0 || (strict && c == 0))
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo;
  }

  void InsertAt(int i, std::string_view key, uint32_t ref, uint32_t child) {
    int n = count();
    std::memmove(at(i + 1), at(i), (n - i) * width());
    uint8_t* p = at(i);
    std::memset(p, 0, width());
    p[0] = static_cast<uint8_t>(key.size());
    std::memcpy(p + 1, key.data(), key.size());
    EncodeFixed32(p + 1 + max_length_, ref);
    if (kind() == kInternalPage) EncodeFixed32(p + 1 + max_length_ + 4, child);
    set_count(n + 1);
  }
  void RemoveAt(int i) {
    int n = count();
    std::memmove(at(i), at(i + 1), (n - i - 1) * width());
    std::memset(at(n - 1), 0, width());
    set_count(n - 1);
  }
  // Moves entries [from, count) to the empty page `right`.
  void MoveTail(int from, Page* right) {
    int n = count();
    std::memcpy(right->at(0), at(from), (n - from) * width());
    right->set_count(n - from);
    std::memset(at(from), 0, (n - from) * width());
    set_count(from);
  }
  void ClearOverflow() { std::fill(bytes_.begin() + kPageSize, bytes_.end(), 0); }

  // Structure checks of a page read from the file.
  bool Valid(uint32_t page_count) const {
    if (kind() != kLeafPage && kind() != kInternalPage) return false;
    int n = count();
    if (n > capacity()) return false;
    for (int i = 0; i < n; ++i) {
      int len = at(i)[0];
      if (len == 0 || len > max_length_) return false;
      if (i > 0 && Compare(i - 1, key(i), ref(i)) >= 0) return false;
      if (kind() == kInternalPage && (child(i) == 0 || child(i) >= page_count))
        return false;
    }
    if (kind() == kInternalPage) return link1() != 0 && link1() < page_count;
    return link1() < page_count && link2() < page_count;
  }

 private:
  std::array<uint8_t, kPageSize + kMaxEntryWidth> bytes_;
  int max_length_ = 1;
};

namespace {

// The used part of the header page: the fixed fields and the key table.
size_t IxHeaderUsed(const IxHeader& h) { return kIxKeysOffset + h.keys.size() * kIxKeySize; }

// Fills the header's used part (IxHeaderUsed bytes); the rest of the page is left.
void EncodeIxHeaderUsed(const IxHeader& h, uint8_t* out) {
  std::memset(out, 0, IxHeaderUsed(h));
  std::memcpy(out + kIxMagicOffset, kIxMagic, 4);
  EncodeFixed16(out + kIxVersionOffset, kIxVersion);
  EncodeFixed16(out + kIxKeyCountOffset, static_cast<uint16_t>(h.keys.size()));
  EncodeFixed32(out + kIxPageSizeOffset, kPageSize);
  EncodeFixed32(out + kIxPageCountOffset, h.page_count);
  EncodeFixed32(out + kIxFreeHeadOffset, h.free_head);
  EncodeFixed32(out + kIxFreeCountOffset, h.free_count);
  for (size_t k = 0; k < h.keys.size(); ++k) {
    uint8_t* p = out + kIxKeysOffset + k * kIxKeySize;
    p[kIxKeyMaxLengthOffset] = static_cast<uint8_t>(h.keys[k].descriptor.max_length);
    p[kIxKeyFlagsOffset] = h.keys[k].descriptor.duplicates ? 1 : 0;
    EncodeFixed16(p + kIxKeyHeightOffset, h.keys[k].height);
    EncodeFixed32(p + kIxKeyRootOffset, h.keys[k].root);
    EncodeFixed32(p + kIxKeyEntriesOffset, h.keys[k].entries);
  }
}

}  // namespace

void EncodeIxHeader(const IxHeader& h, uint8_t* out) {
  std::memset(out, 0, kPageSize);
  EncodeIxHeaderUsed(h, out);
}

int DecodeIxHeader(const uint8_t* in, IxHeader* h) {
  if (std::memcmp(in + kIxMagicOffset, kIxMagic, 4) != 0 ||
      DecodeFixed16(in + kIxVersionOffset) != kIxVersion ||
      DecodeFixed32(in + kIxPageSizeOffset) != kPageSize)
    return kCorruptIndex;
  int key_count = DecodeFixed16(in + kIxKeyCountOffset);
  if (key_count < 1 || key_count > kMaxKeys) return kCorruptIndex;
  h->page_count = DecodeFixed32(in + kIxPageCountOffset);
  h->free_head = DecodeFixed32(in + kIxFreeHeadOffset);
  h->free_count = DecodeFixed32(in + kIxFreeCountOffset);
  if (h->page_count < 1 + static_cast<uint32_t>(key_count) ||
      h->free_head >= h->page_count || (h->free_head == 0) != (h->free_count == 0) ||
      h->free_count >= h->page_count)
    return kCorruptIndex;
  h->keys.assign(key_count, IxKey{});
  for (int k = 0; k < key_count; ++k) {
    const uint8_t* p = in + kIxKeysOffset + k * kIxKeySize;
    IxKey& key = h->keys[k];
    key.descriptor.max_length = p[kIxKeyMaxLengthOffset];
    key.descriptor.duplicates = (p[kIxKeyFlagsOffset] & 1) != 0;
    key.height = DecodeFixed16(p + kIxKeyHeightOffset);
    key.root = DecodeFixed32(p + kIxKeyRootOffset);
    key.entries = DecodeFixed32(p + kIxKeyEntriesOffset);
    if (key.descriptor.max_length < 1 || key.height < 1 || key.height > kMaxHeight ||
        key.root == 0 || key.root >= h->page_count)
      return kCorruptIndex;
  }
  return kOk;
}

int IndexFile::ReadHeader() {
  // Only the used part of the header page: the fixed fields and the key table.
  uint8_t buf[kIxKeysOffset + kMaxKeys * kIxKeySize] = {};
  size_t got = 0;
  if (file_.ReadAt(0, buf, sizeof buf, &got) != 0) return kIndexIoError;
  if (got < kIxKeysOffset ||
      got < kIxKeysOffset + DecodeFixed16(buf + kIxKeyCountOffset) * kIxKeySize)
    return kCorruptIndex;
  if (int st = DecodeIxHeader(buf, &header_)) return st;
  int err = 0;
  int64_t size = file_.Size(&err);
  if (size < 0) return kIndexIoError;
  if (static_cast<uint64_t>(size) < uint64_t{header_.page_count} * kPageSize)
    return kCorruptIndex;
  return kOk;
}

int IndexFile::WriteHeader() {
  // The rest of the header page stays zero; only the used part is rewritten.
  uint8_t buf[kIxKeysOffset + kMaxKeys * kIxKeySize];
  const size_t used = IxHeaderUsed(header_);
  EncodeIxHeaderUsed(header_, buf);
  if (held_ && held_->deferring()) {
    held_->PutHeader(buf, used);
    return kOk;
  }
  return file_.WriteAt(0, buf, used) == 0 ? kOk : kIndexIoError;
}

int IndexFile::Initialise(const std::vector<KeyDescriptor>& keys) {
  header_ = IxHeader{};
  header_.page_count = 1;
  for (size_t k = 0; k < keys.size(); ++k) {
    IxKey key;
    key.descriptor = keys[k];
    key.root = header_.page_count++;
    header_.keys.push_back(key);
    Page root;
    root.Reset(kLeafPage, static_cast<int>(k + 1), keys[k].max_length);
    if (int st = WritePage(key.root, root)) return st;
  }
  return WriteHeader();
}

HeldPages::Held& HeldPages::Put(uint32_t page_nr, const uint8_t* bytes, bool changed,
                                bool checked) {
  if (pages_.size() >= kMaxPages && !pages_.count(page_nr))
    std::erase_if(pages_, [](const auto& held) { return !held.second.changed; });
  Held& held = pages_[page_nr];
  held.bytes.assign(bytes, bytes + kPageSize);
  held.changed = held.changed || changed;
  held.checked = checked;
  return held;
}

int HeldPages::Flush() {
  int st = kOk;
  for (auto& [page_nr, held] : pages_) {
    if (!held.changed) continue;
    if (st == kOk &&
        file_.WriteAt(uint64_t{page_nr} * kPageSize, held.bytes.data(), kPageSize) != 0)
      st = kIndexIoError;
    held.changed = false;
  }
  if (st == kOk && !header_.empty() &&
      file_.WriteAt(0, header_.data(), header_.size()) != 0)
    st = kIndexIoError;
  header_.clear();
  if (st != kOk) pages_.clear();
  return st;
}

int IndexFile::ReadPage(uint32_t page_nr, int key_nr, int level, Page* page) {
  if (page_nr == 0 || page_nr >= header_.page_count) return kCorruptIndex;
  HeldPages::Held* kept = held_ ? held_->Find(page_nr) : nullptr;
  if (kept) {
    std::memcpy(page->data(), kept->bytes.data(), kPageSize);
  } else {
    size_t got = 0;
    if (file_.ReadAt(uint64_t{page_nr} * kPageSize, page->data(), kPageSize, &got) != 0)
      return kIndexIoError;
    if (got != kPageSize) return kCorruptIndex;
    if (held_) kept = &held_->PutRead(page_nr, page->data());
  }
  page->ClearOverflow();
  const IxKey& key = header_.keys[key_nr - 1];
  page->set_max_length(key.descriptor.max_length);
  if (page->key_nr() != key_nr) return kCorruptIndex;
  if (!kept || !kept->checked) {
    if (!page->Valid(header_.page_count)) return kCorruptIndex;
    if (kept) kept->checked = true;
  }
  // Internal pages above, leaves at the bottom: a damaged link cannot make a loop.
  uint8_t expected = level == key.height - 1 ? kLeafPage : kInternalPage;
  if (page->kind() != expected) return kCorruptIndex;
  return kOk;
}

int IndexFile::WritePage(uint32_t page_nr, const Page& page) {
  return PutPage(page_nr, page.data());
}

int IndexFile::PutPage(uint32_t page_nr, const uint8_t* bytes) {
  if (held_ && held_->deferring()) {
    held_->PutWritten(page_nr, bytes, /*changed=*/true);
    return kOk;
  }
  if (file_.WriteAt(uint64_t{page_nr} * kPageSize, bytes, kPageSize) != 0)
    return kIndexIoError;
  if (held_) held_->PutWritten(page_nr, bytes, /*changed=*/false);
  return kOk;
}

int IndexFile::AllocatePage(uint32_t* page_nr) {
  if (header_.free_head != 0) {
    uint32_t nr = header_.free_head;
    uint8_t head[kPageEntriesOffset];
    size_t got = 0;
    if (const HeldPages::Held* kept = held_ ? held_->Find(nr) : nullptr) {
      std::memcpy(head, kept->bytes.data(), sizeof head);  // freed earlier in this hold
      got = sizeof head;
    } else if (file_.ReadAt(uint64_t{nr} * kPageSize, head, sizeof head, &got) != 0) {
      return kIndexIoError;
    }
    uint32_t next = DecodeFixed32(head + kPageLink1Offset);
    if (got != sizeof head || head[kPageKindOffset] != kFreePage ||
        next >= header_.page_count || header_.free_count == 0)
      return kCorruptIndex;
    header_.free_head = next;
    header_.free_count--;
    *page_nr = nr;
    return kOk;
  }
  *page_nr = header_.page_count++;
  return kOk;
}

int IndexFile::FreePage(uint32_t page_nr) {
  std::vector<uint8_t> buf(kPageSize, 0);
  buf[kPageKindOffset] = kFreePage;
  EncodeFixed32(&buf[kPageLink1Offset], header_.free_head);
  if (int st = PutPage(page_nr, buf.data())) return st;
  header_.free_head = page_nr;
  header_.free_count++;
  return kOk;
}

int IndexFile::Descend(int key_nr, std::string_view key, uint32_t ref,
                       std::vector<PathStep>* path, Page* leaf) {
  const IxKey& k = header_.keys[key_nr - 1];
  path->clear();
  uint32_t page_nr = k.root;
  for (int level = 0; level < k.height; ++level) {
    if (int st = ReadPage(page_nr, key_nr, level, leaf)) return st;
    if (leaf->kind() == kLeafPage) {
      path->push_back({page_nr, 0});
      return kOk;
    }
    // The child after the last separator <= (key, ref).
    int i = leaf->LowerBound(key, ref, true) - 1;
    path->push_back({page_nr, i});
    page_nr = i < 0 ? leaf->link1() : leaf->child(i);
  }
  return kCorruptIndex;
}

int IndexFile::Insert(int key_nr, std::string_view key, uint32_t ref) {
  IxKey& k = header_.keys[key_nr - 1];
  std::vector<PathStep> path;
  Page leaf;
  if (int st = Descend(key_nr, key, ref, &path, &leaf)) return st;
  int pos = leaf.LowerBound(key, ref, false);
  if (pos < leaf.count() && leaf.Compare(pos, key, ref) == 0) return kDuplicateKey;
  if (!k.descriptor.duplicates) {
    // Another entry of the key text sits right beside the new one: in this leaf,
    // or, at an end of the leaf with a neighbour there, where the walk from the
    // key's first entry finds it (across emptied leaves too).
    if ((pos > 0 && leaf.key(pos - 1) == key) || (pos < leaf.count() && leaf.key(pos) == key))
      return kDuplicateKey;
    if ((pos == 0 && leaf.link2() != 0) || (pos == leaf.count() && leaf.link1() != 0)) {
      Entry e;
      int st = First(key_nr, key, 0, false, &e);
      if (st == kOk && e.key == key) return kDuplicateKey;
      if (st != kOk && st != kNoMoreEntries) return st;
    }
  }
  leaf.InsertAt(pos, key, ref, 0);
  uint32_t leaf_nr = path.back().page;
  if (leaf.count() > leaf.capacity()) {
    uint32_t right_nr = 0;
    if (int st = AllocatePage(&right_nr)) return st;
    Page right;
    right.Reset(kLeafPage, key_nr, k.descriptor.max_length);
    leaf.MoveTail(leaf.count() / 2, &right);
    uint32_t old_next = leaf.link1();
    right.set_link1(old_next);
    right.set_link2(leaf_nr);
    leaf.set_link1(right_nr);
    if (old_next != 0) {
      Page next;
      if (int st = ReadPage(old_next, key_nr, k.height - 1, &next)) return st;
      next.set_link2(right_nr);
      if (int st = WritePage(old_next, next)) return st;
    }
    if (int st = WritePage(right_nr, right)) return st;
    if (int st = WritePage(leaf_nr, leaf)) return st;
    std::string sep(right.key(0));
    if (int st =
            InsertIntoParent(key_nr, path, path.size() - 1, sep, right.ref(0), right_nr))
      return st;
  } else if (int st = WritePage(leaf_nr, leaf)) {
    return st;
  }
  header_.keys[key_nr - 1].entries++;
  return WriteHeader();
}

// Adds the separator of a split page at `level` (the split page's depth) to its
// parent, splitting upwards as needed.
int IndexFile::InsertIntoParent(int key_nr, std::vector<PathStep>& path, size_t level,
                                std::string_view key, uint32_t ref, uint32_t right_page) {
  IxKey& k = header_.keys[key_nr - 1];
  std::string sep(key);
  uint32_t sep_ref = ref, sep_child = right_page;
  while (true) {
    if (level == 0) {  // the root split: a new root above it
      if (k.height >= kMaxHeight) return kCorruptIndex;
      uint32_t root_nr = 0;
      if (int st = AllocatePage(&root_nr)) return st;
      Page root;
      root.Reset(kInternalPage, key_nr, k.descriptor.max_length);
      root.set_link1(k.root);
      root.InsertAt(0, sep, sep_ref, sep_child);
      if (int st = WritePage(root_nr, root)) return st;
      k.root = root_nr;
      k.height++;
      return kOk;
    }
    --level;
    Page parent;
    uint32_t parent_nr = path[level].page;
    if (int st = ReadPage(parent_nr, key_nr, static_cast<int>(level), &parent)) return st;
    parent.InsertAt(path[level].child + 1, sep, sep_ref, sep_child);
    if (parent.count() <= parent.capacity()) return WritePage(parent_nr, parent);
    // Split: the middle separator moves up, its child leads the right page.
    uint32_t right_nr = 0;
    if (int st = AllocatePage(&right_nr)) return st;
    Page right;
    right.Reset(kInternalPage, key_nr, k.descriptor.max_length);
    int mid = parent.count() / 2;
    std::string up(parent.key(mid));
    uint32_t up_ref = parent.ref(mid), up_child = parent.child(mid);
    parent.MoveTail(mid + 1, &right);
    parent.RemoveAt(mid);
    right.set_link1(up_child);
    if (int st = WritePage(right_nr, right)) return st;
    if (int st = WritePage(parent_nr, parent)) return st;
    sep = up;
    sep_ref = up_ref;
    sep_child = right_nr;
  }
}

int IndexFile::Remove(int key_nr, std::string_view key, uint32_t ref) {
  std::vector<PathStep> path;
  Page leaf;
  if (int st = Descend(key_nr, key, ref, &path, &leaf)) return st;
  int pos = leaf.LowerBound(key, ref, false);
  if (pos >= leaf.count() || leaf.Compare(pos, key, ref) != 0) return kKeyNotFound;
  leaf.RemoveAt(pos);
  if (int st = WritePage(path.back().page, leaf)) return st;
  IxKey& k = header_.keys[key_nr - 1];
  if (k.entries > 0) k.entries--;
  return WriteHeader();
}

int IndexFile::First(int key_nr, std::string_view key, uint32_t ref, bool strict,
                     Entry* out) {
  std::vector<PathStep> path;
  Page leaf;
  if (int st = Descend(key_nr, key, ref, &path, &leaf)) return st;
  int pos = leaf.LowerBound(key, ref, strict);
  int leaf_level = header_.keys[key_nr - 1].height - 1;
  // Later leaves, skipping empty ones; at most every page once.
  uint32_t leaf_nr = path.back().page;
  for (uint32_t steps = 0; pos >= leaf.count(); ++steps) {
    uint32_t next = leaf.link1();
    if (next == 0) return kNoMoreEntries;
    if (steps >= header_.page_count) return kCorruptIndex;
    if (int st = ReadPage(next, key_nr, leaf_level, &leaf)) return st;
    // The chain runs both ways: a link that does not come back is damage.
    if (leaf.link2() != leaf_nr) return kCorruptIndex;
    leaf_nr = next;
    pos = 0;
  }
  // What a later leaf gives must lie beyond the target, or the tree is out of order.
  int c = leaf.Compare(pos, key, ref);
  if (c < 0 || (strict && c == 0)) return kCorruptIndex;
  out->key.assign(leaf.key(pos));
  out->ref = leaf.ref(pos);
  return kOk;
}

int IndexFile::Last(int key_nr, std::string_view key, uint32_t ref, bool strict,
                    bool unbounded, Entry* out) {
  const IxKey& k = header_.keys[key_nr - 1];
  Page leaf;
  int pos = 0;
  uint32_t leaf_nr = k.root;
  if (unbounded) {
    for (int level = 0;; ++level) {
      if (level >= k.height) return kCorruptIndex;
      if (int st = ReadPage(leaf_nr, key_nr, level, &leaf)) return st;
      if (leaf.kind() == kLeafPage) break;
      leaf_nr = leaf.count() == 0 ? leaf.link1() : leaf.child(leaf.count() - 1);
    }
    pos = leaf.count() - 1;
  } else {
    std::vector<PathStep> path;
    if (int st = Descend(key_nr, key, ref, &path, &leaf)) return st;
    leaf_nr = path.back().page;
    pos = leaf.LowerBound(key, ref, !strict) - 1;
  }
  for (uint32_t steps = 0; pos < 0; ++steps) {
    uint32_t prev = leaf.link2();
    if (prev == 0) return kNoMoreEntries;
    if (steps >= header_.page_count) return kCorruptIndex;
    if (int st = ReadPage(prev, key_nr, k.height - 1, &leaf)) return st;
    if (leaf.link1() != leaf_nr) return kCorruptIndex;
    leaf_nr = prev;
    pos = leaf.count() - 1;
  }
  if (!unbounded) {
    int c = leaf.Compare(pos, key, ref);
    if (c > 0 || (strict && c == 0)) return kCorruptIndex;
  }
  out->key.assign(leaf.key(pos));
  out->ref = leaf.ref(pos);
  return kOk;
}

int IndexFile::Clear(int key_nr) {
  IxKey& k = header_.keys[key_nr - 1];
  // Collect the tree level by level first: a damaged tree is reported before any
  // page is freed.
  std::vector<uint32_t> level_pages{k.root}, all;
  for (int level = 0; level < k.height && !level_pages.empty(); ++level) {
    std::vector<uint32_t> below;
    for (uint32_t nr : level_pages) {
      if (all.size() >= header_.page_count) return kCorruptIndex;
      Page page;
      if (int st = ReadPage(nr, key_nr, level, &page)) return st;
      all.push_back(nr);
      if (page.kind() == kInternalPage) {
        below.push_back(page.link1());
        for (int i = 0; i < page.count(); ++i) below.push_back(page.child(i));
      }
    }
    level_pages.swap(below);
  }
  std::sort(all.begin(), all.end());
  if (std::adjacent_find(all.begin(), all.end()) != all.end()) return kCorruptIndex;
  // The root page stays and becomes an empty leaf.
  for (uint32_t nr : all)
    if (nr != k.root)
      if (int st = FreePage(nr)) return st;
  Page root;
  root.Reset(kLeafPage, key_nr, k.descriptor.max_length);
  if (int st = WritePage(k.root, root)) return st;
  k.height = 1;
  k.entries = 0;
  return WriteHeader();
}

}  // namespace zk::isam
