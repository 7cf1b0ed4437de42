// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

// Adding a file and its words to a file database: the cost on an empty database
// against the cost on one that already holds 100,000 files. The goal is at most
// twice the empty cost at 100,000.
//
//   build-release/bench/filedb_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/console.h"
#include "wildcat/filedb.h"
#include "wildcat/nodeinfo.h"

namespace {

namespace fs = std::filesystem;

const char* const kWords[] = {"utility", "archive", "game",   "demo",  "text",  "dos",
                              "windows", "source",  "editor", "music", "image", "news"};

// Names like a real file area's: mostly distinct 8-letter stems, so that the quick
// index's buckets fill evenly.
std::string RandomName(int i) {
  uint64_t x = static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ull + 12345;
  std::string name;
  for (int k = 0; k < 8; ++k) {
    x ^= x >> 29;
    x *= 0xBF58476D1CE4E5B9ull;
    name += static_cast<char>('A' + (x >> 40) % 26);
  }
  return name + ".ZIP";
}

// `sequential`: F0.ZIP, F1.ZIP, ... (a stress of few buckets); otherwise random stems.
zk::FileRecord MakeFile(int i, bool sequential) {
  zk::FileRecord r;
  r.FileName = sequential ? "F" + std::to_string(i) + ".ZIP" : RandomName(i);
  r.FileSize = 1000 + static_cast<uint32_t>(i);
  r.FileAreaNumber = static_cast<uint16_t>(1 + i % 20);
  r.UploadStamp = {static_cast<uint16_t>(45000 + i / 86400),
                   static_cast<uint32_t>(i % 86400)};
  r.SecondStamp = r.UploadStamp;
  r.UploaderName = "Zelkor";
  r.Description = std::string(kWords[i % 12]) + " " + kWords[(i / 12) % 12] +
                  " release v" + std::to_string(i % 97) + " build" + std::to_string(i);
  r.Keywords[0] = kWords[(i / 7) % 12];
  return r;
}

class Fixture {
 public:
  Fixture(int files, bool sequential) : sequential_(sequential) {
    char tmpl[] = "/tmp/zk-filedb-bench-XXXXXX";
    dir_ = std::string(mkdtemp(tmpl)) + "/";
    zk::NodeInfoRecord r;
    uint8_t image[zk::kNodeInfoRecordSize];
    zk::EncodeNodeInfo(r, image);
    zk::WriteWholeFile(dir_ + "NODEINFO.DAT",
                       std::string(reinterpret_cast<char*>(image), sizeof image));
    makewild_.NodeInfoDir = dir_;
    db_ = zk::OpenFileDatabase(dir_ + "ALLFILES", makewild_);
    for (next_ = 0; next_ < files; ++next_) db_->AddFile(MakeFile(next_, sequential_));
  }
  ~Fixture() {
    zk::CloseFileDatabase(db_);
    fs::remove_all(dir_);
  }
  bool AddNext() { return db_->AddFile(MakeFile(next_++, sequential_)); }
  // The next `count` files in one call, as the toss enters a batch.
  bool AddNextBatch(int count) {
    std::vector<zk::FileRecord> batch;
    for (int i = 0; i < count; ++i) batch.push_back(MakeFile(next_++, sequential_));
    for (bool added : db_->AddFiles(batch))
      if (!added) return false;
    return true;
  }

 private:
  bool sequential_;
  std::string dir_;
  zk::MakewildRecord makewild_;
  std::unique_ptr<zk::FileDatabase> db_;
  int next_ = 0;
};

void BM_AddFile(benchmark::State& state) {
  Fixture fixture(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    if (!fixture.AddNext()) state.SkipWithError("add refused");
  }
  state.SetItemsProcessed(state.iterations());
}
// Arguments: files already in the database, sequential names (1) or random (0).
BENCHMARK(BM_AddFile)
    ->ArgNames({"files", "sequential"})
    ->Args({0, 0})
    ->Args({100000, 0})
    ->Args({0, 1})
    ->Args({100000, 1})
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

// A batch of 64 files per iteration, added in one call (one lock hold of the
// database and one of its word index), as the toss adds them.
void BM_AddFileBatch(benchmark::State& state) {
  constexpr int kBatch = 64;
  Fixture fixture(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    if (!fixture.AddNextBatch(kBatch)) state.SkipWithError("add refused");
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_AddFileBatch)
    ->ArgNames({"files", "sequential"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
