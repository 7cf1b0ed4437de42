/*
 * Builds a throwaway installation in a temporary directory and drives the real programs on it, so
 * tests see only what those programs print and leave on disk. The constructor runs init first,
 * since the other methods work on the home directory it fills. Admin is the one route for setup
 * and dumps; its output goes to the callers, who read it as a record number or pass it through the
 * JSON helpers. DropTic writes input directly, and its CRC line comes from the same helpers a test
 * can call.
 */
#include "tests/e2e/pipeline_support.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/dir.h"

namespace zk::test {

Installation::Installation(const std::string& extra_init_args) {
  // init wants an empty or missing directory: the installation goes below the
  // temporary directory.
  std::vector<std::string> argv = {BinPath("zkadmin"), "init", home_};
  // Splits on whitespace only, with no quoting, so a single argument cannot contain a space.
  std::istringstream extra(extra_init_args);
  for (std::string w; extra >> w;) argv.push_back(w);
  RunResult r = RunProgram(argv);
  // A failed init is recorded but does not stop the constructor; the test goes on with whatever
  // init left.
  EXPECT_EQ(r.exit_code, 0) << r.err;
}

std::string Installation::Admin(const std::vector<std::string>& words, bool expect_ok) {
  // Commands are "group verb HOME args..." or "verb HOME args...".
  std::vector<std::string> argv = {BinPath("zkadmin")};
  // HOME goes after the command words: {"area", "add", "--tag", "X"} runs as "area add HOME --tag
  // X", while "post" is a single command word. The list must not be empty.
  size_t command_words = (words[0] == "post") ? 1 : 2;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i == command_words) argv.push_back(home());
    argv.push_back(words[i]);
  }
  // The loop inserts HOME only in front of a further word, so {"dump", "announce"} gets it here,
  // at the end.
  if (words.size() == command_words) argv.push_back(home());
  RunResult r = RunProgram(argv);
  if (expect_ok) {
    EXPECT_EQ(r.exit_code, 0) << "zkadmin failed: " << r.err;
  }
  return r.out;
}

int Installation::AddArea(const std::string& tag, int wcarea, const std::string& recv,
                          const std::string& send, int flags) {
  std::string out =
      Admin({"area", "add", "--tag", tag, "--wcarea", std::to_string(wcarea), "--recv",
             recv, "--send", send, "--flags", std::to_string(flags)});
  // Output that does not start with a number gives 0, which a caller comparing against an expected
  // number sees as a mismatch.
  return std::atoi(out.c_str());
}

int Installation::AddNode(const std::string& address, const std::string& ticpw, int flags,
                          const std::string& sysop) {
  std::string out = Admin({"node", "add", "--address", address, "--ticpw", ticpw,
                           "--flags", std::to_string(flags), "--sysop", sysop});
  return std::atoi(out.c_str());
}

std::string Installation::DropTic(const std::string& dir, const std::string& tic_name,
                                  const TicFields& fields, const std::string& data) {
  std::string text = "Area " + fields.area + "\r\nFile " + fields.file + "\r\n";
  if (!fields.desc.empty()) text += "Desc " + fields.desc + "\r\n";
  // An empty crc is computed from the data; any other text is written unchanged, which lets a test
  // force a mismatch.
  if (fields.with_crc_line)
    text += "Crc " + (fields.crc.empty() ? CrcText(data) : fields.crc) + "\r\n";
  if (!fields.magic.empty()) text += "Magic " + fields.magic + "\r\n";
  if (!fields.replaces.empty()) text += "Replaces " + fields.replaces + "\r\n";
  text += "Origin " + fields.origin + "\r\nFrom " + fields.from + "\r\n";
  text += "Created by TestHatch 1.0\r\n";
  for (const std::string& line : fields.extra_lines) text += line + "\r\n";
  text += "Pw " + fields.pw + "\r\n";
  // The parts are joined without a separator, so dir must end in "/".
  WriteFile(home_ + dir + tic_name, text);
  WriteFile(home_ + dir + fields.file, data);
  return text;
}

RunResult Installation::Zelkor(const std::vector<std::string>& args,
                               int timeout_seconds) {
  std::vector<std::string> argv = {home() + "zelkor"};
  argv.insert(argv.end(), args.begin(), args.end());
  RunOptions options;
  options.timeout_seconds = timeout_seconds;
  return RunProgram(argv, options);
}

std::string Installation::Log() const { return ReadFileOrEmpty(home() + "ZELKOR.LOG"); }

void Installation::SetConfigByte(size_t offset, uint8_t value) {
  // Opening for both reading and writing keeps the existing bytes; output mode alone would
  // truncate the file.
  std::fstream f(home() + "ZKCONFIG.DAT",
                 std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(static_cast<std::streamoff>(offset));
  f.put(static_cast<char>(value));
}

uint32_t Crc32Of(const std::string& data) {
  return static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(data.data()),
                                     static_cast<uInt>(data.size())));
}

std::string CrcText(const std::string& data) {
  char buf[16];
  // Zero padding keeps the width fixed: 0x1A2B becomes "00001A2B".
  std::snprintf(buf, sizeof buf, "%08X", Crc32Of(data));
  return buf;
}

std::vector<std::string> JsonLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// This is a text search, not a parser: it takes the first match of the quoted key directly
// followed by a colon. A missing key returns a marker naming it, so a failed comparison shows
// which field was absent.
std::string JsonField(const std::string& line, const std::string& key) {
  std::string needle = "\"" + key + "\":";
  size_t at = line.find(needle);
  if (at == std::string::npos) return "<missing " + key + ">";
  at += needle.size();
  if (line[at] == '"') {
    std::string value;
    for (size_t i = at + 1; i < line.size() && line[i] != '"'; ++i) {
      // Skips the backslash and keeps the next character, so an escaped quote does not end the
      // value.
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      value += line[i];
    }
    return value;
  }
  size_t end = at;
  int depth = 0;
  while (end < line.size()) {
    char c = line[end];
    if (c == '[') ++depth;
    if (c == ']') --depth;
    // Commas inside brackets belong to the value: for "a":[1,2],"b":3 the depth is 1 at the inner
    // comma and 0 at the one after the bracket, giving [1,2].
    if (depth == 0 && (c == ',' || c == '}')) break;
    ++end;
  }
  if (end < line.size() && line[end] == ']') ++end;
  return line.substr(at, end - at);
}

}  // namespace zk::test
