// A sample installation for end-to-end tests of the FILE run: made by
// `zkadmin init`, with areas and nodes added through zkadmin, TIC files dropped
// into the inbound directories, and the real `zelkor` run on it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testing/test_support.h"

namespace zk::test {

struct TicFields {
  std::string area = "TESTAREA";
  std::string file = "HELLO.ZIP";
  std::string desc = "A test file";
  std::string from = "2:250/1";
  std::string origin = "2:250/1";
  std::string pw = "SECRET";
  std::string crc;  // empty: the right CRC of the file's data
  std::string magic;
  std::string replaces;
  std::vector<std::string> extra_lines;  // e.g. "Path 2:250/1 ...", "Seenby 2:250/1"
  bool with_crc_line = true;
};

class Installation {
 public:
  explicit Installation(const std::string& extra_init_args = "");
  // The installation's home directory (ends in "/").
  const std::string& home() const { return home_; }
  std::string operator/(const std::string& name) const { return home_ + name; }

  // zkadmin with HOME inserted after the command words; fails the test on error.
  std::string Admin(const std::vector<std::string>& words_then_args,
                    bool expect_ok = true);
  int AddArea(const std::string& tag, int wcarea, const std::string& recv,
              const std::string& send, int flags = 16);
  int AddNode(const std::string& address, const std::string& ticpw, int flags = 9,
              const std::string& sysop = "Sysop Name");

  // Writes a TIC named `tic_name` and its file (data) into `dir` (e.g. "inbound/").
  std::string DropTic(const std::string& dir, const std::string& tic_name,
                      const TicFields& fields, const std::string& data);

  RunResult Zelkor(const std::vector<std::string>& args, int timeout_seconds = 120);
  std::string Log() const;  // the activity log
  std::vector<std::string> Files(const std::string& dir) const {
    return ListDir(home_ + dir);
  }
  // Sets a byte of ZKCONFIG.DAT (e.g. KillUnknownTic at 1076).
  void SetConfigByte(size_t offset, uint8_t value);

 private:
  TempDir dir_;
  std::string home_ = dir_ / "bbs/";
};

uint32_t Crc32Of(const std::string& data);
std::string CrcText(const std::string& data);  // 8 upper-case hex digits
// Lines of "zkadmin dump" output.
std::vector<std::string> JsonLines(const std::string& text);
// The value text of "key":... in one JSON line (a string without quotes, or a raw value).
std::string JsonField(const std::string& line, const std::string& key);

}  // namespace zk::test
