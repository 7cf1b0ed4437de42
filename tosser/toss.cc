// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "tosser/toss.h"

#include <sys/stat.h>

#include "db/areadb.h"
#include "core/console.h"
#include "core/datetime.h"
#include "core/halt.h"
#include "core/log.h"
#include "db/nodedb.h"
#include "core/shared_file.h"
#include "core/text.h"
#include "fido/crc32.h"
#include "fido/tic.h"
#include "isam/isam.h"
#include "platform/change_watch.h"
#include "platform/dos_error.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "tosser/announce.h"
#include "tosser/area_creation.h"
#include "tosser/bad_tic.h"
#include "tosser/dupe_check.h"
#include "send/forward.h"
#include "send/forward_record.h"
#include "tosser/file_description.h"
#include "tosser/keywords.h"
#include "tosser/lists.h"
#include "tosser/renamed_copy.h"
#include "tosser/replaces.h"
#include "tosser/run_state.h"
#include "tosser/tic_verdict.h"
#include "wildcat/dos_name.h"
#include "wildcat/filearea.h"
#include "wildcat/filedb.h"
#include "wildcat/files_bbs.h"

namespace zk {
namespace {

constexpr size_t kDescriptionMax = 75;
// No real TIC comes near this; a larger one is not read (or forwarded).
constexpr uint64_t kMaxTicSize = 1 << 20;

// One TIC in hand: where it lies and what it says.
struct TicInHand {
  TicInHand(const TossContext& c, std::string d, TicRecord r = {}, std::string path = {})
      : ctx(c), dir(std::move(d)), tic(std::move(r)), file_path(std::move(path)) {}
  const TossContext& ctx;
  std::string dir;
  TicRecord tic;
  // The file as it is named on disk, in any letter case; found once per TIC, since
  // a name in another case means reading the whole directory.
  std::string file_path;
  // The TIC's bytes as read, for the downlinks' TICs (empty: read it again).
  std::string text;
  // The File line's short name when the file arrived under the long one.
  std::string short_name;
  // When the TIC's own entry changed last (nanoseconds): a file placed in its area
  // after that was placed there by a toss of this TIC.
  int64_t tic_changed = 0;
  // The file at `data_path` as opened once (OpenDataFile): its kind, size, CRC,
  // sharing lock and its placement all look at this descriptor.
  std::string data_path;
  FileKind data_kind = FileKind::kMissing;
  uint64_t data_size = 0;
  File data;
  // `file_path` is the copy in its file area that an earlier run placed there
  // before it was killed: nothing of the TIC's is inbound but the TIC.
  bool in_area = false;
  std::string TicPath() const { return dir + tic.TicName; }
  const std::string& FilePath() const { return file_path; }
  bool Switch(uint16_t bit) const { return (ctx.switches & bit) != 0; }
};

void NextTic() { LogLine("* Processing Next Tic File"); }

// Moves the TIC `tic_name` of `dir` to the bad directory, with its file unless
// `file_name` is empty (a TIC that goes alone).
void MoveToBadAndReport(const TossContext& ctx, const std::string& dir,
                        const std::string& tic_name, const std::string& file_name) {
  if (MoveToBad(dir, tic_name, file_name, ctx.config->BadTicDir,
                (ctx.switches & kSwitchTossBad) != 0))
    NextTic();
}

// The file goes under the name it has on disk (a renamed copy keeps its own). A
// file that an earlier run moved into its area stays there (it may be listed) and
// goes with its TIC as a link under the name the TIC gives, so that the TIC waits
// in the bad directory with its file, as any refused TIC does; where no such link
// can be made the TIC goes alone.
void MoveToBadAndReport(const TicInHand& t) {
  if (!t.in_area) {
    MoveToBadAndReport(t.ctx, t.dir, t.tic.TicName, FileNamePart(t.file_path));
    return;
  }
  const bool linked = IsPlainFileName(t.tic.File) &&
                      CurrentFileSystem().Link(t.file_path, t.dir + t.tic.File) == kDosOk;
  MoveToBadAndReport(t.ctx, t.dir, t.tic.TicName, linked ? t.tic.File : "");
}

// A name as the log shows it: control characters as "?", a very long one cut.
std::string NameForLog(const std::string& name) {
  constexpr size_t kShown = 100;
  std::string shown = name.substr(0, kShown);
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  return name.size() > kShown ? shown + "..." : shown;
}

// A File, Lfile or Fullname value that cannot be a file name (a path, control
// characters, longer than a name may be) is never joined to a directory: the TIC
// goes alone to the bad directory, never to be tried again.
bool RefuseUnusableName(const TicInHand& t) {
  for (const std::string* name : {&t.tic.File, &t.tic.LongName}) {
    std::string fault = TicFileNameFault(*name);
    if (fault.empty()) continue;
    ++Counters(t.ctx).Bad;
    ConsoleLine("File specified in " + t.tic.TicName + " " + fault + ".");
    LogLine("! File name in TIC file " + fault + ": \"" + NameForLog(*name) + "\"");
    MoveToBadAndReport(t.ctx, t.dir, t.tic.TicName, "");
    return true;
  }
  return false;
}

// A TIC that gives a long name beside its short one: the file arrived under one
// of them, the long one preferred. From here on File is that name: the name the
// file is found, queued and forwarded by.
// Returns what the file found is, looked at without following a link.
FileKind TakeReceivedName(TicInHand* t) {
  TicRecord& tic = t->tic;
  FileKind kind = FileKind::kMissing;
  if (!tic.LongName.empty() && tic.LongName != tic.File) {
    std::string long_path = ResolveName(t->dir, tic.LongName, &kind);
    if (FileExists(long_path) || !FileExists(ResolveName(t->dir, tic.File))) {
      t->short_name = tic.File;
      tic.File = tic.LongName;
      t->file_path = long_path;
      return kind;
    }
  }
  t->file_path = ResolveName(t->dir, tic.File, &kind);
  return kind;
}

// Opens the file at file_path, without following a link or blocking; every check
// of it then looks at what was opened. A regular file that cannot be opened (no
// right to read it) stays a regular file of no known size: its CRC fails.
void OpenDataFile(TicInHand* t) {
  t->data_path = t->FilePath();
  t->data.OpenNoFollow(t->data_path, &t->data_kind, &t->data_size);
}

// Whether the open file has the TIC's CRC; a file that another program holds
// exclusively (still writes) is read by nobody and fails.
bool CrcMatches(TicInHand* t) {
  if (!t->data.IsOpen() || t->data.TakeReadShare() != kDosOk) return false;
  return FileCrcText(t->data, t->data_size) == UpCaseText(t->tic.Crc);
}

// How a file reached its file area.
enum class Placement {
  kFailed,
  kMoved,  // renamed there (or placed by an earlier run): nothing is left inbound
  kKept,   // a link or a copy: the inbound copy goes once the TIC has (DeleteInboundFile)
};

// The file at `path` holds the bytes of `source`: the same file, or one of the same
// size and CRC-32 (read only when the sizes agree).
bool HoldsSameData(const std::string& path, const std::string& source);

// Places the TIC's file at `destination`. Where the name is free the file is
// renamed there, in one step that never replaces a file that took the name
// meanwhile; a file the area holds under the name is replaced by a link (the
// inbound copy stays until the TIC is deleted), and *replaces_other says whether
// it held other data; where the file cannot be renamed so, a link, and across
// filesystems a copy on the disk before the inbound file may go. The file carries
// the current date and time.
Placement PlaceInFileArea(TicInHand* t, const std::string& destination, bool* replaces_other) {
  const std::string& source = t->FilePath();
  *replaces_other = false;
  if (source == destination) {
    if (t->data.IsOpen()) t->data.StampNow();
    return Placement::kMoved;
  }
  FileStep moved = MoveNoReplace(source, destination);
  if (moved.ok()) {
    if (t->data.IsOpen() && t->data_path == source)
      t->data.StampNow();
    else
      StampNow(destination);
    return Placement::kMoved;
  }
  // The same name released again with new content (a nodelist, a monthly list).
  if (moved.error == kDosFileExists) *replaces_other = !HoldsSameData(destination, source);
  // Any other refusal (no such renames here, another filesystem, a directory that
  // lets us link or copy but not rename: sticky, another owner's file) takes the
  // way of a link or a copy, which reports what fails there.
  FileStep placed = LinkOrCopy(source, destination);
  if (!placed.ok()) {
    LogIoError(placed.error, placed.path);
    return Placement::kFailed;
  }
  StampNow(destination);
  return Placement::kKept;
}

// The file at `path` in a file area was placed there from `source` by an earlier
// toss of this TIC: on one filesystem it is a link to it (PlaceInFileArea), on
// another a copy of the same size and CRC-32.
bool HoldsSameFile(const std::string& path, const std::string& source) {
  struct stat a, b;
  if (lstat(path.c_str(), &a) != 0 || stat(source.c_str(), &b) != 0 || !S_ISREG(a.st_mode))
    return false;
  if (a.st_dev == b.st_dev) return a.st_ino == b.st_ino;
  return a.st_size == b.st_size && FileCrcText(path) == FileCrcText(source);
}

bool HoldsSameData(const std::string& path, const std::string& source) {
  struct stat a, b;
  if (stat(path.c_str(), &a) != 0 || stat(source.c_str(), &b) != 0) return false;
  if (a.st_dev == b.st_dev && a.st_ino == b.st_ino) return true;
  return a.st_size == b.st_size && FileCrcText(path) == FileCrcText(source);
}

void DeleteInboundFile(const std::string& path) {
  if (int error = DeleteFile(path); error != kDosOk && error != kDosFileNotFound)
    LogIoError(error, path);
}

bool DeleteTicFile(const TicInHand& t) {
  if (int error = DeleteFile(t.TicPath())) {
    LogIoError(error, t.TicPath());
    ConsoleLine("Unbale to delete OLD tic file");
    LogLine("! Unable to delete OLD tic file");
    return false;
  }
  LogLine("* OLD tic file deleted successfully");
  return true;
}

// The name users see for the file: its long name, when it has one.
const std::string& ListedLongName(const TicInHand& t) {
  return t.tic.LongName.empty() ? t.tic.File : t.tic.LongName;
}

// Whether the area lists `alias` as the file of this TIC's long name (its long
// description starts with that name, letter case aside): a long-named file
// released again takes the alias it has. The batch goes in first, so that what it
// holds is seen.
bool ListedUnderLongName(const TicInHand& t, const std::string& db_path, uint16_t wc_area,
                         const std::string& alias) {
  if (!FileExists(db_path + ".DAT")) return false;
  if (t.ctx.batch && !t.ctx.batch->empty()) t.ctx.batch->Commit();
  std::unique_ptr<FileDatabase> db = OpenFileDatabase(db_path, *t.ctx.makewild);
  if (!db) return false;
  FileRecord listed;
  bool found = db->FindListedFile(wc_area, alias, &listed);
  CloseFileDatabase(db);
  const std::string long_name = UpCaseText(ListedLongName(t));
  const std::string description = UpCaseText(listed.LongDescription);
  return found && description.compare(0, long_name.size(), long_name) == 0 &&
         (description.size() == long_name.size() ||
          description[long_name.size()] == '\r' || description[long_name.size()] == '\n');
}

FileRecord BuildFileRecord(const TicInHand& t, uint16_t wc_area, const std::string& name,
                           uint64_t size, const ListedDescription& listed) {
  FileRecord rec;
  rec.FileName = name;
  // Users see the long name of a file that the area lists under a DOS name.
  const std::string& long_name = ListedLongName(t);
  // A DOS name stored in the letter case the area has it in is no long name.
  if (UpCaseText(long_name) != UpCaseText(name)) rec.LongDescription = long_name;
  if (!listed.long_description.empty())
    rec.LongDescription += (rec.LongDescription.empty() ? "" : "\r\n") + listed.long_description;
  if (rec.LongDescription.size() > kFileRecordMaxLongDesc)
    rec.LongDescription.resize(kFileRecordMaxLongDesc);
  rec.FileSize = static_cast<uint32_t>(size);
  NowStamp(rec.UploadStamp);
  rec.SecondStamp = rec.UploadStamp;
  rec.UploaderName = t.ctx.config->Uploader;
  rec.Description = listed.description.substr(0, kDescriptionMax);
  rec.FileAreaNumber = wc_area;
  std::array<std::string, kKeywordCount> words = KeywordsFromDescription(listed.description);
  for (size_t i = 0; i < kKeywordCount; ++i) rec.Keywords[i] = words[i];
  return rec;
}

// The last steps of a TIC: the lists, the announce database and the count. `file_path` is
// empty for a pass-through area, which has no place for the lists.
void FinishTic(const TicInHand& t, const AreaRecord& area, const std::string& file_path) {
  const ConfigRecord& config = *t.ctx.config;
  if (!file_path.empty() && !config.RunLaterFile.empty()) {
    bool opened = false;
    const int error =
        t.ctx.run_later ? t.ctx.run_later->Append(config.RunLaterFile, file_path, &opened)
                        : AppendRunLaterLine(config.RunLaterFile, file_path, &opened);
    if (error) {
      LogIoError(error, config.RunLaterFile);
      // A list that cannot be opened ends the TIC's steps; a failed write or close
      // is reported and the alias list and announce steps still run.
      if (!opened) {
        ++Counters(t.ctx).Processed;
        NextTic();
        return;
      }
    }
  }
  if (!file_path.empty() && !config.AliasFile.empty() && !t.tic.Magic.empty()) {
    if (int error = UpdateAliasList(config.AliasFile, t.tic.Magic, file_path)) {
      ++Counters(t.ctx).Processed;
      LogIoError(error, config.AliasFile);
      NextTic();
      return;
    }
  }
  if (t.Switch(kSwitchUpdateAnnounce) && (area.AreaFlags & kAreaAddToAnnounce)) {
    TicRecord announced = t.tic;  // announced under the name the area lists
    if (!file_path.empty()) announced.File = FileNamePart(file_path);
    AddToAnnounce(t.ctx.home_dir, area.WcFileArea, announced);
  }
  ++Counters(t.ctx).Processed;
  NextTic();
}

// The BBS's record of file area `number`, through what the run keeps of FILEAREA.DAT.
void ReadFileAreaOf(const TossContext& ctx, uint16_t number, FileAreaRecord* fa) {
  if (ctx.file_areas)
    ctx.file_areas->Read(ctx.config->WildCatHome, number, fa);
  else
    ReadFileArea(ctx.config->WildCatHome, number, fa);
}

// A file that came through an area with the duplicate check is recorded with the
// toss, before its TIC goes: a rerun of the same TIC is recognised as such.
void RecordSeen(const TicInHand& t, const AreaRecord& area, const std::string& path) {
  if (t.ctx.dupes) t.ctx.dupes->Record(area, t.tic, path, !t.Switch(kSwitchNoCrc));
}

void PassThrough(const TicInHand& t, const AreaRecord& area, const ForwardResult& sent) {
  DisplayOf(t.ctx).ShowAreaLine("0- PassThrough Area");
  if (sent.sent == 0) {
    // Nothing was queued: deleting the inbound copy would lose the file.
    ++Counters(t.ctx).Bad;
    LogLine("! Pass-through area " + area.AreaTag +
            " has no downlink for this file: TIC and file moved to bad directory");
    MoveToBadAndReport(t);
    return;
  }
  RecordSeen(t, area, t.FilePath());
  if (DeleteTicFile(t)) DeleteInboundFile(t.FilePath());
  FinishTic(t, area, "");
}

// True when the TIC went into the run's batch (it is finished there).
bool TossIntoFileArea(TicInHand* in_hand, const AreaRecord& area, bool forward_recorded) {
  const TicInHand& t = *in_hand;
  const ConfigRecord& config = *t.ctx.config;
  FileAreaRecord fa;
  ReadFileAreaOf(t.ctx, area.WcFileArea, &fa);
  DisplayOf(t.ctx).ShowAreaLine(std::to_string(area.WcFileArea) + "- " + fa.AreaTitle);
  std::string source = t.FilePath();
  std::string area_dir = fa.AreaPath.empty() ? "" : AddBackslash(fa.AreaPath);
  // The area lists DOS names: a long name is stored under an alias, the one it
  // already has when a killed run placed this file there before, or when the
  // area lists it under that alias already (the same name released again).
  const std::string db_path = t.ctx.makewild->FileDbDir + fa.FileDbName;
  std::string dos_name =
      area_dir.empty() ? ""
                       : AreaFileName(area_dir, t.tic.File, [&](const std::string& path) {
                           return HoldsSameFile(path, source) ||
                                  ListedUnderLongName(t, db_path, area.WcFileArea,
                                                      FileNamePart(path));
                         });
  std::string destination = area_dir + dos_name;
  if (t.ctx.batch && t.ctx.batch->Holds(destination)) t.ctx.batch->Commit();
  if (!dos_name.empty() && (area.AreaFlags & kAreaHonourReplaces) && !t.tic.Replaces.empty()) {
    // A file the batch still holds is listed first, so that it can be replaced.
    if (t.ctx.batch) t.ctx.batch->Commit();
    HonourReplaces(area, *t.ctx.makewild, db_path, area_dir, t.tic.Replaces, dos_name,
                   t.tic.File);
  }
  bool replaces_other = false;
  // Without a file-area directory the file would land in the current directory.
  const Placement placement = dos_name.empty() ? Placement::kFailed
                                               : PlaceInFileArea(in_hand, destination,
                                                                 &replaces_other);
  if (placement == Placement::kFailed) {
    ++Counters(t.ctx).Bad;
    ConsoleLine("Unable to Move file: " + t.dir + t.tic.File);
    LogLine("! Unable to Move file: " + t.dir + t.tic.File);
    NextTic();
    return false;
  }
  // A file renamed into place is the one open here; a link or a copy is looked at.
  uint64_t size = t.data_size;
  struct stat st;
  if (placement == Placement::kKept || !t.data.IsOpen()) {
    if (stat(destination.c_str(), &st) != 0) {
      ++Counters(t.ctx).Bad;
      LogLine("! Error file not found in WildCat file directory");
      LogLine("! Problem file: " + destination);
      LogLine("! Tic and File being left in Inbound Directory");
      ConsoleLine("Leaving Tic and file in Inbound Directory");
      NextTic();
      return false;
    }
    size = static_cast<uint64_t>(st.st_size);
  }
  in_hand->data.Close();
  TossBatch::Entry entry{t.ctx, t.dir, t.tic, t.file_path, area, destination, dos_name,
                         db_path,
                         BuildFileRecord(t, area.WcFileArea, dos_name, size,
                                         DescriptionOfFile(destination, dos_name,
                                                           area.AreaFlags, t.tic.Desc,
                                                           config.DizPlaceholders)),
                         replaces_other, placement == Placement::kKept, forward_recorded};
  RecordSeen(t, area, destination);
  if (t.ctx.batch) {
    t.ctx.batch->Add(std::move(entry));
    if (t.ctx.batch->Due()) t.ctx.batch->Commit();
    return true;
  }
  TossBatch one;
  one.Add(std::move(entry));
  one.Commit();
  return true;
}

// The last steps of a TIC once its batch is in the file database.
void FinishFileAreaToss(const TossBatch::Entry& e, FileListing listing) {
  TicRecord tic = e.tic;
  // A description taken from the archive is also the one announced.
  if (e.record.Description != tic.Desc.substr(0, kDescriptionMax))
    tic.Desc = e.record.Description;
  const TicInHand t{e.ctx, e.dir, tic, e.file_path};
  std::string number = std::to_string(e.area.WcFileArea);
  if (UpCaseText(e.dos_name) != UpCaseText(t.tic.File))
    LogLine("* Long name \"" + NameForLog(t.tic.File) + "\" stored as " + e.dos_name);
  if (listing == FileListing::kAdded) {
    ConsoleLine("File Successfully added to WildCat! Database");
    LogLine("* " + e.dos_name + " Successfully added to WildCat! Area Number " + number);
  } else if (listing == FileListing::kReplaced) {
    ConsoleLine("File replaces the listed file in WildCat! Database");
    LogLine("* " + e.dos_name +
            " replaces the listed file of the same name in WildCat! Area Number " + number);
  } else {
    ConsoleLine("File already listed in WildCat! Database");
    LogLine("* " + e.dos_name + " already listed in WildCat! Area Number " + number);
  }
  if (DeleteTicFile(t)) {
    if (e.inbound_kept && t.FilePath() != e.destination) DeleteInboundFile(t.FilePath());
    // The TIC is finished: the record of its forward has served.
    if (e.forward_recorded) RemoveForwardRecord(t.ctx.config->WorkDir, t.dir, t.tic.TicName);
  }
  FinishTic(t, e.area, e.destination);
}

// The FILES.BBS of each area of the batch that keeps one gets the lines of its
// files, in one rewrite per directory. Files already listed get their line again,
// so a TIC met again after a kill between the database and the list still gets
// its line; a list that cannot be written is reported and changes no TIC's outcome.
void UpdateFilesBbsOfBatch(const std::vector<TossBatch::Entry>& entries,
                           const std::vector<std::string>& damaged_db) {
  std::vector<std::string> dirs;
  std::vector<std::vector<FilesBbsEntry>> lines;
  for (size_t i = 0; i < entries.size(); ++i) {
    const TossBatch::Entry& e = entries[i];
    if (!(e.area.AreaFlags & kAreaFilesBbs) || !damaged_db[i].empty()) continue;
    const std::string dir = DirectoryPart(e.destination);
    size_t d = 0;
    while (d < dirs.size() && dirs[d] != dir) ++d;
    if (d == dirs.size()) {
      dirs.push_back(dir);
      lines.emplace_back();
    }
    lines[d].push_back({e.dos_name, e.record.Description, e.record.LongDescription});
  }
  for (size_t d = 0; d < dirs.size(); ++d) {
    if (int error = UpdateFilesBbs(dirs[d], lines[d], {})) {
      LogIoError(error, dirs[d] + kFilesBbsName);
      LogLine("! Unable to update " + dirs[d] + kFilesBbsName +
              ": zkadmin files-bbs write makes it afresh");
    }
  }
}

// The TIC itself must be a regular file: a FIFO or a device would block the run
// and a link would read a file outside the inbound directory. Such an entry is
// never opened (only one that the directory calls a regular file is, without
// following a link or blocking) and stays where it is. A TIC larger than any real
// one goes to the bad directory unread. False when the TIC is done with here;
// else `file` is the TIC, open, or *open_error says why it is not (the read
// reports it).
bool AcceptTicFile(TicInHand* t, const DirEntry& entry, File* file, uint64_t* size,
                   int* open_error) {
  const TossContext& ctx = t->ctx;
  const std::string& dir = t->dir;
  FileKind kind = entry.kind;
  *size = 0;
  *open_error = kDosOk;
  if (kind == FileKind::kRegular) {
    *open_error = file->OpenNoFollow(dir + entry.name, &kind, size, &t->tic_changed);
    if (kind == FileKind::kMissing) return true;
  }
  if (kind != FileKind::kRegular) {
    ++Counters(ctx).Bad;
    ConsoleLine("Tic file " + entry.name + " is " + FileKindText(kind) + ", not read");
    LogLine("! TIC file '" + entry.name + "' is " + FileKindText(kind) +
            ": left where it is, not read");
    NextTic();
    return false;
  }
  if (*size > kMaxTicSize) {
    file->Close();
    ++Counters(ctx).Bad;
    ConsoleLine("Tic file " + entry.name + " is too large, not read");
    LogLine("! TIC file '" + entry.name + "' is larger than " +
            std::to_string(kMaxTicSize) + " bytes: not read");
    MoveToBadAndReport(ctx, dir, entry.name, "");
    return false;
  }
  return true;
}

// The TIC's file must be a regular file too; a link or special file stays where
// it is and the TIC goes to the bad directory alone. False when it is not.
// `kind` is what the file's name was found to be.
bool AcceptDataFile(TicInHand* in_hand, FileKind kind) {
  const TicInHand& t = *in_hand;
  if (t.tic.File.empty()) return true;  // no file: the presence test reports it
  if (kind == FileKind::kRegular) {
    OpenDataFile(in_hand);
    kind = in_hand->data_kind;
  } else {
    in_hand->data_path = t.FilePath();
    in_hand->data_kind = kind;
  }
  if (kind == FileKind::kRegular || kind == FileKind::kMissing) return true;
  ++Counters(t.ctx).Bad;
  ConsoleLine("File specified in " + t.tic.TicName + " is " + FileKindText(kind) + ".");
  LogLine("! File specified in TIC file is " + std::string(FileKindText(kind)) + ": " +
          t.FilePath() + " left where it is");
  MoveToBadAndReport(t.ctx, t.dir, t.tic.TicName, "");
  return false;
}

}  // namespace

TossBatch::~TossBatch() {
  if (log_held_) EndLogBatch();
}

void TossBatch::Add(Entry entry) {
  if (entries_.empty()) first_ = std::chrono::steady_clock::now();
  if (!log_held_) {
    BeginLogBatch();
    log_held_ = true;
  }
  entries_.push_back(std::move(entry));
}

bool TossBatch::Due() const {
  return entries_.size() >= kMaxTics ||
         (!entries_.empty() && std::chrono::steady_clock::now() - first_ >= kMaxAge);
}

bool TossBatch::Holds(const std::string& path) const {
  for (const Entry& e : entries_)
    if (e.file_path == path || e.destination == path) return true;
  return false;
}

void TossBatch::Commit() {
  // The lines gathered since the first TIC of the batch go out with the commit's.
  LogBatch commit_lines;
  if (log_held_) {
    log_held_ = false;
    EndLogBatch();
  }
  std::vector<Entry> entries = std::move(entries_);
  entries_.clear();
  std::vector<FileListing> listing(entries.size(), FileListing::kAlreadyListed);
  // One open, one batch of adds and one close (the flush) per file database.
  std::vector<bool> done(entries.size(), false);
  std::vector<std::string> damaged_db(entries.size());  // the file that is damaged
  for (size_t i = 0; i < entries.size(); ++i) {
    if (done[i]) continue;
    const std::string& db_path = entries[i].db_path;
    std::vector<size_t> members;
    std::vector<FileRecord> records;
    std::vector<bool> replaced_other;
    for (size_t j = i; j < entries.size(); ++j) {
      if (done[j] || entries[j].db_path != db_path) continue;
      done[j] = true;
      members.push_back(j);
      records.push_back(entries[j].record);
      replaced_other.push_back(entries[j].replaced_other_file);
    }
    FileDbFailure failure = FileDbFailure::kNone;
    std::unique_ptr<FileDatabase> db =
        OpenFileDatabase(db_path, *entries[i].ctx.makewild, &failure);
    if (!db && failure != FileDbFailure::kCannotOpen) {
      // A damaged database or word index is never written to: the TICs and their
      // files stay inbound until the sysop has it repaired.
      std::string damaged = db_path + (failure == FileDbFailure::kWordIndexDamaged ? ".QX"
                                       : isam::IsamError() == isam::kCorruptData ? ".DAT"
                                                                                 : ".IX");
      for (size_t k : members) damaged_db[k] = damaged;
      continue;
    }
    if (!db) {
      LogLine("! Could Not Init. " + db_path + ".DAT");
      HaltProgram(1);
    }
    std::vector<FileListing> result = db->EnterFiles(records, replaced_other);
    CloseFileDatabase(db);
    for (size_t k = 0; k < members.size(); ++k) listing[members[k]] = result[k];
  }
  UpdateFilesBbsOfBatch(entries, damaged_db);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (damaged_db[i].empty()) {
      FinishFileAreaToss(entries[i], listing[i]);
      continue;
    }
    // A file renamed into its area goes back beside its TIC, as it came.
    if (!entries[i].inbound_kept && entries[i].file_path != entries[i].destination)
      MoveNoReplace(entries[i].destination, entries[i].file_path);
    ++Counters(entries[i].ctx).Bad;
    if (entries[i].ctx.state) entries[i].ctx.state->exit_level = 1;
    // The line says how to mend it: the rebuild keeps every record that reads.
    const std::string mend = " - rebuild it with \"zkadmin files rebuild " +
                             (entries[i].ctx.home_dir.empty() ? "." : entries[i].ctx.home_dir) +
                             " " + std::to_string(entries[i].record.FileAreaNumber) + "\"";
    ConsoleLine("WildCat! file database damaged: " + damaged_db[i] + mend);
    LogLine("! WildCat! file database damaged: " + damaged_db[i] + mend);
    LogLine("! Tic and File being left in Inbound Directory");
    NextTic();
  }
}

namespace {

// A lookup whose index entry led to a damaged record ("! " line already logged by
// the database) answered "none": the area or sender may well exist, so the TIC is
// neither refused nor its area made anew; it waits inbound, and the run ends with
// level 1 so that the damage is seen.
bool LookupMetDamage(const TicInHand& t, const TicFacts& facts) {
  // Only the lookups this TIC made count (GatherFacts makes them in this order).
  const bool damaged =
      facts.file_present &&
      ((!facts.area && t.ctx.areas->LastFindDamaged()) ||
       (facts.area && !t.tic.AddressOutOfRange && !facts.sender &&
        t.ctx.nodes->LastFindDamaged()));
  if (!damaged) return false;
  ++Counters(t.ctx).Bad;
  if (t.ctx.state) t.ctx.state->exit_level = 1;
  ConsoleLine("Damaged database record: TIC left in inbound directory");
  LogLine("! Tic and File being left in Inbound Directory");
  NextTic();
  return true;
}

// What the verdict is taken on. The CRC is read only when the verdict looks at it;
// `area` and `sender` receive the records found.
TicFacts GatherFacts(TicInHand* in_hand, AreaRecord* area, NodeRecord* sender) {
  const TicInHand& t = *in_hand;
  TicFacts f;
  f.tic = &t.tic;
  f.own_addresses = &t.ctx.config->Address;
  f.kill_unknown = t.ctx.config->KillUnknownTic;
  f.check_crc = !t.Switch(kSwitchNoCrc);
  // A copy taken in place of the named file (renamed, or in its area) is opened
  // in its turn.
  if (t.data_path != t.FilePath()) OpenDataFile(in_hand);
  f.file_present = t.data_kind == FileKind::kRegular;
  f.file_size = t.data_size;
  if (NeedsCrc(f)) f.crc_matches = CrcMatches(in_hand);
  uint32_t ref = 0;
  if (f.file_present && t.ctx.areas->FindByTag(t.tic.Area, &ref, area)) f.area = area;
  if (f.area && !t.tic.AddressOutOfRange &&
      t.ctx.nodes->FindByAddress(t.tic.From, &ref, sender))
    f.sender = sender;
  return f;
}

// The file the TIC names is missing or is another one: a copy that the mailer
// renamed (the name was taken when it arrived) and that has the TIC's size and
// CRC is the file, taken under the TIC's name. True when one was found.
bool TakeRenamedCopy(TicInHand* t) {
  std::string found =
      FindRenamedCopy(t->dir, t->tic.File, t->tic.Crc, ReadSizeValue(t->tic.Size));
  if (found.empty()) return false;
  ConsoleLine("File " + t->tic.File + " found as " + found + ", renamed by the mailer");
  LogLine("* " + NameForLog(t->tic.File) + " taken from " + NameForLog(found) +
          ", a copy the mailer renamed on arrival");
  t->file_path = t->dir + found;
  return true;
}

// Whether the file at `path` in the TIC's file area was placed there by a toss of
// this TIC that did not finish (a killed run renames the file into its area before
// its record is written and its TIC deleted): a regular file that took its name
// there after the TIC arrived, with the TIC's size and (when it is checked) CRC.
bool PlacedByThisTic(const TicInHand& t, const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (t.tic_changed == 0 || ChangeTimeOf(st) < t.tic_changed) return false;
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  if (!t.tic.Size.empty() && !SizeValueMatches(t.tic.Size, size)) return false;
  if (t.Switch(kSwitchNoCrc)) return true;
  return !t.tic.Crc.empty() && FileCrcText(path) == UpCaseText(t.tic.Crc);
}

// The file the TIC names is not in its directory (or is another one), and its
// copy lies in the TIC's file area already: a run that was killed after it moved
// the file there. The toss goes on from there, as it would have: the forward
// record and the file database see to it that nothing is sent or listed twice.
// True when it was found.
bool TakeTossedCopy(TicInHand* t) {
  AreaRecord area;
  uint32_t ref = 0;
  if (t->tic.File.empty() || !t->ctx.areas->FindByTag(t->tic.Area, &ref, &area) ||
      area.WcFileArea == 0)
    return false;
  FileAreaRecord fa;
  ReadFileAreaOf(t->ctx, area.WcFileArea, &fa);
  if (fa.AreaPath.empty()) return false;
  const std::string area_dir = AddBackslash(fa.AreaPath);
  auto placed = [t](const std::string& path) { return PlacedByThisTic(*t, path); };
  const std::string path = area_dir + AreaFileName(area_dir, t->tic.File, placed);
  if (path == area_dir || !placed(path)) return false;
  ConsoleLine("File " + t->tic.File + " found in its file area, placed by an earlier run");
  LogLine("* " + NameForLog(t->tic.File) + " found as " + path +
          ", placed there by an earlier run: its toss is finished now");
  t->file_path = path;
  t->in_area = true;
  return true;
}

// Carries out a verdict: its lines, its count and where the TIC and its file go.
// True when the TIC goes on to be forwarded and tossed.
bool CarryOut(const TicInHand& t, const TicVerdict& v) {
  if (v.counts_bad) ++Counters(t.ctx).Bad;
  if (v.outcome == TicOutcome::kDelete) {
    DeleteFile(t.TicPath());
    if (IsPlainFileName(t.tic.File) && !t.in_area) DeleteFile(t.FilePath());
  }
  for (const std::string& line : v.screen) ConsoleLine(line);
  for (const std::string& line : v.log) LogLine(line);
  switch (v.outcome) {
    case TicOutcome::kAccept:
      return true;
    case TicOutcome::kLeaveInbound:
    case TicOutcome::kDelete:
      NextTic();
      return false;
    case TicOutcome::kToBad:
      MoveToBadAndReport(t);
      return false;
  }
  return false;
}

// True when the TIC went into the batch, which finishes it.
bool ProcessTicSteps(const TossContext& ctx, const DirEntry& entry,
                     const std::string& dir) {
  if (ctx.batch && ctx.batch->Due()) ctx.batch->Commit();
  // The area and node lookups of one TIC check once that nobody changed the
  // databases since the last TIC; the TIC itself changes neither.
  LookupRound area_lookups(ctx.areas), node_lookups(ctx.nodes);
  // The same for the files the run keeps (FILEAREA.DAT): their change events are
  // read once for the TIC.
  ChangeRound kept_files;
  TicInHand t{ctx, dir};
  ProcessingCounters& counters = Counters(ctx);
  File tic_file;
  uint64_t tic_size = 0;
  int error = kDosOk;
  if (!AcceptTicFile(&t, entry, &tic_file, &tic_size, &error)) return false;
  if (error == kDosOk && !tic_file.IsOpen()) error = kDosFileNotFound;
  if (error == kDosOk) error = tic_file.TakeReadShare();
  if (error != kDosOk) LogIoError(error, dir + entry.name);
  if (error != kDosOk || !ReadOpenTic(tic_file, tic_size, kMaxTicSize, &t.tic, &t.text)) {
    ++counters.Bad;
    ConsoleLine("Error reading tic file");
    LogLine("! TIC file not read properly");
    NextTic();
    return false;
  }
  if (int cerr = tic_file.Close()) LogIoError(cerr, dir + entry.name);
  LogLine("*             Area: " + t.tic.Area);
  LogLine("*        File Name: " + NameForLog(t.tic.File));
  if (!t.tic.LongName.empty()) LogLine("*        Long Name: " + NameForLog(t.tic.LongName));
  DisplayOf(ctx).ShowTic(t.tic);

  if (RefuseUnusableName(t)) return false;
  const FileKind kind = TakeReceivedName(&t);
  // A TIC for a file that an earlier TIC of the batch still holds sees that one
  // finished first, as it would have without the batch.
  if (ctx.batch && ctx.batch->Holds(t.FilePath())) ctx.batch->Commit();
  if (!AcceptDataFile(&t, kind)) return false;
  AreaRecord area;
  NodeRecord sender;
  TicFacts facts = GatherFacts(&t, &area, &sender);
  if (FileFailsItsTic(facts) && (TakeTossedCopy(&t) || TakeRenamedCopy(&t)))
    facts = GatherFacts(&t, &area, &sender);
  if (LookupMetDamage(t, facts)) return false;
  if (!facts.area && CreateAreaOnArrival(ctx, facts, t.text, &area, &sender)) {
    facts.area = &area;
    facts.sender = &sender;
  }
  if (!CarryOut(t, JudgeTic(facts))) return false;
  if (ctx.dupes && ctx.dupes->IsDuplicate(area, t.tic, t.FilePath(), !t.Switch(kSwitchNoCrc))) {
    ++counters.Bad;
    MoveToBadAndReport(t);
    return false;
  }
  TicRecord forwarded = t.tic;
  forwarded.File =
      ForwardedName(OutboundOf(ctx), ctx.config->QueueDir, t.tic.File, t.short_name);
  ForwardResult sent = ForwardInRun(ctx, area, forwarded, dir, t.FilePath(),
                                    t.text.empty() ? nullptr : &t.text);
  if (sent.name_unsendable) MoveToBadAndReport(t);
  if (!sent.go_on) return false;
  if (area.WcFileArea != 0) return TossIntoFileArea(&t, area, sent.recorded);
  PassThrough(t, area, sent);
  return false;
}

}  // namespace

void ProcessTic(const TossContext& ctx, const DirEntry& entry, const std::string& dir) {
  // A TIC that is gone (tossed, passed through, moved away) is finished: the record
  // of its forward has served. One that went into the batch is seen to there.
  if (!ProcessTicSteps(ctx, entry, dir) && !PathExists(dir + entry.name))
    RemoveForwardRecord(ctx.config->WorkDir, dir, entry.name);
}

}  // namespace zk
