// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

// NAME.DAT of the ISAM kit: the header record and the slots.
//
// Slot 0 is the header (one record long, so that a file of N records holds N - 1
// data slots); slots 1.. hold records. The first 4 bytes of every slot are the
// kit's tag word: its top 3 bits give the slot's kind, the low 29 bits a slot number:
//   000  a fixed-length record (the whole word is 0, as the record's owner stores it)
//   100  a free slot; low bits = the next free slot, 0 = end of the free chain
//   010  the head of a variable-length record; low bits = its next section, 0 = none;
//        bytes 4..7 hold the record's length, bytes 8.. its bytes 4.. onwards
//   001  a continuation section; low bits = the next section; bytes 4.. carry data
// Record bytes 0..3 are never stored (they are the kit's, zero in a live record).
//
// Header changes are ordered so that a crash leaks slots rather than handing one out
// twice: a slot taken from the free chain leaves the chain on disk before it is
// overwritten; a slot appended at the end is written before the header counts it.
//
// The header's change counter moves on with every change to the pair (once per
// whole-pair hold), so that a reader can tell with one header read that nothing
// changed since it last looked. Writing the counter word alone is harmless at any
// point of a change; it never reorders the header writes above. It wraps around:
// readers compare it for equality only. Files written before it existed hold 0
// there and stay valid.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/file.h"

namespace zk::isam {

// Header record offsets.
inline constexpr size_t kDatMagicOffset = 0;    // "ZKDB"
inline constexpr size_t kDatVersionOffset = 4;  // 16-bit, kDatVersion
inline constexpr size_t kDatRecordLengthOffset = 8;
inline constexpr size_t kDatSlotCountOffset = 12;  // slots including the header
inline constexpr size_t kDatFreeHeadOffset = 16;
inline constexpr size_t kDatUsedOffset = 20;       // live records
inline constexpr size_t kDatFreeCountOffset = 24;  // slots in the free chain
inline constexpr size_t kDatChangeCountOffset = 28;  // moves on with every change
inline constexpr size_t kDatHeaderSize = 32;         // the rest of slot 0 is zero
inline constexpr uint16_t kDatVersion = 1;

// Slot tag word.
inline constexpr uint32_t kSlotKindMask = 0xE0000000u;
inline constexpr uint32_t kSlotNumberMask = 0x1FFFFFFFu;
inline constexpr uint32_t kSlotFixed = 0x00000000u;
inline constexpr uint32_t kSlotFree = 0x80000000u;
inline constexpr uint32_t kSlotHead = 0x40000000u;
inline constexpr uint32_t kSlotContinuation = 0x20000000u;
inline constexpr size_t kHeadLengthOffset = 4;
inline constexpr size_t kHeadDataOffset = 8;
inline constexpr size_t kContinuationDataOffset = 4;
inline constexpr uint32_t kMaxSlots = kSlotNumberMask;

struct DatHeader {
  uint32_t record_length = 0;
  uint32_t slot_count = 1;
  uint32_t free_head = 0;
  uint32_t used = 0;
  uint32_t free_count = 0;
  uint32_t change_count = 0;
};

void EncodeDatHeader(const DatHeader& h, uint8_t* out /* kDatHeaderSize */);
// kOk, or kCorruptData when the magic, version or counts do not hold together.
int DecodeDatHeader(const uint8_t* in, DatHeader* h);
// The header of an open NAME.DAT, read and decoded: kDataIoError when it cannot be
// read, kCorruptData when the file is too short or the header does not hold
// together. Not checked against a record length or the file's size.
int ReadDatHeader(const File& file, DatHeader* h);

// Sections a variable-length record of `length` bytes needs in slots of
// `slot_length` bytes.
uint32_t SectionsFor(uint32_t length, uint32_t slot_length);

// The slots appended to NAME.DAT during one exclusive whole-pair lock hold outside
// save mode, and the header as the hold last wrote it: nobody else can read the
// file meanwhile, so they are kept here and Flush writes them in two writes, the
// run of appended slots and then the header. As when each write went to the disk
// at once, a slot is there before the header counts it. Every other write to the
// file (a slot that was there before the hold, a freed slot) first flushes what is
// kept, so the writes keep their order against one another. The holder flushes
// before the data file is synced, when the hold ends and after a failed call.
class HeldAppends {
 public:
  explicit HeldAppends(File& file) : file_(file) {}
  void Start(bool deferring) {
    Drop();
    deferring_ = deferring;
    base_ = 0;
  }
  bool deferring() const { return deferring_; }
  // The slot count of the header read from the disk: appends start there.
  void SetBase(uint32_t slot_count) {
    if (slots_.empty()) base_ = slot_count;
  }
  // The kept bytes of `slot`, or null when it is not kept.
  uint8_t* Find(uint32_t slot, uint32_t record_length);
  // Keeps `slot` when it is the next one appended; false when it is not (the
  // caller flushes and writes it itself).
  bool Append(uint32_t slot, const uint8_t* bytes, uint32_t record_length);
  void KeepHeader(const uint8_t* bytes /* kDatHeaderSize */);
  void KeepChangeCount(uint32_t count);
  // Writes what is kept; kOk or kDataIoError. What could not be written is dropped.
  int Flush(uint32_t record_length);

 private:
  void Drop();

  File& file_;
  bool deferring_ = false;
  uint32_t base_ = 0;           // the first slot that is not on the disk, 0: unknown
  std::vector<uint8_t> slots_;  // from slot base_ on
  std::vector<uint8_t> header_;  // kDatHeaderSize bytes, when written
  bool count_kept_ = false;     // the change counter alone, when no header is kept
  uint32_t count_ = 0;
};

// The slots of one open NAME.DAT with its header as read at the start of a kit
// call. Offsets are validated against the header; reads beyond the end of the file
// are damage (kCorruptData).
class DataFile {
 public:
  // `held`: the hold's appends (see HeldAppends), null outside a hold.
  DataFile(File& file, uint32_t record_length, HeldAppends* held = nullptr)
      : file_(file), record_length_(record_length), held_(held) {}

  int ReadHeader();  // validates against the record length and the file size
  int WriteHeader();
  // Writes the header's change counter word alone.
  int WriteChangeCount();
  DatHeader& header() { return header_; }
  // Whether WriteHeader or WriteChangeCount has put the header's counter on disk.
  bool change_count_written() const { return change_count_written_; }

  int ReadSlot(uint32_t slot, uint8_t* buf);
  int WriteSlot(uint32_t slot, const uint8_t* buf);
  int ReadTag(uint32_t slot, uint32_t* tag);

  // Takes `count` slots, from the free chain first, then at the end of the file.
  // The header is written when slots left the free chain; appended slots are
  // counted in the header (written later by the caller, after the slots).
  int Allocate(uint32_t count, std::vector<uint32_t>* slots);
  // Puts a slot at the head of the free chain (the header is the caller's to write).
  int Free(uint32_t slot);

  // The slots of a variable-length record, head first, validated.
  int Chain(uint32_t head, std::vector<uint32_t>* slots, uint32_t* length);

 private:
  bool Deferring() const { return held_ && held_->deferring(); }
  // Writes bytes at `offset` of the file, after what the hold keeps.
  int WriteThrough(uint64_t offset, const void* buf, size_t n);

  File& file_;
  uint32_t record_length_;
  HeldAppends* held_;
  DatHeader header_;
  bool change_count_written_ = false;
  std::vector<uint8_t> scratch_;
};

}  // namespace zk::isam
