// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

// zkadmin: sets up installations, scripts changes and shows the binary files.
//
// The command table below is the one description of every command: the dispatch,
// `zkadmin --help`, `zkadmin help COMMAND` and (kept equal by the tests) the
// synopsis of the manual page all come from it.
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "zkadmin/commands.h"
#include "core/halt.h"
#include "core/version.h"

namespace zk::admin {

int CommandError(const std::string& message) {
  std::cerr << "zkadmin: " << message << "\n";
  return 1;
}

namespace {

struct Option {
  const char* name;   // without "--"
  const char* value;  // the value's placeholder
  const char* text;
};

struct Command {
  const char* word1;
  const char* word2;  // nullptr for one-word commands
  int (*run)(const Args&);
  const char* arguments;  // required words and options
  std::vector<Option> options;
  const char* summary;
};

const std::vector<Option> kAreaOptions = {
    {"desc", "TEXT", "the description (at most 55 characters)"},
    {"wcarea", "N", "the BBS file area that keeps the files; 0 passes them through"},
    {"group", "G", "the group, 1 to 20 (default 1)"},
    {"flags", "N",
     "1 announce, 2 virus scan, 4 area manager, 8 duplicate check, 16 active, "
     "256 FILES.BBS, 512 DIZ for empty Desc, 1024 DIZ first, 2048 Replaces, "
     "4096 Replaces masks (default 16)"},
    {"secflags", "LIST", "security flags, 1 to 20"},
    {"recv", "LIST", "the node numbers the area receives from"},
    {"send", "LIST", "the node numbers the area sends to"},
};

const std::vector<Option> kNodeOptions = {
    {"sysop", "NAME", "the sysop's name"},
    {"ticpw", "PW", "the password of its TIC files"},
    {"mgrpw", "PW", "the area-manager password (none: never served)"},
    {"flags", "N",
     "1 send TIC files, 2 direct, 4 area manager, 8 active, 16 notify, 32 crash, "
     "64 hold, 128 add to new areas, 256 paused, 512 uplink for requests, "
     "1024 may create areas (default 9)"},
    {"groups", "LIST", "the groups it may use, 1 to 20"},
    {"secflags", "LIST", "security flags, 1 to 20"},
    {"aka", "N", "the address of ours it is sent from, 0 to 20 (default 0: main)"},
    {"template", "NAME", "its notify template"},
};

std::vector<Option> With(Option first, const std::vector<Option>& rest) {
  std::vector<Option> all{first};
  all.insert(all.end(), rest.begin(), rest.end());
  return all;
}

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"init", nullptr, CmdInit, "DIR",
       {{"address", "Z:N/N.P", "the main address (default 2:250/100.0)"},
        {"file-areas", "N", "how many BBS file areas (default 3)"},
        {"outbound", "OUTDIR",
         "send through the BinkleyTerm-style outbound OUTDIR that binkd reads"}},
       "Lays out a complete installation in DIR (empty or missing)."},
      {"area", "add", CmdAreaAdd, "HOME --tag TAG", kAreaOptions,
       "Adds an echo area and prints its number."},
      {"area", "set", CmdAreaSet, "HOME TAG",
       With({"tag", "TAG", "a new tag"}, kAreaOptions),
       "Changes the given fields of an echo area."},
      {"node", "add", CmdNodeAdd, "HOME --address Z:N/N[.P]", kNodeOptions,
       "Adds a linked node and prints its number (1 to 104)."},
      {"node", "set", CmdNodeSet, "HOME ADDRESS",
       With({"address", "Z:N/N[.P]", "a new address"}, kNodeOptions),
       "Changes the given fields of a linked node."},
      {"wildcat", "set", CmdWildcatSet, "HOME",
       {{"bbs", "NAME", "the BBS's name (at most 30 characters)"},
        {"sysop", "NAME", "the sysop's name (at most 66 characters)"},
        {"phone", "TEXT", "the BBS's phone number (at most 25 characters)"}},
       "Sets the BBS's name, sysop and phone in MAKEWILD.DAT, for a system without "
       "a real Wildcat!\n(replies and notify messages name them)."},
      {"config", "set", CmdConfigSet, "HOME FIELD VALUE", {},
       "Sets one field of ZKCONFIG.DAT with the editor's rules."},
      {"check", nullptr, CmdCheck, "HOME", {},
       "Reads the configuration, the databases, the name files, the templates and the\n"
       "directories and prints one line for each problem, or \"no problems found\".\n"
       "Exit 1 when there is a problem. It only reads, so it may run beside the programs."},
      {"last-run", nullptr, CmdLastRun, "HOME",
       {{"json", "", "one JSON object a run (JSON Lines)"}},
       "What the last run of each program did, from the activity log: when it started,\n"
       "how long it took, its error level, its counts and every \"! \" and \"% \" line."},
      {"dump", "config", CmdDumpConfig, "HOME", {},
       "Every field of ZKCONFIG.DAT as one JSON object."},
      {"dump", "areas", CmdDumpAreas, "HOME", {},
       "Every echo area in key order, as JSON Lines."},
      {"dump", "nodes", CmdDumpNodes, "HOME", {},
       "Every linked node in key order, as JSON Lines."},
      {"dump", "files", CmdDumpFiles, "HOME N", {},
       "The BBS file database of file area N."},
      {"dump", "words", CmdDumpWords, "HOME N WORD", {},
       "The word index entries of one word in file area N."},
      {"files", "rebuild", CmdFilesRebuild, "HOME N", {},
       "Makes the file database of file area N afresh from its records."},
      {"dump", "announce", CmdDumpAnnounce, "HOME", {}, "The records of ANNOUNCE.DAT."},
      {"dump", "dupes", CmdDumpDupes, "HOME [TAG]", {},
       "The records of the duplicate check."},
      {"dupe", "delete", CmdDupeDelete, "HOME TAG NAME", {},
       "Forgets one file of one area, so that it can be tossed again."},
      {"list", "files", CmdListFiles, "HOME [N]",
       {{"format", "text|json", "text (default) or JSON Lines"},
        {"html", "FILE", "write one static HTML page to FILE instead"},
        {"title", "T", "the page's title (default Files)"}},
       "The files of file area N, or of every area, for people."},
      {"files-bbs", "write", CmdFilesBbsWrite, "HOME [N]", {},
       "Writes FILES.BBS of file area N, or of every area, from its file database."},
      {"announce", nullptr, CmdAnnounce, "HOME",
       {{"msg-dir", "DIR", "write a stored message into DIR"},
        {"text", "FILE", "write a plain text file instead"},
        {"from", "NAME", "the message's From (default: Announce Setup, else Zelkor)"},
        {"to", "NAME", "the message's To (default: Announce Setup, else All)"},
        {"subject", "S", "the subject (default: Announce Setup, else New files)"},
        {"pack", "yes|no", "take the announced records out of ANNOUNCE.DAT (default no)"}},
       "Announces the files that came since the last announcement."},
      {"dump", "msg", CmdDumpMsg, "FILE", {}, "One stored netmail message."},
      {"dump", "conference", CmdDumpConference, "HOME [N]", {},
       "The messages of a conference (default: the netmail conference)."},
      {"post", nullptr, CmdPost,
       "HOME --from NAME --from-addr A --to NAME --to-addr A --subject S",
       {{"text-file", "F", "the message text (default: empty)"}},
       "Adds a message to the BBS's netmail conference and prints its number."},
  };
  return commands;
}

std::string CommandWords(const Command& c) {
  return c.word2 ? std::string(c.word1) + " " + c.word2 : std::string(c.word1);
}

// "--name VALUE", or "--name" for an option without a value.
std::string OptionWords(const Option& o) {
  return std::string("--") + o.name + (*o.value ? " " : "") + o.value;
}

std::string UsageLine(const Command& c) {
  std::string line = "zkadmin " + CommandWords(c) + " " + c.arguments;
  for (const Option& o : c.options)
    line += " [" + OptionWords(o) + "]";
  return line;
}

std::string OverviewText() {
  std::string text = "usage:\n";
  for (const Command& c : Commands()) text += "  " + UsageLine(c) + "\n";
  text +=
      "  zkadmin help [COMMAND]\n"
      "  zkadmin --version\n"
      "\n"
      "HOME is a home directory, the one that holds ZKCONFIG.DAT. LIST is a\n"
      "comma-separated list of numbers (--send 1,3,7).\n"
      "`zkadmin help COMMAND` (or `zkadmin COMMAND --help`) explains its options.\n"
      "See the manual page: man zkadmin\n";
  return text;
}

std::string CommandHelpText(const Command& c) {
  std::string text = "usage: " + UsageLine(c) + "\n\n" + c.summary + "\n";
  if (!c.options.empty()) text += "\nOptions:\n";
  for (const Option& o : c.options) {
    std::string head = "  " + OptionWords(o);
    if (head.size() < 22) head.resize(22, ' ');
    else head += "  ";
    text += head + o.text + "\n";
  }
  return text;
}

// help [WORD [WORD]]: every command, or those that begin with the words given.
int Help(const std::vector<std::string>& words) {
  if (words.empty()) {
    std::cout << OverviewText();
    return 0;
  }
  std::string text;
  for (const Command& c : Commands()) {
    if (words[0] != c.word1) continue;
    if (words.size() >= 2 && (!c.word2 || words[1] != c.word2)) continue;
    text += (text.empty() ? "" : "\n") + CommandHelpText(c);
  }
  if (text.empty() || words.size() > 2) {
    std::string asked = words[0] + (words.size() > 1 ? " " + words[1] : "");
    return CommandError("no command " + asked + " (zkadmin --help lists them)");
  }
  std::cout << text;
  return 0;
}

int Usage() {
  std::cerr << OverviewText();
  return 1;
}

bool AsksForHelp(const std::vector<std::string>& words) {
  for (const std::string& w : words)
    if (w == "--help") return true;
  return false;
}

}  // namespace

int RunCommand(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  if (words.empty()) return Usage();
  if (words[0] == "--help") return Help({});
  if (words[0] == "help") return Help(Args(words.begin() + 1, words.end()));
  if (words[0] == "--version") {
    std::cout << "zkadmin (" << kProgramName << ") " << kProgramVersion << "\n";
    return 0;
  }
  for (const Command& c : Commands()) {
    if (words[0] != c.word1) continue;
    size_t skip = c.word2 ? 2 : 1;
    if (c.word2 && (words.size() < 2 || words[1] != c.word2)) continue;
    Args rest(words.begin() + skip, words.end());
    if (AsksForHelp(rest)) {
      std::cout << CommandHelpText(c);
      return 0;
    }
    return c.run(rest);
  }
  CommandError("unknown command: " + words[0] + (words.size() > 1 ? " " + words[1] : ""));
  return Usage();
}

int Main(int argc, char** argv) {
  // A fatal error of any layer (a damaged message base, a lock never granted) is a
  // failed command: one line on standard error and exit 1, through the exit
  // procedure that gives the configuration back.
  SetFatalHandler([](int code, std::string_view text) {
    CommandError(std::string(text) + " Code - " + std::to_string(code));
    HaltProgram(1);
  });
  try {
    return RunCommand(argc, argv);
  } catch (const std::exception& e) {
    CommandError(e.what());
    HaltProgram(1);
  }
}

}  // namespace zk::admin

int main(int argc, char** argv) { return zk::admin::Main(argc, argv); }
