// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "isam/data_file.h"

#include <cstring>

#include "core/bytes.h"
#include "isam/status.h"

namespace zk::isam {
namespace {

constexpr uint8_t kDatMagic[4] = {'Z', 'K', 'D', 'B'};

}  // namespace

void EncodeDatHeader(const DatHeader& h, uint8_t* out) {
  std::memset(out, 0, kDatHeaderSize);
  std::memcpy(out + kDatMagicOffset, kDatMagic, 4);
  EncodeFixed16(out + kDatVersionOffset, kDatVersion);
  EncodeFixed32(out + kDatRecordLengthOffset, h.record_length);
  EncodeFixed32(out + kDatSlotCountOffset, h.slot_count);
  EncodeFixed32(out + kDatFreeHeadOffset, h.free_head);
  EncodeFixed32(out + kDatUsedOffset, h.used);
  EncodeFixed32(out + kDatFreeCountOffset, h.free_count);
  EncodeFixed32(out + kDatChangeCountOffset, h.change_count);
}

int DecodeDatHeader(const uint8_t* in, DatHeader* h) {
  if (std::memcmp(in + kDatMagicOffset, kDatMagic, 4) != 0 ||
      DecodeFixed16(in + kDatVersionOffset) != kDatVersion)
    return kCorruptData;
  h->record_length = DecodeFixed32(in + kDatRecordLengthOffset);
  h->slot_count = DecodeFixed32(in + kDatSlotCountOffset);
  h->free_head = DecodeFixed32(in + kDatFreeHeadOffset);
  h->used = DecodeFixed32(in + kDatUsedOffset);
  h->free_count = DecodeFixed32(in + kDatFreeCountOffset);
  h->change_count = DecodeFixed32(in + kDatChangeCountOffset);
  if (h->record_length < kMinRecordLength || h->record_length > kMaxRecordLength ||
      h->slot_count < 1 || h->slot_count > kMaxSlots || h->free_head >= h->slot_count ||
      (h->free_head == 0) != (h->free_count == 0) ||
      uint64_t{h->used} + h->free_count > h->slot_count - 1)
    return kCorruptData;
  return kOk;
}

uint32_t SectionsFor(uint32_t length, uint32_t slot_length) {
  uint32_t body = length > 4 ? length - 4 : 0;  // record bytes 4.. are stored
  uint32_t head = slot_length - kHeadDataOffset;
  if (body <= head) return 1;
  uint32_t more = slot_length - kContinuationDataOffset;
  return 1 + (body - head + more - 1) / more;
}

uint8_t* HeldAppends::Find(uint32_t slot, uint32_t record_length) {
  if (base_ == 0 || slot < base_) return nullptr;
  const uint64_t at = uint64_t{slot - base_} * record_length;
  return at < slots_.size() ? slots_.data() + at : nullptr;
}

bool HeldAppends::Append(uint32_t slot, const uint8_t* bytes, uint32_t record_length) {
  if (!deferring_ || base_ == 0 || slot < base_) return false;
  const uint64_t at = uint64_t{slot - base_} * record_length;
  if (at > slots_.size()) return false;  // not the next slot
  if (at == slots_.size()) slots_.resize(slots_.size() + record_length);
  std::memcpy(slots_.data() + at, bytes, record_length);
  return true;
}

void HeldAppends::KeepHeader(const uint8_t* bytes) {
  header_.assign(bytes, bytes + kDatHeaderSize);
  count_kept_ = false;
}

void HeldAppends::KeepChangeCount(uint32_t count) {
  if (!header_.empty()) {
    EncodeFixed32(header_.data() + kDatChangeCountOffset, count);
    return;
  }
  count_kept_ = true;
  count_ = count;
}

int HeldAppends::Flush(uint32_t record_length) {
  int st = kOk;
  if (!slots_.empty() &&
      file_.WriteAt(uint64_t{base_} * record_length, slots_.data(), slots_.size()) != 0)
    st = kDataIoError;
  if (st == kOk && !header_.empty() && file_.WriteAt(0, header_.data(), header_.size()) != 0)
    st = kDataIoError;
  if (st == kOk && count_kept_) {
    uint8_t buf[4];
    EncodeFixed32(buf, count_);
    if (file_.WriteAt(kDatChangeCountOffset, buf, sizeof buf) != 0) st = kDataIoError;
  }
  // Appends go on from the slots now written; after a failure nothing is known.
  const uint32_t next = base_ + static_cast<uint32_t>(slots_.size() / record_length);
  Drop();
  base_ = st == kOk ? next : 0;
  return st;
}

void HeldAppends::Drop() {
  slots_.clear();
  header_.clear();
  count_kept_ = false;
}

int ReadDatHeader(const File& file, DatHeader* h) {
  uint8_t buf[kDatHeaderSize];
  size_t got = 0;
  if (file.ReadAt(0, buf, sizeof buf, &got) != 0) return kDataIoError;
  if (got != sizeof buf) return kCorruptData;
  return DecodeDatHeader(buf, h);
}

int DataFile::ReadHeader() {
  if (int st = ReadDatHeader(file_, &header_)) return st;
  if (header_.record_length != record_length_) return kCorruptData;
  int err = 0;
  int64_t size = file_.Size(&err);
  if (size < 0) return kDataIoError;
  // A file longer than the header says holds a slot appended by a change that did
  // not finish; it is reused. A shorter one has lost records.
  if (static_cast<uint64_t>(size) < uint64_t{header_.slot_count} * record_length_)
    return kCorruptData;
  if (held_) held_->SetBase(header_.slot_count);
  return kOk;
}

int DataFile::WriteThrough(uint64_t offset, const void* buf, size_t n) {
  if (held_)
    if (int st = held_->Flush(record_length_)) return st;
  return file_.WriteAt(offset, buf, n) == 0 ? kOk : kDataIoError;
}

int DataFile::WriteHeader() {
  uint8_t buf[kDatHeaderSize];
  EncodeDatHeader(header_, buf);
  if (Deferring()) {
    held_->KeepHeader(buf);
  } else if (int st = WriteThrough(0, buf, sizeof buf)) {
    return st;
  }
  change_count_written_ = true;
  return kOk;
}

int DataFile::WriteChangeCount() {
  if (Deferring()) {
    held_->KeepChangeCount(header_.change_count);
  } else {
    uint8_t buf[4];
    EncodeFixed32(buf, header_.change_count);
    if (int st = WriteThrough(kDatChangeCountOffset, buf, sizeof buf)) return st;
  }
  change_count_written_ = true;
  return kOk;
}

int DataFile::ReadSlot(uint32_t slot, uint8_t* buf) {
  if (slot == 0 || slot >= header_.slot_count) return kBadReference;
  if (const uint8_t* kept = held_ ? held_->Find(slot, record_length_) : nullptr) {
    std::memcpy(buf, kept, record_length_);
    return kOk;
  }
  size_t got = 0;
  if (file_.ReadAt(uint64_t{slot} * record_length_, buf, record_length_, &got) != 0)
    return kDataIoError;
  return got == record_length_ ? kOk : kCorruptData;
}

int DataFile::WriteSlot(uint32_t slot, const uint8_t* buf) {
  if (slot == 0 || slot >= header_.slot_count) return kBadReference;
  if (held_ && held_->Append(slot, buf, record_length_)) return kOk;
  return WriteThrough(uint64_t{slot} * record_length_, buf, record_length_);
}

int DataFile::ReadTag(uint32_t slot, uint32_t* tag) {
  if (slot == 0 || slot >= header_.slot_count) return kBadReference;
  if (const uint8_t* kept = held_ ? held_->Find(slot, record_length_) : nullptr) {
    *tag = DecodeFixed32(kept);
    return kOk;
  }
  uint8_t buf[4];
  size_t got = 0;
  if (file_.ReadAt(uint64_t{slot} * record_length_, buf, 4, &got) != 0)
    return kDataIoError;
  if (got != 4) return kCorruptData;
  *tag = DecodeFixed32(buf);
  return kOk;
}

int DataFile::Allocate(uint32_t count, std::vector<uint32_t>* slots) {
  slots->clear();
  bool popped = false;
  while (slots->size() < count && header_.free_head != 0) {
    uint32_t slot = header_.free_head, tag = 0;
    if (int st = ReadTag(slot, &tag)) return st == kBadReference ? kCorruptData : st;
    uint32_t next = tag & kSlotNumberMask;
    if ((tag & kSlotKindMask) != kSlotFree || next >= header_.slot_count ||
        header_.free_count == 0)
      return kCorruptData;
    header_.free_head = next;
    header_.free_count--;
    if ((next == 0) != (header_.free_count == 0)) return kCorruptData;
    slots->push_back(slot);
    popped = true;
  }
  // Written before the appended slots are counted: the file may not yet hold them.
  if (popped)
    if (int st = WriteHeader()) return st;
  while (slots->size() < count) {
    if (header_.slot_count >= kMaxSlots) return kBadParameter;
    slots->push_back(header_.slot_count++);
  }
  return kOk;
}

int DataFile::Free(uint32_t slot) {
  if (slot == 0 || slot >= header_.slot_count) return kBadReference;
  uint8_t tag[4];
  EncodeFixed32(tag, kSlotFree | header_.free_head);
  if (uint8_t* kept = held_ ? held_->Find(slot, record_length_) : nullptr) {
    std::memcpy(kept, tag, sizeof tag);  // appended in this hold: not on the disk yet
  } else if (int st = WriteThrough(uint64_t{slot} * record_length_, tag, sizeof tag)) {
    return st;
  }
  header_.free_head = slot;
  header_.free_count++;
  return kOk;
}

int DataFile::Chain(uint32_t head, std::vector<uint32_t>* slots, uint32_t* length) {
  slots->clear();
  scratch_.resize(record_length_);
  if (int st = ReadSlot(head, scratch_.data())) return st;
  uint32_t tag = DecodeFixed32(scratch_.data());
  if ((tag & kSlotKindMask) != kSlotHead) return kBadReference;
  uint32_t len = DecodeFixed32(scratch_.data() + kHeadLengthOffset);
  if (len < 4 || len > kMaxVariableLength) return kCorruptData;
  uint32_t sections = SectionsFor(len, record_length_);
  slots->push_back(head);
  uint32_t next = tag & kSlotNumberMask;
  // The walk is bounded by the section count the length implies.
  while (slots->size() < sections) {
    if (next == 0 || next >= header_.slot_count) return kCorruptData;
    if (int st = ReadTag(next, &tag)) return st;
    if ((tag & kSlotKindMask) != kSlotContinuation) return kCorruptData;
    slots->push_back(next);
    next = tag & kSlotNumberMask;
  }
  if (next != 0) return kCorruptData;
  *length = len;
  return kOk;
}

}  // namespace zk::isam
