// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

// NAME.IX of the ISAM kit: one paged B+tree per key.
//
// Page 0 is the header: the key descriptors, and per key its root page, height and
// entry count; the free-page chain. Pages 1.. are leaf, internal or free pages of
// kPageSize bytes. Entries are ordered by (key bytes, reference): key bytes compare
// byte-wise, a prefix first; entries with the same key text (allowed where the key
// has duplicates) by reference. Each entry occupies a fixed width in its page (the
// key's maximum length), which keeps a page a sorted array.
//
// Internal pages hold a leftmost child and (separator, child) pairs: the child after
// a separator holds the entries >= it. Leaves are chained both ways. Pages are not
// merged when they empty; a rebuild compacts.
//
// Every page read is validated (kind, key number, count, key lengths, order, and
// that internal pages sit above the leaves at the height the header gives), and every
// walk is bounded by the page count, so damage gives kCorruptIndex, never a loop.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "isam/status.h"
#include "platform/file.h"

namespace zk::isam {

inline constexpr uint32_t kPageSize = 4096;

// Header page.
inline constexpr size_t kIxMagicOffset = 0;  // "ZKIX"
inline constexpr size_t kIxVersionOffset = 4;
inline constexpr size_t kIxKeyCountOffset = 6;
inline constexpr size_t kIxPageSizeOffset = 8;
inline constexpr size_t kIxPageCountOffset = 12;  // pages including the header
inline constexpr size_t kIxFreeHeadOffset = 16;
inline constexpr size_t kIxFreeCountOffset = 20;
inline constexpr size_t kIxKeysOffset = 32;  // key descriptors, kIxKeySize each
inline constexpr size_t kIxKeySize = 16;
inline constexpr size_t kIxKeyMaxLengthOffset = 0;  // within a key descriptor
inline constexpr size_t kIxKeyFlagsOffset = 1;      // bit 0: duplicates allowed
inline constexpr size_t kIxKeyHeightOffset = 2;     // 16-bit, 1 = the root is a leaf
inline constexpr size_t kIxKeyRootOffset = 4;
inline constexpr size_t kIxKeyEntriesOffset = 8;
inline constexpr uint16_t kIxVersion = 1;
inline constexpr int kMaxHeight = 32;

// Tree pages.
inline constexpr size_t kPageKindOffset = 0;    // kLeafPage, kInternalPage, kFreePage
inline constexpr size_t kPageKeyNrOffset = 2;   // 16-bit
inline constexpr size_t kPageCountOffset = 4;   // 16-bit entries in the page
inline constexpr size_t kPageLink1Offset = 8;   // leaf: next leaf; internal: leftmost
                                                // child; free: next free page
inline constexpr size_t kPageLink2Offset = 12;  // leaf: previous leaf
inline constexpr size_t kPageEntriesOffset = 16;
inline constexpr uint8_t kLeafPage = 1;
inline constexpr uint8_t kInternalPage = 2;
inline constexpr uint8_t kFreePage = 3;
// An entry: key length (1 byte), the key padded to the maximum length, reference
// (32-bit); internal entries add the child page (32-bit).

struct IxKey {
  KeyDescriptor descriptor;
  uint16_t height = 1;
  uint32_t root = 0;
  uint32_t entries = 0;
};

struct IxHeader {
  uint32_t page_count = 1;
  uint32_t free_head = 0;
  uint32_t free_count = 0;
  std::vector<IxKey> keys;
};

void EncodeIxHeader(const IxHeader& h, uint8_t* out /* kPageSize */);
int DecodeIxHeader(const uint8_t* in, IxHeader* h);  // kOk or kCorruptIndex

// A position in the entry order.
struct Entry {
  std::string key;
  uint32_t ref = 0;
};
int CompareEntry(std::string_view a_key, uint32_t a_ref, std::string_view b_key,
                 uint32_t b_ref);

// The pages of NAME.IX as read or written during one whole-pair lock hold: nobody
// else can read or write the file meanwhile, so a page read twice in a hold need be
// read from the disk once. A page read from the disk is validated in full on its
// first use in the hold; after that, and for a page this handle wrote, only its kind,
// key and level are checked again (nothing else can have changed it).
//
// In a deferring hold (an exclusive hold, outside save mode) the pages changed and
// the header are kept here and written by Flush, each changed page once, in page
// order, the header last: the holder flushes before the hold ends, before a record
// is freed, and after a failed call. Otherwise every write goes to the disk first and
// then here. Unchanged pages beyond kMaxPages are dropped and read again.
class HeldPages {
 public:
  static constexpr size_t kMaxPages = 2048;  // 8 MiB

  explicit HeldPages(File& file) : file_(file) {}
  void Start(bool deferring) {
    pages_.clear();
    header_.clear();
    deferring_ = deferring;
  }
  bool deferring() const { return deferring_; }

  struct Held {
    std::vector<uint8_t> bytes;
    bool changed = false;
    bool checked = false;  // validated in full, or written by this handle
  };

  Held* Find(uint32_t page_nr) {
    auto it = pages_.find(page_nr);
    return it == pages_.end() ? nullptr : &it->second;
  }
  // A page as read from the disk, not validated yet.
  Held& PutRead(uint32_t page_nr, const uint8_t* bytes) {
    return Put(page_nr, bytes, false, false);
  }
  // A page this handle writes: `changed` when it is yet to be written (deferring).
  void PutWritten(uint32_t page_nr, const uint8_t* bytes, bool changed) {
    Put(page_nr, bytes, changed, true);
  }
  void PutHeader(const uint8_t* bytes, size_t length) { header_.assign(bytes, bytes + length); }
  // Writes the changed pages and the header; kOk or kIndexIoError. What could not
  // be written is dropped: the next call reads the disk afresh.
  int Flush();
  void Clear() {
    pages_.clear();
    header_.clear();
  }

 private:
  Held& Put(uint32_t page_nr, const uint8_t* bytes, bool changed, bool checked);

  File& file_;
  bool deferring_ = false;
  std::map<uint32_t, Held> pages_;
  std::vector<uint8_t> header_;  // the header's used part, when changed
};

// The trees of one open NAME.IX with the header as read at the start of a kit call.
class IndexFile {
 public:
  explicit IndexFile(File& file, HeldPages* held = nullptr) : file_(file), held_(held) {}

  int ReadHeader();  // validates against the file size
  int WriteHeader();
  IxHeader& header() { return header_; }
  // A fresh file: the header and an empty root leaf per key.
  int Initialise(const std::vector<KeyDescriptor>& keys);

  // key_nr counts from 1; keys are already cut to the maximum length.
  int Insert(int key_nr, std::string_view key, uint32_t ref);
  int Remove(int key_nr, std::string_view key, uint32_t ref);
  // The first entry >= (key, ref) (or > with `strict`); kNoMoreEntries when none.
  int First(int key_nr, std::string_view key, uint32_t ref, bool strict, Entry* out);
  // The last entry <= (key, ref) (or < with `strict`); `unbounded` asks for the
  // last entry of all.
  int Last(int key_nr, std::string_view key, uint32_t ref, bool strict, bool unbounded,
           Entry* out);
  // Frees every page of the tree and gives it a new empty root.
  int Clear(int key_nr);

 private:
  class Page;
  struct PathStep {
    uint32_t page;
    int child;  // index taken in that page: -1 leftmost, else the entry
  };

  int ReadPage(uint32_t page_nr, int key_nr, int level, Page* page);
  int WritePage(uint32_t page_nr, const Page& page);
  int PutPage(uint32_t page_nr, const uint8_t* bytes);  // kPageSize bytes
  int AllocatePage(uint32_t* page_nr);
  int FreePage(uint32_t page_nr);
  // Descends to the leaf where (key, ref) belongs, recording the path.
  int Descend(int key_nr, std::string_view key, uint32_t ref, std::vector<PathStep>* path,
              Page* leaf);
  int InsertIntoParent(int key_nr, std::vector<PathStep>& path, size_t level,
                       std::string_view key, uint32_t ref, uint32_t right_page);

  File& file_;
  HeldPages* held_;  // null outside a whole-pair lock hold
  IxHeader header_;
};

}  // namespace zk::isam
