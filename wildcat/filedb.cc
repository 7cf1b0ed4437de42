// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "wildcat/filedb.h"

#include <sys/stat.h>

#include <map>
#include <set>
#include <vector>

#include "core/bytes.h"
#include "core/halt.h"
#include "core/log.h"
#include "core/text.h"
#include "isam/isam.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "wildcat/nodeinfo.h"
#include "wildcat/wordcut.h"

namespace zk {
namespace {

constexpr size_t kShortNameMax = 8;

FileRecord Decoded(const uint8_t* rec) {
  FileRecord r;
  // The kit hands over whole records; their length is in the fixed part.
  size_t length = kFileRecordFixedSize + DecodeFixed16(rec + filerec::kLongDescLength);
  DecodeFileRecord(rec, std::min(length, kFileRecordMaxSize), &r);
  return r;
}

std::string ShortNameOf(const std::string& path) {
  std::string name = FileNamePart(path);
  size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  return name.substr(0, kShortNameMax);
}

// The old record's text, upper case, in which an unchanged word is found again.
std::string SearchableText(const FileRecord& r) {
  std::string all =
      r.FileName + " " + r.UploaderName + " " + r.Description + " " + r.LongDescription;
  for (const std::string& k : r.Keywords) all += " " + k;
  return UpCaseText(all);
}

// How far each data file has been found sound in this process (by its inode, so
// that a data file made anew is looked at from its start): every open looks only
// at the records added since, so a damaged record is found before anything is
// added to the file, at the cost of reading each record once.
struct CheckedUpTo {
  ino_t inode = 0;
  uint32_t end = 1;
};
std::map<std::string, CheckedUpTo>& CheckedDataFiles() {
  static std::map<std::string, CheckedUpTo> checked;
  return checked;
}

// False, after a "! " line naming the record, when a record of the data file has a
// length no file record can have.
bool RecordLengthsSound(const std::string& path) {
  const std::string dat = path + ".DAT";
  File file;
  struct stat st;
  if (file.Open(dat, ShareMode::kReadOnly) != kDosOk || ::fstat(file.fd(), &st) != 0)
    return true;  // the kit has it open: what cannot be read here, it reports
  CheckedUpTo& checked = CheckedDataFiles()[dat];
  if (checked.inode != st.st_ino) checked = CheckedUpTo{st.st_ino, 1};
  uint32_t end = checked.end, bad = 0;
  const int st_code = isam::CheckRecordLengths(
      file, static_cast<uint32_t>(kFileRecordSlotLength), checked.end,
      static_cast<uint32_t>(kFileRecordFixedSize), static_cast<uint32_t>(kFileRecordMaxSize),
      &end, &bad);
  if (st_code == isam::kCorruptData) {
    LogLine("! Damaged record at slot " + std::to_string(bad) + " of " + dat +
            ": its length is not that of a file record");
    return false;
  }
  if (st_code == isam::kOk) checked.end = end;
  return true;
}

}  // namespace

std::string BuildFileKey(int key_nr, const FileRecord& r) {
  switch (key_nr) {
    case FileKey::kByAreaAndName:
      return NumKey(r.FileAreaNumber) + UpCaseText(PadRight(r.FileName, 12));
    case FileKey::kByNameAndArea:
      return UpCaseText(PadRight(r.FileName, 12)) + NumKey(r.FileAreaNumber);
    case FileKey::kByUploadTime:
      return NumKey(r.FileAreaNumber) + NumKey(r.UploadStamp.day) +
             LongKey(static_cast<int32_t>(r.UploadStamp.seconds));
    case FileKey::kByUploader:
      return UpCaseText(PadRight(r.UploaderName, 25)) +
             LongKey(static_cast<int32_t>(r.UploaderId));
    default:
      return std::string();
  }
}

FileDatabase::~FileDatabase() {
  if (IsOpen()) Done();
}

void FileDatabase::Done() {
  quick_index_.reset();
  Close();
  const int32_t added = FilesAdded;
  UpdateNodeInfo(
      makewild_.NodeInfoDir, 0,
      [added](NodeInfoRecord& totals) { AddFilesAdded(totals, added); },
      [this](std::string_view message) { FatalError(message); });
  FilesAdded = 0;
}

void FileDatabase::GetFileInfo(DatabaseFileInfo* info) {
  info->record_length = kFileRecordSlotLength;
  info->keys = {{15, false}, {15, false}, {11, true}, {30, true}};
}

std::string FileDatabase::BuildKey(int key_nr, const uint8_t* rec) {
  if (key_nr < 1 || key_nr > FileKey::kCount) return std::string();
  return BuildFileKey(key_nr, Decoded(rec));
}

void FileDatabase::ReadRecord(uint32_t ref, uint8_t* rec) {
  ReadVariableRecord(ref, rec);
}
uint32_t FileDatabase::AddRecord(const uint8_t* rec) {
  last_added_ = AddVariableRecord(rec);
  return last_added_;
}
void FileDatabase::WriteRecord(uint32_t ref, const uint8_t* rec) {
  WriteVariableRecord(ref, rec);
}
void FileDatabase::DeleteRecord(uint32_t ref) { DeleteVariableRecord(ref); }

uint32_t FileDatabase::RecordLengthOf(const uint8_t* rec) {
  return static_cast<uint32_t>(
      std::min(kFileRecordFixedSize + DecodeFixed16(rec + filerec::kLongDescLength),
               kFileRecordMaxSize));
}

void FileDatabase::FatalError(std::string_view message) {
  FatalHalt(isam::IsamError(),
            "FILE DATABASE " + short_name_ + " : " + std::string(message));
}

void FileDatabase::ForEachNewRecordWord(
    const FileRecord& r, const std::function<void(std::string_view)>& word) const {
  CutWords(r.FileName, word);
  std::string ext = ExtensionOf(r.FileName);
  if (!ext.empty()) CutWords(ext, word);
  if (!r.UploaderName.empty()) CutWords(r.UploaderName, word);
  if (!r.Description.empty()) CutWords(r.Description, word);
  if ((makewild_.QuickIndexFlags & kQuickIndexLongDescriptions) &&
      !r.LongDescription.empty())
    CutWords(r.LongDescription, word);
  for (const std::string& k : r.Keywords)
    if (!k.empty()) CutWords(k, word);
}

bool FileDatabase::AddNew(uint8_t* rec) {
  Lock();
  last_added_ = 0;
  const bool added = Add(rec);
  if (added) {
    if (quick_index_) {
      const uint32_t ref = last_added_;
      ForEachNewRecordWord(Decoded(rec),
                           [&](std::string_view w) { quick_index_->IndexWord(w, ref); });
    }
    FilesAdded += 1;
  }
  Unlock();
  return added;
}

std::vector<uint8_t> FileDatabase::SlotImage(const FileRecord& rec) const {
  std::vector<uint8_t> image = EncodeFileRecord(rec);
  image.resize(RecordLength(), 0);  // the buffer the layer reads keys from
  return image;
}

bool FileDatabase::AddFile(const FileRecord& rec) {
  std::vector<uint8_t> bytes = SlotImage(rec);
  return AddNew(bytes.data());
}

std::vector<bool> FileDatabase::AddFiles(const std::vector<FileRecord>& recs) {
  Lock();
  std::vector<bool> added(recs.size(), false);
  std::vector<std::vector<uint8_t>> images(recs.size());
  std::vector<uint32_t> refs(recs.size(), 0);
  std::set<std::string> keys_of_batch;
  // Every record first: the kit flushes NAME.DAT once, before the first index
  // entry that points into it.
  for (size_t i = 0; i < recs.size(); ++i) {
    images[i] = SlotImage(recs[i]);
    const std::string key = StoredKey(PrimaryKey(), images[i].data());
    uint32_t ref = 0;
    if (keys_of_batch.count(key) || FindKey(PrimaryKey(), key, &ref)) continue;
    keys_of_batch.insert(key);
    refs[i] = AddRecord(images[i].data());
    if (!isam::IsamOK()) FatalError("Unable to add record to database!");
    added[i] = true;
  }
  // The words of the whole batch go into the quick index under one hold of its lock.
  std::vector<std::pair<std::string, uint32_t>> words;
  for (size_t i = 0; i < recs.size(); ++i) {
    if (!added[i]) continue;
    // The record as stored, decoded once for all its keys and words.
    const FileRecord stored = Decoded(images[i].data());
    for (int k = 1; k <= KeyCount(); ++k) {
      std::string key = BuildFileKey(k, stored);
      key.resize(std::min(key.size(), kMaxKeyText));  // as StoredKey cuts it
      if (key.empty()) continue;
      AddKey(k, refs[i], key);
      if (!isam::IsamOK()) FatalError("Unable to add key to index!");
    }
    if (quick_index_)
      ForEachNewRecordWord(stored, [&](std::string_view w) {
        words.emplace_back(std::string(w), refs[i]);
      });
    FilesAdded += 1;
  }
  if (quick_index_) quick_index_->IndexWords(words);
  Unlock();
  return added;
}

bool ListsSameFile(const FileRecord& listed, const FileRecord& rec) {
  return listed.FileSize == rec.FileSize && listed.Description == rec.Description &&
         listed.LongDescription == rec.LongDescription && listed.Keywords == rec.Keywords;
}

bool FileDatabase::ReplaceListedFile(const FileRecord& rec) {
  Lock();
  uint32_t ref = 0;
  FileRecord listed;
  const bool found = FindListed(rec.FileAreaNumber, rec.FileName, &ref, &listed);
  if (found) ReplaceAt(ref, listed, rec);
  Unlock();
  return found;
}

void FileDatabase::ReplaceAt(uint32_t ref, const FileRecord& listed, const FileRecord& rec) {
  FileRecord replaced = listed;
  replaced.FileSize = rec.FileSize;
  replaced.UploadStamp = rec.UploadStamp;
  replaced.SecondStamp = rec.SecondStamp;
  replaced.Description = rec.Description;
  replaced.LongDescription = rec.LongDescription;
  replaced.Keywords = rec.Keywords;
  std::vector<uint8_t> old_image = SlotImage(listed);
  std::vector<uint8_t> new_image = SlotImage(replaced);
  Update(ref, old_image.data(), new_image.data());
}

bool FileDatabase::FindListed(uint16_t area_number, const std::string& name,
                              uint32_t* ref, FileRecord* rec) {
  FileRecord probe;
  probe.FileName = name;
  probe.FileAreaNumber = area_number;
  std::vector<uint8_t> image = SlotImage(probe);
  return FindKey(PrimaryKey(), StoredKey(PrimaryKey(), image.data()), ref) &&
         ReadFile(*ref, rec);
}

bool FileDatabase::FindListedFile(uint16_t area_number, const std::string& name,
                                  FileRecord* rec) {
  uint32_t ref = 0;
  return FindListed(area_number, name, &ref, rec);
}

std::vector<FileListing> FileDatabase::EnterFiles(const std::vector<FileRecord>& recs,
                                                  const std::vector<bool>& replace_always) {
  Lock();
  std::vector<bool> added = AddFiles(recs);
  std::vector<FileListing> listing(recs.size(), FileListing::kAdded);
  for (size_t i = 0; i < recs.size(); ++i) {
    if (added[i]) continue;
    listing[i] = FileListing::kAlreadyListed;
    uint32_t ref = 0;
    FileRecord listed;
    if (!FindListed(recs[i].FileAreaNumber, recs[i].FileName, &ref, &listed)) continue;
    bool always = i < replace_always.size() && replace_always[i];
    if (always || !ListsSameFile(listed, recs[i])) {
      ReplaceAt(ref, listed, recs[i]);
      listing[i] = FileListing::kReplaced;
    }
  }
  Unlock();
  return listing;
}

bool FileDatabase::ReadFile(uint32_t ref, FileRecord* rec) {
  std::vector<uint8_t> bytes(RecordLength(), 0);
  ReadRecord(ref, bytes.data());
  return DecodeFileRecord(bytes.data(), RecordLengthOf(bytes.data()), rec);
}

void FileDatabase::Update(uint32_t ref, const uint8_t* old_rec, const uint8_t* new_rec) {
  Lock();
  const FileRecord o = Decoded(old_rec), n = Decoded(new_rec);
  const std::string old_text = SearchableText(o);
  auto index_changed = [&](const std::string& before, const std::string& after) {
    if (after.empty() || after == before || !quick_index_) return;
    CutWords(after, [&](std::string_view word) {
      if (old_text.find(word) == std::string::npos) quick_index_->IndexWord(word, ref);
    });
  };
  index_changed(o.FileName, n.FileName);
  index_changed(o.UploaderName, n.UploaderName);
  index_changed(o.Description, n.Description);
  if (makewild_.QuickIndexFlags & kQuickIndexLongDescriptions)
    index_changed(o.LongDescription, n.LongDescription);
  for (size_t k = 0; k < n.Keywords.size(); ++k)
    index_changed(o.Keywords[k], n.Keywords[k]);
  KeyedDatabase::Update(ref, old_rec, new_rec);
  Unlock();
}

std::unique_ptr<FileDatabase> OpenFileDatabase(const std::string& path,
                                               const MakewildRecord& makewild,
                                               FileDbFailure* failure) {
  FileDbFailure ignored;
  if (!failure) failure = &ignored;
  *failure = FileDbFailure::kNone;
  auto db = std::make_unique<FileDatabase>(makewild);
  db->short_name_ = ShortNameOf(path);
  if (!db->Open(path, makewild.SaveMode == 2, makewild.NetType != 0, 1,
                static_cast<uint32_t>(kFileRecordMaxSize))) {
    int status = isam::IsamError();
    *failure = status == isam::kCorruptData || status == isam::kCorruptIndex
                   ? FileDbFailure::kDamaged
                   : FileDbFailure::kCannotOpen;
    return nullptr;
  }
  if (!RecordLengthsSound(path)) {
    db->Close();
    *failure = FileDbFailure::kDamaged;
    isam::SetIsamStatus(isam::kCorruptData);  // the data file is the damaged one
    return nullptr;
  }
  db->quick_index_ = QuickIndex::Open(path + ".QX");
  if (!db->quick_index_ || !db->quick_index_->BucketTableSound()) {
    *failure =
        db->quick_index_ ? FileDbFailure::kWordIndexDamaged : FileDbFailure::kCannotOpen;
    db->quick_index_.reset();
    db->Close();
    // A database is made whole or not at all: the empty pair this open made goes
    // with the word index it could not make, so the next run makes all three again.
    if (db->created_ && *failure == FileDbFailure::kCannotOpen) {
      CurrentFileSystem().Remove(path + ".DAT");
      CurrentFileSystem().Remove(path + ".IX");
    }
    return nullptr;
  }
  db->FilesAdded = 0;
  return db;
}

std::vector<FileRecord> FilesOfArea(FileDatabase& db, uint16_t area, int key_nr) {
  const std::string prefix = NumKey(area);
  std::vector<FileRecord> files;
  std::string key;
  uint32_t ref = 0;
  bool more = db.SearchKey(key_nr, prefix, &ref, &key);
  while (more && key.compare(0, prefix.size(), prefix) == 0) {
    FileRecord r;
    if (db.ReadFile(ref, &r)) files.push_back(std::move(r));
    more = db.NextKey(key_nr, &ref, &key);
  }
  return files;
}

void CloseFileDatabase(std::unique_ptr<FileDatabase>& db) {
  if (!db) return;
  db->Done();
  db.reset();
}

}  // namespace zk
