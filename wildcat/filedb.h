// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

// FileDatabase: the Wildcat! file database of one file area, with its quick index.
//
// Every file the processor tosses is entered here so that BBS users see it and can
// find it by word. A file database is a keyed database of variable-length records
// (FileRecord, 310 bytes + the long description) over the ISAM kit, NAME.DAT and
// NAME.IX, and the quick index NAME.QX (wildcat/quickindex.h), with the four keys
// of FileKey.
//
// Rules: BBS nodes use the files while we run. AddFile holds the database lock for
// the whole add, and the quick index is locked per word. FilesAdded counts the files
// added since the open and is posted once, on close, to NODEINFO.DAT's TotalFiles.
// Kit failures end the program with "FILE DATABASE " + short name + " : " + text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/keyeddb.h"
#include "wildcat/file_record.h"
#include "wildcat/makewild.h"
#include "wildcat/quickindex.h"

namespace zk {

// The four keys of a file database by number, and what each indexes.
struct FileKey {
  // NumKey(FileAreaNumber) + FileName padded to 12, upper case (unique, primary).
  static constexpr int kByAreaAndName = 1;
  // FileName padded to 12, upper case + NumKey(FileAreaNumber) (unique).
  static constexpr int kByNameAndArea = 2;
  // NumKey(FileAreaNumber) + NumKey(upload day) + LongKey(seconds).
  static constexpr int kByUploadTime = 3;
  // UploaderName padded to 25, upper case + LongKey(UploaderId).
  static constexpr int kByUploader = 4;
  static constexpr int kCount = 4;
};
// The text of key `key_nr` (a FileKey) of a file record; "" for any other number.
std::string BuildFileKey(int key_nr, const FileRecord& rec);

// The most a record's 32-bit FileSize can list: a larger file cannot be listed.
inline constexpr uint64_t kMaxListedFileSize = 0xFFFFFFFFu;

// How a file entered by FileDatabase::EnterFiles was listed.
enum class FileListing {
  kAdded,          // a new record
  kReplaced,       // the listed file of its name took the new file's values
  kAlreadyListed,  // the listed file of its name says what the new one would
};

// Whether the listed record `listed` already says what `rec` would: the same size,
// description, long description and keywords (dates and the rest aside).
bool ListsSameFile(const FileRecord& listed, const FileRecord& rec);

// Why OpenFileDatabase gave none.
enum class FileDbFailure {
  kNone,
  kCannotOpen,        // neither opened nor created
  kDamaged,           // the .DAT or .IX is damaged (the kit's status says which)
  kWordIndexDamaged,  // the .QX bucket table is short or points outside the file
};

class FileDatabase : public KeyedDatabase {
 public:
  // `makewild` gives NodeInfoDir and QuickIndexFlags; it must outlive the object.
  explicit FileDatabase(const MakewildRecord& makewild) : makewild_(makewild) {}
  ~FileDatabase() override;

  void Done() override;  // CloseFileDatabase
  void GetFileInfo(DatabaseFileInfo* info) override;
  void AfterCreate() override { created_ = true; }
  std::string BuildKey(int key_nr, const uint8_t* rec) override;
  void ReadRecord(uint32_t ref, uint8_t* rec) override;
  uint32_t AddRecord(const uint8_t* rec) override;
  void WriteRecord(uint32_t ref, const uint8_t* rec) override;
  void DeleteRecord(uint32_t ref) override;
  bool AddNew(uint8_t* rec) override;  // AddFile
  void Update(uint32_t ref, const uint8_t* old_rec, const uint8_t* new_rec) override;
  [[noreturn]] void FatalError(std::string_view message) override;
  uint32_t RecordLengthOf(const uint8_t* rec) override;

  // Adds the record and indexes its words; false when its key 1 exists already.
  bool AddFile(const FileRecord& rec);
  // Adds a batch under one hold of the database lock: every record first, then
  // their index entries and words, so that one flush of NAME.DAT (before the first
  // index entry) and one of NAME.IX (on close) serve the whole batch. An element
  // is false where key 1 exists already, in the database or earlier in the batch.
  std::vector<bool> AddFiles(const std::vector<FileRecord>& recs);
  // A file released again under a name the area lists (names compared without
  // regard to case, as key 1 does): the listed record takes `rec`'s size, upload
  // dates, description, long description and keywords; its name as listed, its
  // uploader and every field of the BBS's own stay. The words the new values bring
  // go into the word index (the old words stay, as the index only grows). False
  // when the area lists no file of that name. Under the database lock.
  bool ReplaceListedFile(const FileRecord& rec);
  // The record that area `area_number` lists under `name` (in any letter case);
  // false when none.
  bool FindListedFile(uint16_t area_number, const std::string& name, FileRecord* rec);
  // AddFiles, and then each record whose name is listed already (in the database
  // or earlier in the batch) replaces the listed one where it says otherwise
  // (ReplaceListedFile), or also where `replace_always` holds it: the caller put a
  // different file in the area under that name.
  std::vector<FileListing> EnterFiles(const std::vector<FileRecord>& recs,
                                      const std::vector<bool>& replace_always = {});
  // Reads the record at `ref`; false when it cannot be decoded.
  bool ReadFile(uint32_t ref, FileRecord* rec);

  QuickIndex* quick_index() { return quick_index_.get(); }
  const std::string& short_name() const { return short_name_; }
  int32_t FilesAdded = 0;

 private:
  friend std::unique_ptr<FileDatabase> OpenFileDatabase(const std::string&,
                                                        const MakewildRecord&,
                                                        FileDbFailure*);
  // The record encoded into a buffer of the slot length, which the layer reads keys from.
  std::vector<uint8_t> SlotImage(const FileRecord& rec) const;
  // FindListedFile, also giving the record's reference.
  bool FindListed(uint16_t area_number, const std::string& name, uint32_t* ref,
                  FileRecord* rec);
  // ReplaceListedFile for the record `listed` found at `ref`, under the caller's lock.
  void ReplaceAt(uint32_t ref, const FileRecord& listed, const FileRecord& rec);
  // Calls `word` for each word of a new record that the quick index takes.
  void ForEachNewRecordWord(const FileRecord& rec,
                            const std::function<void(std::string_view)>& word) const;

  const MakewildRecord& makewild_;
  std::unique_ptr<QuickIndex> quick_index_;
  std::string short_name_;
  uint32_t last_added_ = 0;
  bool created_ = false;  // this open made the pair
};

// Opens (creating when missing) the database `path` (FileDbDir + FileDbName, no
// extension) and its quick index; null when either cannot be opened or is
// damaged, with the reason in `failure` when given. A damaged file is never
// written to.
std::unique_ptr<FileDatabase> OpenFileDatabase(const std::string& path,
                                               const MakewildRecord& makewild,
                                               FileDbFailure* failure = nullptr);
// The records of file area `area` along key `key_nr` (FileKey::kByAreaAndName or
// FileKey::kByUploadTime), both of which start with the area number.
std::vector<FileRecord> FilesOfArea(FileDatabase& db, uint16_t area, int key_nr);

// Closes the quick index and the database, posts FilesAdded, destroys the object.
void CloseFileDatabase(std::unique_ptr<FileDatabase>& db);

}  // namespace zk
