// Helpers shared by the foundation end-to-end tests: a fresh `zkadmin init`
// installation in a temporary directory and runs of its zelkor link.
#pragma once

#include <string>
#include <vector>

#include "core/config.h"
#include "testing/test_support.h"

namespace zk::test {

// The pinned clock of the runs whose log blocks are compared byte for byte.
inline constexpr char kPinnedNow[] = "2024-09-03 09:05:03";
inline constexpr char kPinnedStamp[] = "09:05:03  on  Tues Spt 3 2024";

class Installation {
 public:
  Installation();
  const std::string& home() const { return dir_.path(); }
  std::string operator/(const std::string& name) const { return dir_ / name; }

  // Runs home/zelkor with the arguments and the pinned clock.
  RunResult Zelkor(const std::vector<std::string>& args,
                   const std::vector<std::string>& env = {}) const;

  std::string ConfigBytes() const { return ReadFileOrEmpty(dir_ / "ZKCONFIG.DAT"); }
  ConfigRecord Config() const;
  void WriteConfig(const ConfigRecord& rec) const;
  std::string Log() const { return ReadFileOrEmpty(dir_ / "ZELKOR.LOG"); }

 private:
  TempDir dir_;
};

// The banner lines as the console writes them.
std::string Banner();
// Replaces the seconds of pinned time stamps that the clock has moved on (a slow
// run) with the pinned value, so that a block can be compared whole.
std::string PinTimes(std::string text);

}  // namespace zk::test
