// Fills a Wildcat! file database with COUNT files, for the scale benchmark of the
// toss: make_filedb WILDCAT_HOME DATABASE_PATH AREA COUNT
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/datetime.h"
#include "wildcat/filedb.h"
#include "wildcat/makewild.h"

namespace {

// An eight-character name for file i, different for every i, its letters mixed
// by a multiplicative hash.
std::string SpreadName(long i) {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  uint64_t v = static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ull;
  std::string name;
  for (int k = 0; k < 5; ++k, v >>= 6) name += kLetters[v % 26];
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03ld", i % 1000);
  return name + digits;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: make_filedb WILDCAT_HOME DATABASE_PATH AREA COUNT\n");
    return 2;
  }
  zk::MakewildRecord makewild;
  if (!zk::ReadMakewild(argv[1], &makewild)) return 1;
  auto db = zk::OpenFileDatabase(argv[2], makewild);
  if (!db) return 1;
  int area = std::atoi(argv[3]);
  long count = std::atol(argv[4]);
  const char* words[] = {"utility", "archive", "nodelist", "game", "text", "editor",
                         "driver",  "update",  "patch",    "demo", "music", "graphics"};
  for (long i = 0; i < count; ++i) {
    zk::FileRecord rec;
    // Names spread over the word index as real ones do: the index hashes a word by
    // its first three characters into a bucket and keeps an unbalanced tree per
    // bucket, so thousands of names with one prefix would make one long chain.
    rec.FileName = SpreadName(i) + ".ZIP";
    rec.FileSize = static_cast<uint32_t>(1000 + i % 5000);
    zk::NowStamp(rec.UploadStamp);
    rec.SecondStamp = rec.UploadStamp;
    rec.UploaderName = "Zelkor";
    rec.Description = std::string(words[i % 12]) + " " + words[(i / 12) % 12] + " release " +
                      std::to_string(i);
    rec.FileAreaNumber = static_cast<uint16_t>(area);
    rec.Keywords[0] = words[i % 12];
    db->AddFile(rec);
    if (i % 10000 == 0) std::fprintf(stderr, "\r%ld files", i);
  }
  std::fprintf(stderr, "\r%ld files\n", count);
  zk::CloseFileDatabase(db);
  return 0;
}
