// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

// KeyedDatabase: the database object over the ISAM kit (isam/isam.h).
//
// A database is a file pair NAME.DAT / NAME.IX. The object opens (or creates) the
// pair, runs every kit call in the retry loop of CheckStatus, keeps all indexes
// consistent when records are added, changed or removed, and turns every other kit
// failure into FatalError, which the derived database overrides to end the program
// with a message that names it.
//
// Rules:
// - Each compound operation (Add, Update, Modify, Delete, DeleteByKey, AddNew,
//   DeleteAllKeys) holds the whole-pair lock for its whole duration; locks nest
//   (LockDepth), only the outermost takes and releases the file lock.
// - Single reads (FindKey, NextKey, ReadRecord) outside a compound operation take
//   no lock of this layer; the kit locks for the one call.
// - A lock conflict is retried up to 50 times, 500..999 ms apart, with "Lock retry #"
//   and the count at column 65 of screen row 1; then FatalError "Unable lock database
//   after 50 retries!".
// - Records are byte images of RecordLength() bytes; bytes 0..3 belong to the kit and
//   are zero. Keys are at most 35 characters; an empty key is never stored.
// - Nothing is cached between calls, except the answers of FindRecord while
//   RememberLookups is on (below). One object is used by one thread.
//
// Variable-length databases (the BBS file database) override slots 4..7 with the
// Variable* forms below and RecordLengthOf with the length of a given record;
// RecordLength() is then the longest record (the buffer size).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "isam/isam.h"
#include "platform/file.h"

namespace zk {

inline constexpr size_t kMaxKeyText = 35;

struct DatabaseFileInfo {
  uint32_t record_length = 0;
  std::vector<isam::KeyDescriptor> keys;  // key 1 first
};

class KeyedDatabase {
 public:
  KeyedDatabase() = default;
  virtual ~KeyedDatabase();
  KeyedDatabase(const KeyedDatabase&) = delete;
  KeyedDatabase& operator=(const KeyedDatabase&) = delete;

  // Opens NAME.DAT/NAME.IX (`name` without extension, cut to 192 characters),
  // creating the pair first when the .DAT cannot be opened (then AfterCreate).
  // False when creating failed, or the pair is damaged or cannot be read (the
  // kit's status, isam::IsamError(), says which); the caller then has no database
  // and reports it. Lock conflicts are retried as everywhere else.
  bool Open(const std::string& name, bool save_mode, bool network_mode, int primary_key,
            uint32_t record_length);
  void Close();
  bool IsOpen() const { return FileBlock != nullptr; }

  // ---- Virtual operations, in slot order ----
  virtual void Done();                                               // 0
  virtual void GetFileInfo(DatabaseFileInfo* info) = 0;              // 1
  virtual void AfterCreate();                                        // 2
  virtual std::string BuildKey(int key_nr, const uint8_t* rec) = 0;  // 3
  virtual void ReadRecord(uint32_t ref, uint8_t* rec);               // 4
  virtual uint32_t AddRecord(const uint8_t* rec);                    // 5
  virtual void WriteRecord(uint32_t ref, const uint8_t* rec);        // 6
  virtual void DeleteRecord(uint32_t ref);                           // 7
  virtual bool AddNew(uint8_t* rec);                                 // 8 (base: Add)
  virtual void Update(uint32_t ref, const uint8_t* old_rec, const uint8_t* new_rec);  // 9
  virtual void Delete(uint32_t ref, const uint8_t* rec);               // 10
  [[noreturn]] virtual void FatalError(std::string_view message) = 0;  // 11
  // The length of a given record: RecordLength() for fixed records.
  virtual uint32_t RecordLengthOf(const uint8_t* rec);

  // ---- Kit calls in the retry loop ----
  void Lock();
  // The whole-pair lock shared, for a lookup and the record it finds: one lock and
  // one header check for both, and no change by others in between. Nests like
  // Lock (inside a Lock it only counts); released by Unlock.
  void LockShared();
  void Unlock();
  void AddKey(int key_nr, uint32_t ref, std::string_view key);
  void DeleteKey(int key_nr, uint32_t ref, std::string_view key);
  // Exact search (the key cut to 35); the position of the key moves there.
  bool FindKey(int key_nr, std::string_view key, uint32_t* ref);
  // The first entry >= key (for lists that start at a prefix).
  bool SearchKey(int key_nr, std::string_view key, uint32_t* ref, std::string* found);
  void ClearKey(int key_nr);
  bool NextKey(int key_nr, uint32_t* ref, std::string* key);
  bool PrevKey(int key_nr, uint32_t* ref, std::string* key);
  uint32_t UsedRecords();
  // The lowest number in first..last that no entry of key `key_nr` (NumKey texts)
  // holds; false when all are taken. For use under Lock: where the numbers held
  // run without a gap from `first` (the usual case), the header's entry count and
  // the last entry tell it at once; else one walk of the key finds the gap.
  bool LowestFreeNumber(int key_nr, uint16_t first, uint16_t last, uint16_t* number);
  // The pair's change counter (isam::FileBlock::ChangeCount): a different value
  // than before means the pair changed in between.
  uint32_t ChangeCount();

  // ---- Lookups ----
  // The record whose key `key_nr` is `key` (the first of equal keys): the key
  // search and the record read under one shared hold. `rec` (RecordLength() bytes)
  // may be null; nothing is written to `ref` or `rec` when there is none.
  //
  // With RememberLookups on, an answer given before (a record, or that there is
  // none) is given again from memory while the pair's change counter stands where
  // it stood when the answer was read. The counter is read for every lookup, or
  // once for all the lookups of a LookupRound; any change made through this object
  // forgets every answer. A remembered answer leaves the key's position alone, and
  // inside a compound operation (LockDepth() > 0) nothing is remembered.
  //
  // A record read is checked against the key it was found by: one whose own key
  // is another (its bytes damaged under an index that is whole) is reported with a
  // "! " line naming the file, once, and answered as none (LastFindDamaged).
  bool FindRecord(int key_nr, std::string_view key, uint32_t* ref, uint8_t* rec);
  // True when the last FindRecord found an index entry whose record is damaged:
  // the caller must not take the key as free.
  bool LastFindDamaged() const { return last_find_damaged_; }
  void RememberLookups(bool on);
  // Lookups between Begin and End read the change counter once, at the first of
  // them: for work (one TIC) during which nothing the answers depend on is changed
  // by this program, and where a change by another program may be seen by the next
  // round. Rounds nest.
  void BeginLookupRound();
  void EndLookupRound();
  // A number that stays the same while every answer FindRecord would give stays the
  // same: it moves when the pair's change counter has moved (read as a lookup reads
  // it, once per round) and when this object changes the pair or holds it for a
  // change. For callers that keep what they built from answers.
  uint32_t AnswersEpoch();

  // ---- Compound operations ----
  bool Add(const uint8_t* rec);
  // Replaces the stored record with the old record's primary key by `new_rec`;
  // `old_rec` receives the stored record.
  bool Modify(uint8_t* old_rec, const uint8_t* new_rec);
  // Removes the stored record with the record's primary key; `rec` receives it.
  bool DeleteByKey(uint8_t* rec);
  void DeleteAllKeys(int key_nr);

  // ---- State ----
  int PrimaryKey() const { return primary_key_; }
  uint32_t RecordLength() const { return record_length_; }
  int KeyCount() const;
  int LockDepth() const { return lock_depth_; }
  int Retries() const { return retries_; }
  isam::FileBlock* Kit() { return FileBlock.get(); }

  // Runs after every kit call: true when done, false when the caller must repeat
  // the call after a lock conflict (the wait has been made). Other failures end in
  // FatalError("Unable to " + word + " database!").
  bool CheckStatus(std::string_view word);

 protected:
  // The kit's variable-length forms, for databases that override slots 4..7.
  void ReadVariableRecord(uint32_t ref, uint8_t* rec);
  uint32_t AddVariableRecord(const uint8_t* rec);
  void WriteVariableRecord(uint32_t ref, const uint8_t* rec);
  void DeleteVariableRecord(uint32_t ref);

  // The key as stored: built, then cut to 35 characters.
  std::string StoredKey(int key_nr, const uint8_t* rec);

  std::unique_ptr<isam::FileBlock> FileBlock;

 private:
  struct RememberedAnswer {
    bool found = false;
    bool damaged = false;
    uint32_t ref = 0;
    std::vector<uint8_t> rec;
  };
  // Whether the record read for `key` is the one the index says: its own key,
  // built again, is the key it was found by (both cut to the index's length).
  bool RecordHasKey(int key_nr, std::string_view key, const uint8_t* rec);
  // The "! " line for a record that is not what its index entry says, once a record.
  void ReportDamagedRecord(uint32_t ref);
  bool FindAndRead(int key_nr, std::string_view key, uint32_t* ref, uint8_t* rec,
                   uint32_t* change_count);
  // Forgets the remembered answers when the counter is not theirs.
  void AnswersValidAt(uint32_t change_count);
  void ForgetLookups();

  bool remember_ = false;
  int round_depth_ = 0;
  bool round_checked_ = false;  // the counter has been read in this round
  uint32_t answers_count_ = 0;  // the change counter the answers were read at
  uint32_t epoch_ = 0;          // AnswersEpoch
  std::map<std::string, RememberedAnswer> answers_;  // key number + key text

  int lock_depth_ = 0;
  int retries_ = 0;
  int primary_key_ = 1;
  uint32_t record_length_ = 0;
  uint32_t reserved_ = 0;
  std::string name_;  // NAME, without extension
  bool last_find_damaged_ = false;
  std::set<uint32_t> reported_damage_;
};

// The lookup round of one unit of work on a database (nothing for null).
class LookupRound {
 public:
  explicit LookupRound(KeyedDatabase* db) : db_(db) {
    if (db_) db_->BeginLookupRound();
  }
  ~LookupRound() {
    if (db_) db_->EndLookupRound();
  }
  LookupRound(const LookupRound&) = delete;
  LookupRound& operator=(const LookupRound&) = delete;

 private:
  KeyedDatabase* db_;
};

// Starts the database kit for a program with the BBS's network type (one call per
// run, before any database is opened); false when the kit refuses.
bool StartDatabaseKit(uint8_t net_type);

// Order-preserving keys of numbers, without zero bytes: 3 characters for a 16-bit
// value, 5 for a 32-bit signed one (negative values first).
std::string NumKey(uint16_t value);
// The value of a NumKey text; false for any other text.
bool DecodeNumKey(std::string_view key, uint16_t* value);
std::string LongKey(int32_t value);

// The region lock of a file's first byte with retries (random 0..199 ms apart,
// "Lock retry #" shown); false after more than 50 failures.
bool LockFirstByte(File& file);
bool UnlockFirstByte(File& file);

// The wait between lock retries: Wait(ms) unless a test installs another.
using RetryWaitFunction = void (*)(int milliseconds);
void SetRetryWaitForTesting(RetryWaitFunction wait);  // nullptr: the real wait

}  // namespace zk
