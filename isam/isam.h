// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

// The ISAM kit: our keyed record store, a data file and an index file per database.
//
// A file pair is NAME.DAT (the records) and NAME.IX (one paged B+tree per key).
// Record 0 of NAME.DAT is the kit's header, one record long; records are fixed
// slots of the record length; a deleted slot is chained through its first 4 bytes.
// Variable-length records span chained slots. The layout is in docs/isam_format.md
// and, with its offsets, beside the codecs in isam/data_file.h and isam/index_file.h.
//
// Rules:
// - The .DAT is the truth. A rebuild makes the .IX afresh from it.
// - Nothing is cached across kit calls except what never changes after creation
//   (record length, key descriptors): every call re-reads the headers and pages it
//   needs, so the changes of other processes are seen. Under a whole-pair lock the
//   headers and the index pages read or written are kept until the lock is released
//   (or a call fails): nobody else can change them meanwhile. An exclusive hold
//   outside save mode writes the index pages it changed once, when it ends (and
//   before a record is freed), in page-sized writes, and the records it appends
//   in one write, before the data file is synced or written elsewhere.
// - Every change moves the data file's change counter on before the lock that
//   covers it is released (once per whole-pair hold, else once per call), so that
//   ChangeCount tells a caller with one header read whether anything changed (or
//   with none, while the kernel reports no write to the data file since the last).
// - Every call that is not made under the whole-pair lock takes the pair lock for
//   its own duration (shared for reads, exclusive for changes). A lock held by
//   another process (or another open handle) makes the call fail at once with a
//   "conflict" status; the kit never waits. Callers retry (db/keyeddb.h).
// - Damaged files give the "other" class, never a crash or a hang: every page and
//   slot is validated and every walk is bounded.
// - A record reaches the disk before the index entries that point at it, and index
//   entries leave the disk before the record they point at is freed.
// - As callers of an ISAM kit expect, every operation also leaves its outcome in
//   the kit's process-wide status (IsamOK / IsamError); the database layer reads it there.
//   The status is per thread; a FileBlock is used by one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "isam/status.h"
#include "platform/change_watch.h"
#include "platform/file.h"

namespace zk::isam {

// ---- Status ---------------------------------------------------------------------

StatusClass ClassOf(int code);

// The kit's status of the last operation on this thread.
bool IsamOK();
int IsamError();
StatusClass IsamErrorClass();
// Sets the status; returns `code`. Layers that report through the kit's status
// (the message base) use it too.
int SetIsamStatus(int code);

// Starts the kit once per run: the BBS's network type, the memory argument and a
// reserved 0. The network type is remembered for information; locking is the same
// in every mode (it costs little and protects against a second program).
int InitIsam(uint8_t net_type, uint32_t memory, int reserved);

// ---- File pairs ------------------------------------------------------------------

// Creates NAME.DAT and NAME.IX afresh (replacing existing files). `record_length`
// is the slot length; variable-length records are stored in slots of this length.
// The data file's change counter starts at `change_count` (a fresh pair at 0; a
// rebuild carries the old pair's counter on).
int CreateFileBlock(const std::string& name, uint32_t record_length,
                    const std::vector<KeyDescriptor>& keys, uint32_t change_count = 0);

// The position of one key's walk: before the first entry (after ClearKey), or at
// an entry given by its key text and reference (also a virtual entry between two
// real ones after a failed FindKey). Entries changed by others in between are
// handled by searching afresh from the remembered entry.
struct KeyPosition {
  bool cleared = true;
  std::string key;
  uint32_t ref = 0;
};

class HeldAppends;
class HeldPages;

class FileBlock {
 public:
  ~FileBlock();
  FileBlock(const FileBlock&) = delete;
  FileBlock& operator=(const FileBlock&) = delete;

  // Opens NAME.DAT and NAME.IX (deny-none sharing; read-only when asked). Save
  // mode flushes both files to the disk after every change.
  static int Open(const std::string& name, bool read_only, bool save_mode, bool net_mode,
                  std::unique_ptr<FileBlock>* out);
  int Close();

  // Whole-pair lock (exclusive; shared on a read-only pair). Not nested: the
  // database layer counts its own depth.
  int LockFileBlock();
  // The whole-pair lock shared, for reads that must see one state of the pair (a
  // lookup and its record); changes are refused (kBadParameter) while it is held.
  int LockFileBlockShared();
  int UnlockFileBlock();
  bool locked() const { return locked_; }

  // Fixed-length records: `rec` is record_length() bytes. Bytes 0..3 belong to the
  // kit: they are stored and returned as zero.
  int AddRecord(const uint8_t* rec, uint32_t* ref);
  int GetRecord(uint32_t ref, uint8_t* rec);
  int PutRecord(uint32_t ref, const uint8_t* rec);
  int DeleteRecord(uint32_t ref);

  // Variable-length records of 4..kMaxVariableLength bytes, spanning chained slots.
  // GetVariableRecord fills at most `capacity` bytes (the rest of a longer record is
  // cut, kBadParameter) and gives the record's length.
  int AddVariableRecord(const uint8_t* rec, uint32_t length, uint32_t* ref);
  int GetVariableRecord(uint32_t ref, uint8_t* rec, uint32_t capacity, uint32_t* length);
  int GetVariableRecordLength(uint32_t ref, uint32_t* length);
  int PutVariableRecord(uint32_t ref, const uint8_t* rec, uint32_t length);
  int DeleteVariableRecord(uint32_t ref);

  // Index entries; key numbers count from 1. Keys longer than the key's maximum
  // are cut; an empty key is a bad parameter.
  int AddKey(int key_nr, uint32_t ref, std::string_view key);
  int DeleteKey(int key_nr, uint32_t ref, std::string_view key);
  // Exact find: the first entry (lowest reference) with this key text. The key's
  // position moves there; on failure it moves between the neighbours, so NextKey
  // gives the first entry above the key.
  int FindKey(int key_nr, std::string_view key, uint32_t* ref);
  // The first entry whose key is >= `key` (not found class when none).
  int SearchKey(int key_nr, std::string_view key, uint32_t* ref, std::string* found);
  int ClearKey(int key_nr);  // NextKey gives the first entry, PrevKey the last
  // Steps along the index; at the end kNoMoreEntries and the position is cleared.
  int NextKey(int key_nr, uint32_t* ref, std::string* key);
  int PrevKey(int key_nr, uint32_t* ref, std::string* key);
  // Removes every entry of one index.
  int ClearIndex(int key_nr);

  // Walks the entries with low <= key <= high (byte-wise; an empty `high` has no
  // upper bound) forwards or backwards, calling `row` until it returns false.
  // Each page is read under the pair lock (or the caller's whole-pair lock); rows are
  // called between, so `row` may read records through this FileBlock.
  int Browse(int key_nr, std::string_view low, std::string_view high, bool forward,
             const std::function<bool(uint32_t ref, const std::string& key)>& row);

  // The data file's change counter: it differs from an earlier reading whenever
  // the pair changed in between (through any handle or program). Under this
  // handle's hold, the hold's value; otherwise one shared pair lock and one read of
  // the header. From the second reading on, the data file is followed by the
  // kernel's change events (platform/change_watch.h): while they report no change
  // to it since the last reading, that reading is the answer, without a read.
  int ChangeCount(uint32_t* count);
  int UsedRecords(uint32_t* count);  // live records (fixed, or variable heads)
  int KeyEntries(int key_nr, uint32_t* count);  // entries of one index
  int FileLength(uint32_t* slots);   // slots of NAME.DAT including the header

  uint32_t record_length() const { return record_length_; }
  int key_count() const { return static_cast<int>(keys_.size()); }
  const KeyDescriptor& key_descriptor(int key_nr) const { return keys_[key_nr - 1]; }
  bool read_only() const { return read_only_; }
  const std::string& name() const { return name_; }

 private:
  FileBlock() = default;
  class Session;  // one kit call: the pair lock and the freshly read headers
  friend class Session;

  int CheckKeyNr(int key_nr) const;
  void StartHeldPages(bool deferring);
  // Writes what the hold kept back, the appended records before the index pages
  // that may point at them, and forgets the pages; the first failure.
  int FlushHeldWrites();
  int Step(int key_nr, bool forward, uint32_t* ref, std::string* key);

  std::string name_;
  File dat_, ix_;
  bool read_only_ = false, save_mode_ = false, net_mode_ = false;
  bool locked_ = false;
  bool shared_hold_ = false;
  bool hold_counted_ = false;  // the change counter moved on in this hold
  // Under a whole-pair lock, the headers are read by the hold's first call and
  // kept for the calls after it: nobody else can change them meanwhile. Dropped
  // on unlock and after any failure, so no hold sees another's stale headers.
  struct HeldHeaders;
  std::unique_ptr<HeldHeaders> held_;
  // The index pages of the hold (isam/index_file.h), kept and dropped like held_.
  std::unique_ptr<HeldPages> held_pages_;
  // The data file's appended slots and header in such a hold (isam/data_file.h).
  std::unique_ptr<HeldAppends> held_appends_;
  bool dat_unsynced_ = false, ix_unsynced_ = false;  // write ordering between the files
  uint32_t record_length_ = 0;
  std::vector<KeyDescriptor> keys_;
  std::vector<KeyPosition> positions_;
  // ChangeCount outside a hold: the last counter read and the data file's watch.
  int count_reads_ = 0;
  bool count_known_ = false;
  uint32_t known_count_ = 0;
  std::unique_ptr<FileWatch> dat_watch_;
};

// ---- Region locks ------------------------------------------------------------------

// Locks (exclusive) or unlocks a byte range of any open file: kLockConflict when
// another holder has it; never waits.
int LockRegion(File& file, uint64_t offset, uint64_t length);
int UnlockRegion(File& file, uint64_t offset, uint64_t length);

// ---- Rebuild -----------------------------------------------------------------------

// Builds key `key_nr` (1..) of a record of `length` bytes; an empty key is left out.
using KeyBuilder =
    std::function<std::string(const uint8_t* rec, uint32_t length, int key_nr)>;
// Called once per live record in pass 0 (copying) and once per live record and key
// in passes 1..number of keys; `done` and `total` count the calls of the pass.
using ProgressHook = std::function<void(int pass, uint32_t done, uint32_t total)>;

// The process-wide progress hook of RebuildFileBlock (empty: none).
void SetRebuildProgressHook(ProgressHook hook);

// Rebuilds NAME.DAT (compacted, live records only) and a fresh NAME.IX from the old
// NAME.DAT. The old data file is kept as NAME.SAV; NAME.MSG lists the records dropped
// because a key without duplicates repeated an earlier record's key. Needs the pair
// closed everywhere (kShareConflict otherwise). `variable` selects variable-length
// records in slots of `record_length`.
int RebuildFileBlock(const std::string& name, bool variable, uint32_t record_length,
                     const std::vector<KeyDescriptor>& keys, const KeyBuilder& build_key);

// Checks the length word of every variable-length record that starts in slots
// first_slot.. of the data file `file` (up to the header's slot count, so a slot
// that an unfinished change appended is not looked at): a length outside
// min_length..max_length is damage, and *bad_slot names the first such slot.
// *end receives the slot after the last one looked at, for the next check to start
// from. kCorruptData on damage, kDataIoError when the file cannot be read.
int CheckRecordLengths(const File& file, uint32_t record_length, uint32_t first_slot,
                       uint32_t min_length, uint32_t max_length, uint32_t* end,
                       uint32_t* bad_slot);

// Reads the records of a data file `dat` as the rebuild does, slot by slot without
// trusting its header, from `file` (held by the caller): `record` gets each live
// record (its whole image, kit bytes 0..3 zero) with its slot, `damaged` each slot
// whose record cannot be read (a broken chain or length). kDataIoError when the
// file cannot be read at all.
int ReadLiveRecords(File& file, bool variable, uint32_t record_length,
                    const std::function<void(uint32_t slot, const std::vector<uint8_t>&)>& record,
                    const std::function<void(uint32_t slot)>& damaged);

}  // namespace zk::isam
