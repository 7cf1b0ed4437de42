// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "db/keyeddb.h"

#include <algorithm>
#include <vector>

#include "core/console.h"
#include "core/log.h"
#include "platform/clock.h"
#include "platform/dos_error.h"

namespace zk {

bool StartDatabaseKit(uint8_t net_type) {
  return isam::InitIsam(net_type, 0x40000000u, 0) == isam::kOk;
}
namespace {

constexpr size_t kMaxNameLength = 192;
constexpr int kMaxLockRetries = 50;
const char kRetryBlank[] = "              ";  // 14 blanks clear "Lock retry #nn"

RetryWaitFunction g_retry_wait = nullptr;

void RetryWait(int milliseconds) {
  if (g_retry_wait)
    g_retry_wait(milliseconds);
  else
    Wait(milliseconds);
}

std::string RetryText(int n) { return "Lock retry #" + std::to_string(n); }

}  // namespace

void SetRetryWaitForTesting(RetryWaitFunction wait) { g_retry_wait = wait; }

// The derived database is gone here, so no FatalError can be reached: the pair is
// closed without the status loop.
KeyedDatabase::~KeyedDatabase() {
  if (FileBlock) FileBlock->Close();
}

bool KeyedDatabase::Open(const std::string& name, bool save_mode, bool network_mode,
                         int primary_key, uint32_t record_length) {
  std::string base = name.substr(0, kMaxNameLength);
  name_ = base;
  ForgetLookups();
  lock_depth_ = 0;
  retries_ = 0;
  reserved_ = 0;
  primary_key_ = primary_key;
  record_length_ = record_length;
  bool created = false;
  // The test open of the data file: deny-none, read/write.
  File probe;
  // Only a pair that is not there is created: one that cannot be opened (no
  // access, a read-only file) would otherwise be replaced by an empty pair. Such
  // a pair is a failed open, not a lock conflict to wait 50 times for.
  int probe_err = probe.Open(base + ".DAT", ShareMode::kDenyNone);
  if (probe_err != kDosOk && probe_err != kDosFileNotFound &&
      !IsReadWritableFile(base + ".DAT"))
    return false;
  if (probe_err == kDosFileNotFound) {
    DatabaseFileInfo info;
    GetFileInfo(&info);
    if (isam::CreateFileBlock(base, info.record_length, info.keys) != isam::kOk)
      return false;
    created = true;
  }
  probe.Close();
  // Only a lock conflict is retried; a pair that is damaged or cannot be read
  // is a failed open that the caller reports with its own texts and error level
  // (the kit's status tells which). It never ends the program from here.
  while (true) {
    isam::FileBlock::Open(base, false, save_mode, network_mode, &FileBlock);
    if (isam::IsamOK() || isam::IsamErrorClass() != isam::StatusClass::kConflict) break;
    CheckStatus("open");
  }
  if (!isam::IsamOK()) FileBlock.reset();
  if (!FileBlock) return false;
  if (created) AfterCreate();
  return true;
}

void KeyedDatabase::Close() {
  ForgetLookups();
  if (!FileBlock) return;
  while (lock_depth_ > 0) Unlock();
  do {
    FileBlock->Close();
  } while (!CheckStatus("close"));
  FileBlock.reset();
}

void KeyedDatabase::Done() { Close(); }
void KeyedDatabase::AfterCreate() {}

int KeyedDatabase::KeyCount() const { return FileBlock ? FileBlock->key_count() : 0; }

bool KeyedDatabase::CheckStatus(std::string_view word) {
  if (isam::IsamOK()) {
    if (retries_ > 0) {
      ShowStatusText(kRetryBlank);
      retries_ = 0;
    }
    return true;
  }
  switch (isam::IsamErrorClass()) {
    case isam::StatusClass::kConflict:
      if (retries_ > kMaxLockRetries - 1)
        FatalError("Unable lock database after 50 retries!");
      ShowStatusText(RetryText(retries_));
      ++retries_;
      RetryWait(RandomBetween(500, 999));
      return false;
    case isam::StatusClass::kNotFound:
      return true;
    default:
      break;
  }
  FatalError("Unable to " + std::string(word) + " database!");
  return false;  // not reached: FatalError ends the program
}

// ---- Kit calls --------------------------------------------------------------------

void KeyedDatabase::ReadRecord(uint32_t ref, uint8_t* rec) {
  do {
    FileBlock->GetRecord(ref, rec);
  } while (!CheckStatus("read"));
}

uint32_t KeyedDatabase::AddRecord(const uint8_t* rec) {
  ForgetLookups();
  uint32_t ref = 0;
  do {
    FileBlock->AddRecord(rec, &ref);
  } while (!CheckStatus("write"));
  return ref;
}

void KeyedDatabase::WriteRecord(uint32_t ref, const uint8_t* rec) {
  ForgetLookups();
  do {
    FileBlock->PutRecord(ref, rec);
  } while (!CheckStatus("write"));
}

void KeyedDatabase::DeleteRecord(uint32_t ref) {
  ForgetLookups();
  do {
    FileBlock->DeleteRecord(ref);
  } while (!CheckStatus("write"));
}

void KeyedDatabase::ReadVariableRecord(uint32_t ref, uint8_t* rec) {
  uint32_t length = 0;
  do {
    FileBlock->GetVariableRecord(ref, rec, record_length_, &length);
  } while (!CheckStatus("read"));
  if (isam::IsamOK() && length < record_length_)
    std::fill(rec + length, rec + record_length_, uint8_t{0});
}

uint32_t KeyedDatabase::AddVariableRecord(const uint8_t* rec) {
  ForgetLookups();
  uint32_t ref = 0;
  do {
    FileBlock->AddVariableRecord(rec, RecordLengthOf(rec), &ref);
  } while (!CheckStatus("write"));
  return ref;
}

void KeyedDatabase::WriteVariableRecord(uint32_t ref, const uint8_t* rec) {
  ForgetLookups();
  do {
    FileBlock->PutVariableRecord(ref, rec, RecordLengthOf(rec));
  } while (!CheckStatus("write"));
}

void KeyedDatabase::DeleteVariableRecord(uint32_t ref) {
  ForgetLookups();
  do {
    FileBlock->DeleteVariableRecord(ref);
  } while (!CheckStatus("write"));
}

uint32_t KeyedDatabase::RecordLengthOf(const uint8_t*) { return record_length_; }

void KeyedDatabase::Lock() {
  ForgetLookups();  // a change follows
  if (lock_depth_ == 0) {
    do {
      FileBlock->LockFileBlock();
    } while (!CheckStatus("lock"));
  }
  ++lock_depth_;
}

void KeyedDatabase::LockShared() {
  if (lock_depth_ == 0) {
    do {
      FileBlock->LockFileBlockShared();
    } while (!CheckStatus("lock"));
  }
  ++lock_depth_;
}

void KeyedDatabase::Unlock() {
  if (lock_depth_ <= 0) return;
  if (--lock_depth_ == 0) {
    do {
      FileBlock->UnlockFileBlock();
    } while (!CheckStatus("unlock"));
  }
}

void KeyedDatabase::AddKey(int key_nr, uint32_t ref, std::string_view key) {
  ForgetLookups();
  do {
    FileBlock->AddKey(key_nr, ref, key.substr(0, kMaxKeyText));
  } while (!CheckStatus("write"));
}

void KeyedDatabase::DeleteKey(int key_nr, uint32_t ref, std::string_view key) {
  ForgetLookups();
  do {
    FileBlock->DeleteKey(key_nr, ref, key.substr(0, kMaxKeyText));
  } while (!CheckStatus("write"));
}

bool KeyedDatabase::FindKey(int key_nr, std::string_view key, uint32_t* ref) {
  do {
    FileBlock->FindKey(key_nr, key.substr(0, kMaxKeyText), ref);
  } while (!CheckStatus("read"));
  return isam::IsamOK();
}

bool KeyedDatabase::SearchKey(int key_nr, std::string_view key, uint32_t* ref,
                              std::string* found) {
  do {
    FileBlock->SearchKey(key_nr, key.substr(0, kMaxKeyText), ref, found);
  } while (!CheckStatus("read"));
  return isam::IsamOK();
}

void KeyedDatabase::ClearKey(int key_nr) {
  do {
    FileBlock->ClearKey(key_nr);
  } while (!CheckStatus("read"));
}

bool KeyedDatabase::NextKey(int key_nr, uint32_t* ref, std::string* key) {
  do {
    FileBlock->NextKey(key_nr, ref, key);
  } while (!CheckStatus("read"));
  return isam::IsamOK();
}

bool KeyedDatabase::PrevKey(int key_nr, uint32_t* ref, std::string* key) {
  do {
    FileBlock->PrevKey(key_nr, ref, key);
  } while (!CheckStatus("read"));
  return isam::IsamOK();
}

uint32_t KeyedDatabase::UsedRecords() {
  uint32_t count = 0;
  do {
    FileBlock->UsedRecords(&count);
  } while (!CheckStatus("read"));
  return count;
}

bool KeyedDatabase::LowestFreeNumber(int key_nr, uint16_t first, uint16_t last,
                                     uint16_t* number) {
  uint32_t entries = 0;
  do {
    FileBlock->KeyEntries(key_nr, &entries);
  } while (!CheckStatus("read"));
  uint32_t ref = 0;
  std::string text;
  uint16_t low = 0, high = 0;
  if (entries == 0) {
    *number = first;
    return first <= last;
  }
  ClearKey(key_nr);
  const bool has_low = NextKey(key_nr, &ref, &text) && DecodeNumKey(text, &low);
  ClearKey(key_nr);
  const bool has_high = PrevKey(key_nr, &ref, &text) && DecodeNumKey(text, &high);
  ClearKey(key_nr);
  // Distinct numbers from `first` to `high`, as many as there are entries: no gap.
  if (has_low && has_high && low == first && uint32_t{high} - first + 1 == entries &&
      !FileBlock->key_descriptor(key_nr).duplicates) {
    if (high >= last) return false;
    *number = static_cast<uint16_t>(high + 1);
    return true;
  }
  uint32_t next = first;
  while (next <= last && NextKey(key_nr, &ref, &text)) {
    uint16_t v = 0;
    if (!DecodeNumKey(text, &v) || v < next) continue;
    if (v > next) break;
    ++next;
  }
  ClearKey(key_nr);
  if (next > last) return false;
  *number = static_cast<uint16_t>(next);
  return true;
}

uint32_t KeyedDatabase::ChangeCount() {
  uint32_t count = 0;
  do {
    FileBlock->ChangeCount(&count);
  } while (!CheckStatus("read"));
  return count;
}

// ---- Lookups ------------------------------------------------------------------------

namespace {

constexpr size_t kMaxRememberedAnswers = 512;

std::string AnswerName(int key_nr, std::string_view key) {
  return std::string(1, static_cast<char>(key_nr)) + std::string(key.substr(0, kMaxKeyText));
}

}  // namespace

bool KeyedDatabase::FindAndRead(int key_nr, std::string_view key, uint32_t* ref,
                                uint8_t* rec, uint32_t* change_count) {
  LockShared();
  bool found = FindKey(key_nr, key, ref);
  if (found && rec) ReadRecord(*ref, rec);
  if (change_count) *change_count = ChangeCount();  // the hold's: no further read
  Unlock();
  if (found && rec && !RecordHasKey(key_nr, key, rec)) {
    ReportDamagedRecord(*ref);
    last_find_damaged_ = true;
    found = false;
  }
  return found;
}

bool KeyedDatabase::RecordHasKey(int key_nr, std::string_view key, const uint8_t* rec) {
  DatabaseFileInfo info;
  GetFileInfo(&info);
  if (key_nr < 1 || static_cast<size_t>(key_nr) > info.keys.size()) return true;
  const size_t length = std::min<size_t>(info.keys[key_nr - 1].max_length, kMaxKeyText);
  std::string own = StoredKey(key_nr, rec), sought(key);
  own.resize(std::min(own.size(), length));
  sought.resize(std::min(sought.size(), length));
  return own == sought;
}

void KeyedDatabase::ReportDamagedRecord(uint32_t ref) {
  if (!reported_damage_.insert(ref).second) return;
  LogLine("! Damaged record " + std::to_string(ref) + " in " + name_ +
          ".DAT: it is not the record its index entry names; left out (rebuild the "
          "database)");
}

bool KeyedDatabase::FindRecord(int key_nr, std::string_view key, uint32_t* ref,
                               uint8_t* rec) {
  last_find_damaged_ = false;
  if (!remember_ || lock_depth_ > 0) return FindAndRead(key_nr, key, ref, rec, nullptr);
  const std::string name = AnswerName(key_nr, key);
  auto it = answers_.find(name);
  if (it != answers_.end() && !round_checked_) {
    AnswersValidAt(ChangeCount());
    round_checked_ = round_depth_ > 0;
    it = answers_.find(name);
  }
  if (it == answers_.end()) {
    RememberedAnswer answer;
    answer.rec.assign(RecordLength(), 0);
    uint32_t count = 0;
    answer.found = FindAndRead(key_nr, key, &answer.ref, answer.rec.data(), &count);
    answer.damaged = last_find_damaged_;
    AnswersValidAt(count);
    round_checked_ = round_depth_ > 0;
    if (answers_.size() >= kMaxRememberedAnswers) answers_.clear();
    it = answers_.emplace(name, std::move(answer)).first;
  }
  isam::SetIsamStatus(isam::kOk);  // as after the lookup's unlock
  const RememberedAnswer& answer = it->second;
  last_find_damaged_ = answer.damaged;
  if (!answer.found) return false;
  *ref = answer.ref;
  if (rec) std::copy(answer.rec.begin(), answer.rec.end(), rec);
  return true;
}

void KeyedDatabase::AnswersValidAt(uint32_t change_count) {
  if (change_count == answers_count_) return;
  answers_.clear();
  answers_count_ = change_count;
  ++epoch_;
}

void KeyedDatabase::ForgetLookups() {
  answers_.clear();
  round_checked_ = false;
  ++epoch_;
}

uint32_t KeyedDatabase::AnswersEpoch() {
  // Inside a compound operation nothing read stays true.
  if (lock_depth_ > 0) return ++epoch_;
  if (!round_checked_) {
    AnswersValidAt(ChangeCount());
    round_checked_ = round_depth_ > 0;
  }
  return epoch_;
}

void KeyedDatabase::RememberLookups(bool on) {
  remember_ = on;
  ForgetLookups();
}

void KeyedDatabase::BeginLookupRound() {
  if (round_depth_++ == 0) round_checked_ = false;
}

void KeyedDatabase::EndLookupRound() {
  if (round_depth_ > 0 && --round_depth_ == 0) round_checked_ = false;
}

// ---- Compound operations --------------------------------------------------------------

std::string KeyedDatabase::StoredKey(int key_nr, const uint8_t* rec) {
  std::string key = BuildKey(key_nr, rec);
  if (key.size() > kMaxKeyText) key.resize(kMaxKeyText);
  return key;
}

bool KeyedDatabase::Add(const uint8_t* rec) {
  Lock();
  uint32_t ref = 0;
  bool added = false;
  if (!FindKey(primary_key_, StoredKey(primary_key_, rec), &ref)) {
    ref = AddRecord(rec);
    if (!isam::IsamOK()) FatalError("Unable to add record to database!");
    for (int k = 1; k <= KeyCount(); ++k) {
      std::string key = StoredKey(k, rec);
      if (key.empty()) continue;
      AddKey(k, ref, key);
      if (!isam::IsamOK()) FatalError("Unable to add key to index!");
    }
    added = true;
  }
  Unlock();
  return added;
}

bool KeyedDatabase::AddNew(uint8_t* rec) { return Add(rec); }

void KeyedDatabase::Update(uint32_t ref, const uint8_t* old_rec, const uint8_t* new_rec) {
  Lock();
  for (int k = 1; k <= KeyCount(); ++k) {
    std::string old_key = StoredKey(k, old_rec);
    if (!old_key.empty() && old_key != StoredKey(k, new_rec)) {
      DeleteKey(k, ref, old_key);
      if (!isam::IsamOK()) FatalError("Unable to delete key!");
    }
  }
  WriteRecord(ref, new_rec);
  if (!isam::IsamOK()) FatalError("Unable to delete record!");
  for (int k = 1; k <= KeyCount(); ++k) {
    std::string new_key = StoredKey(k, new_rec);
    if (!new_key.empty() && new_key != StoredKey(k, old_rec)) {
      AddKey(k, ref, new_key);
      if (!isam::IsamOK()) FatalError("Unable to add key to index!");
    }
  }
  Unlock();
}

bool KeyedDatabase::Modify(uint8_t* old_rec, const uint8_t* new_rec) {
  Lock();
  bool modified = false;
  uint32_t ref = 0, other = 0;
  std::string old_primary = StoredKey(primary_key_, old_rec);
  std::string new_primary = StoredKey(primary_key_, new_rec);
  if (FindKey(primary_key_, old_primary, &ref) &&
      (new_primary == old_primary || !FindKey(primary_key_, new_primary, &other))) {
    ReadRecord(ref, old_rec);
    if (isam::IsamOK()) {
      Update(ref, old_rec, new_rec);
      modified = true;
    }
  }
  Unlock();
  return modified;
}

void KeyedDatabase::Delete(uint32_t ref, const uint8_t* rec) {
  Lock();
  for (int k = 1; k <= KeyCount(); ++k) {
    std::string key = StoredKey(k, rec);
    if (key.empty()) continue;
    DeleteKey(k, ref, key);
    if (!isam::IsamOK()) FatalError("Unable to delete key from index!");
  }
  DeleteRecord(ref);
  if (!isam::IsamOK()) FatalError("Unable to delete record from database!");
  Unlock();
}

bool KeyedDatabase::DeleteByKey(uint8_t* rec) {
  Lock();
  uint32_t ref = 0;
  bool deleted = false;
  if (FindKey(primary_key_, StoredKey(primary_key_, rec), &ref)) {
    ReadRecord(ref, rec);
    if (isam::IsamOK()) {
      Delete(ref, rec);
      deleted = true;
    }
  }
  Unlock();
  return deleted;
}

void KeyedDatabase::DeleteAllKeys(int key_nr) {
  Lock();
  do {
    FileBlock->ClearIndex(key_nr);
  } while (!CheckStatus("write"));
  Unlock();
}

// ---- Helpers
// ------------------------------------------------------------------------------

std::string NumKey(uint16_t v) {
  std::string key(3, '\0');
  key[0] = static_cast<char>(0x80 + (v >> 9));
  key[1] = static_cast<char>(0x80 + ((v >> 2) & 0x7F));
  key[2] = static_cast<char>(0x80 + ((v & 3) << 5));
  return key;
}

bool DecodeNumKey(std::string_view key, uint16_t* value) {
  if (key.size() != 3) return false;
  const uint8_t b0 = static_cast<uint8_t>(key[0]), b1 = static_cast<uint8_t>(key[1]),
                b2 = static_cast<uint8_t>(key[2]);
  if (b0 < 0x80 || b1 < 0x80 || b2 < 0x80 || ((b2 - 0x80) & 0x1F) != 0) return false;
  const uint32_t v = ((b0 - 0x80u) << 9) | ((b1 - 0x80u) << 2) | ((b2 - 0x80u) >> 5);
  if (v > 0xFFFF) return false;
  *value = static_cast<uint16_t>(v);
  return NumKey(*value) == key;
}

std::string LongKey(int32_t value) {
  uint32_t u = static_cast<uint32_t>(value) ^ 0x80000000u;
  std::string key(5, '\0');
  key[0] = static_cast<char>((u >> 28) * 16 + 1);
  key[1] = static_cast<char>(0x80 + ((u >> 21) & 0x7F));
  key[2] = static_cast<char>(0x80 + ((u >> 14) & 0x7F));
  key[3] = static_cast<char>(0x80 + ((u >> 7) & 0x7F));
  key[4] = static_cast<char>(0x80 + (u & 0x7F));
  return key;
}

bool LockFirstByte(File& file) {
  int failures = 0;
  while (isam::LockRegion(file, 0, 1) != isam::kOk) {
    RetryWait(RandomBetween(0, 199));
    if (++failures > kMaxLockRetries) return false;
    ShowStatusText(RetryText(failures));
  }
  if (failures > 0) ShowStatusText(kRetryBlank);
  return true;
}

bool UnlockFirstByte(File& file) { return isam::UnlockRegion(file, 0, 1) == isam::kOk; }

}  // namespace zk
