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

#include "core/console.h"
#include "wildcat/filedb.h"
#include "wildcat/nodeinfo.h"

namespace {

namespace fs = std::filesystem;

const char* const kWords[] = {"utility", "archive", "game",   "demo",  "text",  "dos",
                              "windows", "source",  "editor", "music", "image", "news"};

zk::FileRecord MakeFile(int i) {
  zk::FileRecord r;
  r.FileName = "F" + std::to_string(i) + ".ZIP";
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
  explicit Fixture(int files) {
    char tmpl[] = "/tmp/zk-filedb-bench-XXXXXX";
    dir_ = std::string(mkdtemp(tmpl)) + "/";
    zk::NodeInfoRecord r;
    uint8_t image[zk::kNodeInfoRecordSize];
    zk::EncodeNodeInfo(r, image);
    zk::WriteWholeFile(dir_ + "NODEINFO.DAT",
                       std::string(reinterpret_cast<char*>(image), sizeof image));
    makewild_.NodeInfoDir = dir_;
    db_ = zk::OpenFileDatabase(dir_ + "ALLFILES", makewild_);
    for (next_ = 0; next_ < files; ++next_) db_->AddFile(MakeFile(next_));
  }
  ~Fixture() {
    zk::CloseFileDatabase(db_);
    fs::remove_all(dir_);
  }
  bool AddNext() { return db_->AddFile(MakeFile(next_++)); }

 private:
  std::string dir_;
  zk::MakewildRecord makewild_;
  std::unique_ptr<zk::FileDatabase> db_;
  int next_ = 0;
};

void BM_AddFile(benchmark::State& state) {
  Fixture fixture(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (!fixture.AddNext()) state.SkipWithError("add refused");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddFile)
    ->Arg(0)
    ->Arg(100000)
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
