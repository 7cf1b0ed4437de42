// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "isam/isam.h"

#include <cstring>

#include "core/bytes.h"
#include "isam/data_file.h"
#include "isam/index_file.h"
#include "platform/dos_error.h"
#include "platform/file_system.h"

namespace zk::isam {
namespace {

thread_local int g_status = kOk;
uint8_t g_net_type = 0;

// The whole-pair lock is one byte of NAME.DAT far beyond any record, so that it
// never meets a region lock a program takes on the file's own bytes.
constexpr uint64_t kPairLockOffset = uint64_t{1} << 62;

bool LockPair(File& dat, LockKind kind) { return dat.LockRange(kPairLockOffset, 1, kind); }
bool UnlockPair(File& dat) { return dat.UnlockRange(kPairLockOffset, 1); }

int OpenStatus(int dos_error) {
  return dos_error == kDosAccessDenied ? kShareConflict : kOpenError + dos_error;
}

bool ValidLayout(uint32_t record_length, const std::vector<KeyDescriptor>& keys) {
  if (record_length < kMinRecordLength || record_length > kMaxRecordLength) return false;
  if (keys.empty() || keys.size() > static_cast<size_t>(kMaxKeys)) return false;
  for (const KeyDescriptor& k : keys)
    if (k.max_length < 1 || k.max_length > kMaxKeyLength) return false;
  return true;
}

}  // namespace

StatusClass ClassOf(int code) {
  switch (code) {
    case kOk:
      return StatusClass::kOk;
    case kLockConflict:
    case kShareConflict:
      return StatusClass::kConflict;
    case kKeyNotFound:
    case kKeyBeyondLast:
    case kNoMoreEntries:
      return StatusClass::kNotFound;
    default:
      return StatusClass::kOther;
  }
}

bool IsamOK() { return g_status == kOk; }
int IsamError() { return g_status; }
StatusClass IsamErrorClass() { return ClassOf(g_status); }
int SetIsamStatus(int code) { return g_status = code; }

int InitIsam(uint8_t net_type, uint32_t /*memory*/, int /*reserved*/) {
  g_net_type = net_type;
  return SetIsamStatus(kOk);
}

int LockRegion(File& file, uint64_t offset, uint64_t length) {
  if (!file.IsOpen()) return SetIsamStatus(kBadParameter);
  return SetIsamStatus(file.LockRange(offset, length) ? kOk : kLockConflict);
}

int UnlockRegion(File& file, uint64_t offset, uint64_t length) {
  if (!file.IsOpen()) return SetIsamStatus(kBadParameter);
  return SetIsamStatus(file.UnlockRange(offset, length) ? kOk : kLockConflict);
}

int CreateFileBlock(const std::string& name, uint32_t record_length,
                    const std::vector<KeyDescriptor>& keys, uint32_t change_count) {
  if (!ValidLayout(record_length, keys)) return SetIsamStatus(kBadParameter);
  // Both files are written under temporary names and moved into place, the index
  // first: a pair is either complete or absent (the .DAT decides).
  ReplacementFile ix(name + ".IX"), dat(name + ".DAT");
  if (int err = ix.Create()) return SetIsamStatus(OpenStatus(err));
  IndexFile index(ix.file());
  if (int st = index.Initialise(keys)) return SetIsamStatus(st);
  if (int err = dat.Create()) return SetIsamStatus(OpenStatus(err));
  std::vector<uint8_t> head(record_length, 0);
  DatHeader h;
  h.record_length = record_length;
  h.change_count = change_count;
  EncodeDatHeader(h, head.data());
  if (dat.file().WriteAt(0, head.data(), head.size()) != 0) return SetIsamStatus(kDataIoError);
  if (ix.file().Sync() != 0) return SetIsamStatus(kIndexIoError);
  if (dat.file().Sync() != 0) return SetIsamStatus(kDataIoError);
  if (int err = ix.Commit(/*durable=*/false)) return SetIsamStatus(kOpenError + err);
  if (int err = dat.Commit(/*durable=*/false)) {
    CurrentFileSystem().Remove(name + ".IX");  // no index without its data file
    return SetIsamStatus(kOpenError + err);
  }
  return SetIsamStatus(kOk);
}

// ---- One kit call ---------------------------------------------------------------

struct FileBlock::HeldHeaders {
  DatHeader dat;
  IxHeader ix;
};

// Takes the pair lock for the call (unless the handle holds the whole-pair lock),
// reads both headers fresh and checks them against what the handle knows. A change
// moves the change counter on (the hold's first change only) and puts it on disk
// with the call's header write, or alone when the call writes no header.
class FileBlock::Session {
 public:
  Session(FileBlock& fb, bool change)
      : fb_(fb),
        data(fb.dat_, fb.record_length_, fb.locked_ ? fb.held_appends_.get() : nullptr),
        index(fb.ix_, fb.locked_ ? fb.held_pages_.get() : nullptr) {
    if (change && fb.read_only_) {
      status_ = kReadOnlyFile;
      return;
    }
    if (change && fb.shared_hold_) {
      status_ = kBadParameter;
      return;
    }
    if (!fb.locked_) {
      if (!LockPair(fb.dat_, change ? LockKind::kExclusive : LockKind::kShared)) {
        status_ = kLockConflict;
        return;
      }
      own_lock_ = true;
    }
    // One header check per lock hold.
    if (fb.locked_ && fb.held_) {
      data.header() = fb.held_->dat;
      index.header() = fb.held_->ix;
    } else {
      status_ = ReadHeaders();
    }
    if (status_ == kOk && change && !(fb.locked_ && fb.hold_counted_)) {
      data.header().change_count++;
      count_pending_ = true;
    }
  }
  ~Session() {
    // A change that failed half-way still moves the counter: it may have written.
    if (count_pending_) PutChangeCount();
    if (fb_.locked_) {
      // The call's outcome is the kit's status by now (every call returns through
      // SetIsamStatus): the headers as it leaves them are kept for the hold's next
      // call unless it failed.
      StatusClass outcome = ClassOf(IsamError());
      if (status_ == kOk && (outcome == StatusClass::kOk || outcome == StatusClass::kNotFound)) {
        fb_.held_.reset(new HeldHeaders{data.header(), index.header()});
      } else {
        // What the hold changed before the failure still reaches the disk; the
        // next call reads the disk afresh.
        fb_.held_.reset();
        fb_.FlushHeldWrites();
      }
    }
    if (own_lock_) UnlockPair(fb_.dat_);
  }
  int status() const { return status_; }

 private:
  int ReadHeaders() {
    FileBlock& fb = fb_;
    int status = data.ReadHeader();
    if (status == kOk) status = index.ReadHeader();
    if (status == kOk && index.header().keys.size() != fb.keys_.size())
      status = kCorruptIndex;
    for (size_t k = 0; status == kOk && k < fb.keys_.size(); ++k) {
      const KeyDescriptor& d = index.header().keys[k].descriptor;
      if (d.max_length != fb.keys_[k].max_length ||
          d.duplicates != fb.keys_[k].duplicates)
        status = kCorruptIndex;
    }
    return status;
  }

  // The moved counter on disk, unless the call's header write has put it there.
  int PutChangeCount() {
    count_pending_ = false;
    int st = data.change_count_written() ? kOk : data.WriteChangeCount();
    if (st == kOk && fb_.locked_) fb_.hold_counted_ = true;
    return st;
  }

 public:
  // Write ordering between the two files (see isam.h).
  int BeforeIndexWrite() {
    if (fb_.locked_)
      if (int st = fb_.held_appends_->Flush(fb_.record_length_)) return st;
    if (fb_.dat_unsynced_) {
      if (fb_.dat_.Sync() != 0) return kDataIoError;
      fb_.dat_unsynced_ = false;
    }
    fb_.ix_unsynced_ = true;
    return kOk;
  }
  int BeforeRecordFree() {
    if (fb_.locked_)
      if (int st = fb_.held_pages_->Flush()) return st;
    if (fb_.ix_unsynced_) {
      if (fb_.ix_.Sync() != 0) return kIndexIoError;
      fb_.ix_unsynced_ = false;
    }
    return kOk;
  }
  void AfterRecordWrite() { fb_.dat_unsynced_ = true; }
  int Finish(int st) {
    if (count_pending_) {
      int put = PutChangeCount();
      if (st == kOk) st = put;
    }
    if (st == kOk && fb_.save_mode_) {
      if (fb_.dat_unsynced_ && fb_.dat_.Sync() != 0) return kDataIoError;
      if (fb_.ix_unsynced_ && fb_.ix_.Sync() != 0) return kIndexIoError;
      fb_.dat_unsynced_ = fb_.ix_unsynced_ = false;
    }
    return st;
  }

  FileBlock& fb_;
  DataFile data;
  IndexFile index;

 private:
  int status_ = kOk;
  bool own_lock_ = false;
  bool count_pending_ = false;  // the counter moved on and is not on disk yet
};

// ---- Open, close, lock ------------------------------------------------------------

FileBlock::~FileBlock() {
  // Destroying a handle leaves the kit's status of the last operation alone.
  int status = IsamError();
  Close();
  SetIsamStatus(status);
}

int FileBlock::Open(const std::string& name, bool read_only, bool save_mode,
                    bool net_mode, std::unique_ptr<FileBlock>* out) {
  out->reset();
  std::unique_ptr<FileBlock> fb(new FileBlock());
  fb->name_ = name;
  fb->read_only_ = read_only;
  fb->save_mode_ = save_mode;
  fb->net_mode_ = net_mode;
  ShareMode mode = read_only ? ShareMode::kReadOnly : ShareMode::kDenyNone;
  if (int err = fb->dat_.Open(name + ".DAT", mode)) return SetIsamStatus(OpenStatus(err));
  if (int err = fb->ix_.Open(name + ".IX", mode)) return SetIsamStatus(OpenStatus(err));
  // The layout comes from the files themselves, read under a shared lock.
  if (!LockPair(fb->dat_, LockKind::kShared))
    return SetIsamStatus(kLockConflict);
  DatHeader dh;
  int st = ReadDatHeader(fb->dat_, &dh);
  if (st == kOk) {
    fb->record_length_ = dh.record_length;
    DataFile data(fb->dat_, dh.record_length);
    st = data.ReadHeader();
  }
  IndexFile index(fb->ix_);
  if (st == kOk) st = index.ReadHeader();
  UnlockPair(fb->dat_);
  if (st != kOk) return SetIsamStatus(st);
  for (const IxKey& k : index.header().keys) fb->keys_.push_back(k.descriptor);
  fb->positions_.assign(fb->keys_.size(), KeyPosition{});
  *out = std::move(fb);
  return SetIsamStatus(kOk);
}

int FileBlock::Close() {
  if (!dat_.IsOpen() && !ix_.IsOpen()) return SetIsamStatus(kOk);
  int st = kOk;
  // Ending a hold writes the index pages it changed: a failure there is the close's.
  if (locked_) {
    if (int unlock = UnlockFileBlock(); unlock != kOk && unlock != kLockConflict) st = unlock;
  }
  if (dat_unsynced_ && dat_.Sync() != 0) st = kDataIoError;
  if (ix_unsynced_ && ix_.Sync() != 0) st = kIndexIoError;
  dat_watch_.reset();
  count_known_ = false;
  dat_.Close();
  ix_.Close();
  return SetIsamStatus(st);
}

int FileBlock::LockFileBlock() {
  if (locked_) return SetIsamStatus(kOk);
  if (!LockPair(dat_, read_only_ ? LockKind::kShared : LockKind::kExclusive))
    return SetIsamStatus(kLockConflict);
  locked_ = true;
  hold_counted_ = false;
  StartHeldPages(/*deferring=*/!read_only_ && !save_mode_);
  return SetIsamStatus(kOk);
}

void FileBlock::StartHeldPages(bool deferring) {
  if (!held_pages_) held_pages_ = std::make_unique<HeldPages>(ix_);
  held_pages_->Start(deferring);
  if (!held_appends_) held_appends_ = std::make_unique<HeldAppends>(dat_);
  held_appends_->Start(deferring);
}

int FileBlock::FlushHeldWrites() {
  const int appended = held_appends_->Flush(record_length_);
  const int paged = held_pages_->Flush();
  held_pages_->Clear();
  return appended != kOk ? appended : paged;
}

int FileBlock::LockFileBlockShared() {
  if (locked_) return SetIsamStatus(kOk);
  if (!LockPair(dat_, LockKind::kShared)) return SetIsamStatus(kLockConflict);
  locked_ = true;
  shared_hold_ = true;
  hold_counted_ = false;
  StartHeldPages(/*deferring=*/false);
  return SetIsamStatus(kOk);
}

int FileBlock::UnlockFileBlock() {
  if (!locked_) return SetIsamStatus(kNotLocked);
  locked_ = false;
  shared_hold_ = false;
  hold_counted_ = false;
  held_.reset();
  // The records appended and the index pages the hold changed are written before
  // anyone else may read them.
  const int flushed = FlushHeldWrites();
  // Changes made under the lock reach the disk in the promised order before other
  // processes may act on them.
  if (save_mode_) {
    if (dat_unsynced_) dat_.Sync();
    if (ix_unsynced_) ix_.Sync();
    dat_unsynced_ = ix_unsynced_ = false;
  }
  const bool unlocked = UnlockPair(dat_);
  if (flushed != kOk) return SetIsamStatus(flushed);
  return SetIsamStatus(unlocked ? kOk : kLockConflict);
}

// ---- Fixed-length records ---------------------------------------------------------

int FileBlock::AddRecord(const uint8_t* rec, uint32_t* ref) {
  Session s(*this, true);
  if (s.status()) return SetIsamStatus(s.status());
  std::vector<uint32_t> slots;
  if (int st = s.data.Allocate(1, &slots)) return SetIsamStatus(st);
  std::vector<uint8_t> buf(rec, rec + record_length_);
  EncodeFixed32(buf.data(), kSlotFixed);
  s.data.header().used++;
  if (int st = s.data.WriteSlot(slots[0], buf.data())) return SetIsamStatus(st);
  s.AfterRecordWrite();
  if (int st = s.data.WriteHeader()) return SetIsamStatus(st);
  *ref = slots[0];
  return SetIsamStatus(s.Finish(kOk));
}

int FileBlock::GetRecord(uint32_t ref, uint8_t* rec) {
  Session s(*this, false);
  if (s.status()) return SetIsamStatus(s.status());
  if (int st = s.data.ReadSlot(ref, rec)) return SetIsamStatus(st);
  if (DecodeFixed32(rec) != kSlotFixed) return SetIsamStatus(kBadReference);
  return SetIsamStatus(kOk);
}

int FileBlock::PutRecord(uint32_t ref, const uint8_t* rec) {
  Session s(*this, true);
  if (s.status()) return SetIsamStatus(s.status());
  uint32_t tag = 0;
  if (int st = s.data.ReadTag(ref, &tag)) return SetIsamStatus(st);
  if (tag != kSlotFixed) return SetIsamStatus(kBadReference);
  std::vector<uint8_t> buf(rec, rec + record_length_);
  EncodeFixed32(buf.data(), kSlotFixed);
  if (int st = s.data.WriteSlot(ref, buf.data())) return SetIsamStatus(st);
  s.AfterRecordWrite();
  return SetIsamStatus(s.Finish(kOk));
}

int FileBlock::DeleteRecord(uint32_t ref) {
  Session s(*this, true);
  if (s.status()) return SetIsamStatus(s.status());
  uint32_t tag = 0;
  if (int st = s.data.ReadTag(ref, &tag)) return SetIsamStatus(st);
  if (tag != kSlotFixed) return SetIsamStatus(kBadReference);
  if (int st = s.BeforeRecordFree()) return SetIsamStatus(st);
  if (int st = s.data.Free(ref)) return SetIsamStatus(st);
  if (s.data.header().used > 0) s.data.header().used--;
  if (int st = s.data.WriteHeader()) return SetIsamStatus(st);
  s.AfterRecordWrite();
  return SetIsamStatus(s.Finish(kOk));
}

// ---- Variable-length records ------------------------------------------------------

namespace {

// Writes the record into the given slots, head first. Record bytes 0..3 are the
// kit's and are not stored.
int WriteSections(DataFile& data, uint32_t slot_length,
                  const std::vector<uint32_t>& slots, const uint8_t* rec,
                  uint32_t length) {
  std::vector<uint8_t> buf(slot_length);
  uint32_t pos = 4;
  for (size_t i = 0; i < slots.size(); ++i) {
    std::fill(buf.begin(), buf.end(), 0);
    uint32_t next = i + 1 < slots.size() ? slots[i + 1] : 0;
    size_t offset = i == 0 ? kHeadDataOffset : kContinuationDataOffset;
    EncodeFixed32(buf.data(), (i == 0 ? kSlotHead : kSlotContinuation) | next);
    if (i == 0) EncodeFixed32(buf.data() + kHeadLengthOffset, length);
    uint32_t n =
        std::min<uint32_t>(slot_length - offset, length > pos ? length - pos : 0);
    if (n) std::memcpy(buf.data() + offset, rec + pos, n);
    pos += n;
    if (int st = data.WriteSlot(slots[i], buf.data())) return st;
  }
  return kOk;
}

// Appended slots are written before the header counts them; slots taken from the
// free chain were already taken off it on disk by Allocate.
int StoreSections(DataFile& data, uint32_t slot_length,
                  const std::vector<uint32_t>& slots, const uint8_t* rec,
                  uint32_t length) {
  if (int st = WriteSections(data, slot_length, slots, rec, length)) return st;
  return data.WriteHeader();
}

}  // namespace

int FileBlock::AddVariableRecord(const uint8_t* rec, uint32_t length, uint32_t* ref) {
  if (length < 4 || length > kMaxVariableLength) return SetIsamStatus(kBadParameter);
  Session s(*this, true);
  if (s.status()) return SetIsamStatus(s.status());
  std::vector<uint32_t> slots;
  if (int st = s.data.Allocate(SectionsFor(length, record_length_), &slots))
    return SetIsamStatus(st);
  s.data.header().used++;
  if (int st = StoreSections(s.data, record_length_, slots, rec, length))
    return SetIsamStatus(st);
  s.AfterRecordWrite();
  *ref = slots[0];
  return SetIsamStatus(s.Finish(kOk));
}

int FileBlock::GetVariableRecord(uint32_t ref, uint8_t* rec, uint32_t capacity,
                                 uint32_t* length) {
  Session s(*this, false);
  if (s.status()) return SetIsamStatus(s.status());
  std::vector<uint32_t> slots;
  uint32_t len = 0;
  if (int st = s.data.Chain(ref, &slots, &len)) return SetIsamStatus(st);
  std::vector<uint8_t> buf(record_length_);
  std::memset(rec, 0, std::min<uint32_t>(capacity, 4));
  uint32_t pos = 4;
  for (size_t i = 0; i < slots.size() && pos < len; ++i) {
    if (int st = s.data.ReadSlot(slots[i], buf.data())) return SetIsamStatus(st);
    size_t offset = i == 0 ? kHeadDataOffset : kContinuationDataOffset;
    uint32_t n = std::min<uint32_t>(record_length_ - offset, len - pos);
    if (pos < capacity)
      std::memcpy(rec + pos, buf.data() + offset, std::min(n, capacity - pos));
    pos += n;
  }
  *length = len;
  return SetIsamStatus(len > capacity ? kBadParameter : kOk);
}

int FileBlock::GetVariableRecordLength(uint32_t ref, uint32_t* length) {
  Session s(*this, false);
  if (s.status()) return SetIsamStatus(s.status());
  std::vector<uint32_t> slots;
  return SetIsamStatus(s.data.Chain(ref, &slots, length));
}

int FileBlock::PutVariableRecord(uint32_t ref, const uint8_t* rec, uint32_t length) {
  if (length < 4 || length > kMaxVariableLength) return SetIsamStatus(kBadParameter);
  Session s(*this, true);
  if (s.status()) return SetIsamStatus(s.status());
  std::vector<uint32_t> slots;
  uint32_t old_length = 0;
  if (int st = s.data.Chain(ref, &slots, &old_length)) return SetIsamStatus(st);
  uint32_t need = SectionsFor(length, record_length_);
  std::vector<uint32_t> surplus;
  if (need > slots.size()) {
    std::vector<uint32_t> more;
    if (int st = s.data.Allocate(need - static_cast<uint32_t>(slots.size()), &more))
      return SetIsamStatus(st);
    slots.insert(slots.end(), more.begin(), more.end());
  } else {
    surplus.assign(slots.begin() + need, slots.end());
    slots.resize(need);
  }
  if (int st = WriteSections(s.data, record_length_, slots, rec, length))
    return SetIsamStatus(st);
  for (uint32_t slot : surplus)
    if (int st = s.data.Free(slot)) return SetIsamStatus(st);
  if (int st = s.data.WriteHeader()) return SetIsamStatus(st);
  s.AfterRecordWrite();
  return SetIsamStatus(s.Finish(kOk));
}

int FileBlock::DeleteVariableRecord(uint32_t ref) {
  Session s(*this, true);
  if (s.status()) return SetIsamStatus(s.status());
  std::vector<uint32_t> slots;
  uint32_t length = 0;
  if (int st = s.data.Chain(ref, &slots, &length)) return SetIsamStatus(st);
  if (int st = s.BeforeRecordFree()) return SetIsamStatus(st);
  // Continuations first, the head last: until the head is freed the record is whole
  // or recognisably cut.
  for (size_t i = slots.size(); i-- > 0;)
    if (int st = s.data.Free(slots[i])) return SetIsamStatus(st);
  if (s.data.header().used > 0) s.data.header().used--;
  if (int st = s.data.WriteHeader()) return SetIsamStatus(st);
  s.AfterRecordWrite();
  return SetIsamStatus(s.Finish(kOk));
}

// ---- Index entries ------------------------------------------------------------------

int FileBlock::CheckKeyNr(int key_nr) const {
  return key_nr >= 1 && key_nr <= key_count() ? kOk : kBadParameter;
}

int FileBlock::AddKey(int key_nr, uint32_t ref, std::string_view key) {
  if (CheckKeyNr(key_nr) || key.empty() || ref == 0) return SetIsamStatus(kBadParameter);
  key = key.substr(0, keys_[key_nr - 1].max_length);
  Session s(*this, true);
  if (s.status()) return SetIsamStatus(s.status());
  if (int st = s.BeforeIndexWrite()) return SetIsamStatus(st);
  return SetIsamStatus(s.Finish(s.index.Insert(key_nr, key, ref)));
}

int FileBlock::DeleteKey(int key_nr, uint32_t ref, std::string_view key) {
  if (CheckKeyNr(key_nr) || key.empty()) return SetIsamStatus(kBadParameter);
  key = key.substr(0, keys_[key_nr - 1].max_length);
  Session s(*this, true);
  if (s.status()) return SetIsamStatus(s.status());
  if (int st = s.BeforeIndexWrite()) return SetIsamStatus(st);
  return SetIsamStatus(s.Finish(s.index.Remove(key_nr, key, ref)));
}

int FileBlock::FindKey(int key_nr, std::string_view key, uint32_t* ref) {
  if (CheckKeyNr(key_nr)) return SetIsamStatus(kBadParameter);
  key = key.substr(0, keys_[key_nr - 1].max_length);
  Session s(*this, false);
  if (s.status()) return SetIsamStatus(s.status());
  Entry e;
  int st = s.index.First(key_nr, key, 0, false, &e);
  KeyPosition& pos = positions_[key_nr - 1];
  if (st == kOk && e.key == key) {
    pos = {false, e.key, e.ref};
    *ref = e.ref;
    return SetIsamStatus(kOk);
  }
  if (st != kOk && st != kNoMoreEntries) return SetIsamStatus(st);
  // Between the neighbours: reference 0 sorts before every entry of this key.
  pos = {false, std::string(key), 0};
  return SetIsamStatus(st == kOk ? kKeyNotFound : kKeyBeyondLast);
}

int FileBlock::SearchKey(int key_nr, std::string_view key, uint32_t* ref,
                         std::string* found) {
  if (CheckKeyNr(key_nr)) return SetIsamStatus(kBadParameter);
  key = key.substr(0, keys_[key_nr - 1].max_length);
  Session s(*this, false);
  if (s.status()) return SetIsamStatus(s.status());
  Entry e;
  int st = s.index.First(key_nr, key, 0, false, &e);
  if (st == kNoMoreEntries) return SetIsamStatus(kKeyBeyondLast);
  if (st) return SetIsamStatus(st);
  positions_[key_nr - 1] = {false, e.key, e.ref};
  *ref = e.ref;
  if (found) *found = e.key;
  return SetIsamStatus(kOk);
}

int FileBlock::ClearKey(int key_nr) {
  if (CheckKeyNr(key_nr)) return SetIsamStatus(kBadParameter);
  positions_[key_nr - 1] = KeyPosition{};
  return SetIsamStatus(kOk);
}

int FileBlock::Step(int key_nr, bool forward, uint32_t* ref, std::string* key) {
  if (CheckKeyNr(key_nr)) return SetIsamStatus(kBadParameter);
  Session s(*this, false);
  if (s.status()) return SetIsamStatus(s.status());
  KeyPosition& pos = positions_[key_nr - 1];
  Entry e;
  int st = forward ? s.index.First(key_nr, pos.key, pos.ref, !pos.cleared, &e)
                   : s.index.Last(key_nr, pos.key, pos.ref, true, pos.cleared, &e);
  if (st == kNoMoreEntries) {
    pos = KeyPosition{};
    return SetIsamStatus(kNoMoreEntries);
  }
  if (st) return SetIsamStatus(st);
  pos = {false, e.key, e.ref};
  *ref = e.ref;
  if (key) *key = e.key;
  return SetIsamStatus(kOk);
}

int FileBlock::NextKey(int key_nr, uint32_t* ref, std::string* key) {
  return Step(key_nr, true, ref, key);
}

int FileBlock::PrevKey(int key_nr, uint32_t* ref, std::string* key) {
  return Step(key_nr, false, ref, key);
}

int FileBlock::ClearIndex(int key_nr) {
  if (CheckKeyNr(key_nr)) return SetIsamStatus(kBadParameter);
  Session s(*this, true);
  if (s.status()) return SetIsamStatus(s.status());
  if (int st = s.BeforeIndexWrite()) return SetIsamStatus(st);
  positions_[key_nr - 1] = KeyPosition{};
  return SetIsamStatus(s.Finish(s.index.Clear(key_nr)));
}

int FileBlock::Browse(
    int key_nr, std::string_view low, std::string_view high, bool forward,
    const std::function<bool(uint32_t ref, const std::string& key)>& row) {
  if (CheckKeyNr(key_nr)) return SetIsamStatus(kBadParameter);
  Entry at;
  bool first = true;
  while (true) {
    Entry e;
    int st;
    {
      Session s(*this, false);
      if (s.status()) return SetIsamStatus(s.status());
      if (forward)
        st = first ? s.index.First(key_nr, low, 0, false, &e)
                   : s.index.First(key_nr, at.key, at.ref, true, &e);
      else
        st = first ? s.index.Last(key_nr, high, 0xFFFFFFFFu, false, high.empty(), &e)
                   : s.index.Last(key_nr, at.key, at.ref, true, false, &e);
    }
    if (st == kNoMoreEntries) return SetIsamStatus(kOk);
    if (st) return SetIsamStatus(st);
    bool inside = forward ? (high.empty() || CompareEntry(e.key, 0, high, 0) <= 0)
                          : CompareEntry(e.key, 0, low, 0) >= 0;
    if (!inside) return SetIsamStatus(kOk);
    first = false;
    at = e;
    if (!row(e.ref, e.key)) return SetIsamStatus(kOk);
  }
}

int FileBlock::ChangeCount(uint32_t* count) {
  if (locked_ && held_) {
    *count = held_->dat.change_count;
    return SetIsamStatus(kOk);
  }
  // Every "changed" answer of the watch is followed by a reading (or the reading
  // is forgotten), so "unchanged" means the counter is the one last read.
  if (!locked_ && dat_watch_) {
    const bool changed = dat_watch_->Changed();
    if (!changed && count_known_) {
      *count = known_count_;
      return SetIsamStatus(kOk);
    }
  }
  // Only the header's 32 bytes: the counter needs neither the file size nor the
  // index header.
  if (!locked_) count_known_ = false;
  if (!locked_ && !LockPair(dat_, LockKind::kShared)) return SetIsamStatus(kLockConflict);
  DatHeader h;
  int st = ReadDatHeader(dat_, &h);
  if (!locked_) UnlockPair(dat_);
  if (st == kOk && h.record_length != record_length_) st = kCorruptData;
  if (st == kOk) *count = h.change_count;
  if (st == kOk && !locked_) {
    known_count_ = h.change_count;
    count_known_ = dat_watch_ != nullptr;
    // A pair asked again and again is followed from its second reading on; the
    // watch's first answer is "changed", so this reading is read again once.
    if (!dat_watch_ && ++count_reads_ >= 2) {
      dat_watch_ = std::make_unique<FileWatch>();
      dat_watch_->WatchDescriptor(dat_.fd());
    }
  }
  return SetIsamStatus(st);
}

int FileBlock::UsedRecords(uint32_t* count) {
  Session s(*this, false);
  if (s.status()) return SetIsamStatus(s.status());
  *count = s.data.header().used;
  return SetIsamStatus(kOk);
}

int FileBlock::KeyEntries(int key_nr, uint32_t* count) {
  if (CheckKeyNr(key_nr)) return SetIsamStatus(kBadParameter);
  Session s(*this, false);
  if (s.status()) return SetIsamStatus(s.status());
  *count = s.index.header().keys[key_nr - 1].entries;
  return SetIsamStatus(kOk);
}

int FileBlock::FileLength(uint32_t* slots) {
  Session s(*this, false);
  if (s.status()) return SetIsamStatus(s.status());
  *slots = s.data.header().slot_count;
  return SetIsamStatus(kOk);
}

}  // namespace zk::isam
