#include "tests/e2e/zelkor_e2e_support.h"

#include <gtest/gtest.h>

#include <regex>

namespace zk::test {

Installation::Installation() {
  RunResult r = RunProgram({BinPath("zkadmin"), "init", dir_.path()});
  if (r.exit_code != 0) ADD_FAILURE() << "zkadmin init failed: " << r.err;
}

RunResult Installation::Zelkor(const std::vector<std::string>& args,
                               const std::vector<std::string>& env) const {
  std::vector<std::string> argv = {dir_ / "zelkor"};
  argv.insert(argv.end(), args.begin(), args.end());
  RunOptions options;
  options.cwd = dir_.path();
  options.env = {std::string("ZK_TEST_NOW=") + kPinnedNow};
  options.env.insert(options.env.end(), env.begin(), env.end());
  return RunProgram(argv, options);
}

ConfigRecord Installation::Config() const {
  std::string bytes = ConfigBytes();
  bytes.resize(kConfigRecordSize, '\0');
  return DecodeConfig(reinterpret_cast<const uint8_t*>(bytes.data()));
}

void Installation::WriteConfig(const ConfigRecord& rec) const {
  uint8_t image[kConfigRecordSize];
  EncodeConfig(rec, image);
  WriteFile(dir_ / "ZKCONFIG.DAT",
            std::string(reinterpret_cast<char*>(image), sizeof image));
}

std::string Banner() {
  return "\nZelkor v1.0.g2.  - Tic Processor for WildCat v4.+"
         "\nCopyright (c) the Zelkor developers.  Free software for FidoNet sysops.";
}

std::string PinTimes(std::string text) {
  static const std::regex moved("09:05:(0[3-9]|[1-5][0-9])  on  Tues Spt 3 2024");
  return std::regex_replace(text, moved, kPinnedStamp);
}

}  // namespace zk::test
