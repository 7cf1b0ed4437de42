// crashmail as a real peer in end-to-end tests: its configuration for our system
// and the flow files it leaves in a BinkleyTerm outbound.
#pragma once

#include <map>
#include <set>
#include <string>

namespace zk::test {

// True when crashmail is on PATH (scripts/bootstrap.sh installs it).
bool CrashmailInstalled();

// crashmail's configuration: our system 2:250/100, three linked systems (2:250/3,
// 2:250/7, 2:250/9.1), each routed to itself, `netmail_dir` as its *.msg netmail
// area; its own files and directories (inbound, outbound, tmp) below `dir`, which
// ends in "/".
std::string CrashmailPrefs(const std::string& dir, const std::string& netmail_dir);

// Flow files of the outbound: their path below the outbound -> the file names
// they list (without the directory and the send-and-delete mark).
std::map<std::string, std::set<std::string>> FlowFiles(const std::string& outbound);

// Runs "crashmail SCAN" over `netmail_dir` in a fresh set of its directories below
// `dir` and returns the flow files it made; false (after a test failure) when
// crashmail fails.
bool RunCrashmailScan(const std::string& dir, const std::string& netmail_dir,
                      std::map<std::string, std::set<std::string>>* flows);

}  // namespace zk::test
