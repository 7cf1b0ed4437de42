// zkconfig's group and security-flag names and its global modify, as a sysop uses
// them: the real program under tmux at 80 x 25 on a sample installation. The names
// are read back from GROUPS.DAT and SECFLAGS.DAT, the modified records with zkadmin
// dump areas|nodes, field by field.
#include <gtest/gtest.h>

#include "db/names.h"
#include "tests/e2e/zelkor_e2e_support.h"
#include "tests/e2e/zkconfig_run.h"

namespace zk::test {
namespace {

constexpr char kMenu[] = "Globally Modify";

void Text(ZkconfigRun& z, const std::string& text) { z.pane().SendKeys({"-l", "--", text}); }

// Moves the main menu's bar down `downs` rows and opens the entry.
void OpenEntry(ZkconfigRun& z, int downs, const std::string& shows) {
  z.WaitFor(kMenu);
  for (int i = 0; i < downs; ++i) z.pane().SendKeys({"Down"});
  z.Keys({"Enter"}, shows);
}

void Quit(ZkconfigRun& z) {
  z.pane().SendKeys({"Escape"});
  EXPECT_EQ(z.ExitCode(), 0);
}

TEST(ZkconfigNamesTest, GroupNamesAreWrittenWholeWhenTheScreenIsLeft) {
  Installation inst;
  {
    NameList names;
    names[1] = "Kept";
    ASSERT_TRUE(WriteGroupNames(inst / "GROUPS.DAT", names));
  }
  {
    ZkconfigRun z(inst);
    OpenEntry(z, 5, "Group Setup");
    z.WaitFor("Group 20:");
    z.WaitFor("Kept");
    Text(z, "Fidonet Files");
    z.pane().SendKeys({"Enter", "Enter"});  // group 2 passes unchanged
    Text(z, "Third group");
    z.pane().SendKeys({"Up", "Up", "Up"});  // round to group 20
    Text(z, "Last one, typed last");
    z.Keys({"Escape"}, kMenu);
    z.WaitUntilGone("Group Setup");
    Quit(z);
  }
  EXPECT_EQ(ReadFileOrEmpty(inst / "GROUPS.DAT").size(), kGroupsFileSize);
  NameList names;
  ASSERT_TRUE(ReadGroupNames(inst / "GROUPS.DAT", &names));
  EXPECT_EQ(names[0], "Fidonet Files");
  EXPECT_EQ(names[1], "Kept");
  EXPECT_EQ(names[2], "Third group");
  EXPECT_EQ(names[19], "Last one, typed last");
  EXPECT_EQ(names[3], "");
}

TEST(ZkconfigNamesTest, AMissingFlagFileIsCreatedOnYesAndItsNamesWritten) {
  Installation inst;
  DeleteFileAt(inst / "SECFLAGS.DAT");
  {
    ZkconfigRun z(inst);
    OpenEntry(z, 6, "SECFLAGS.DAT Not Found");
    z.WaitFor("Zelkor's Securtiy Flag file was not found!");
    z.Keys({"y"}, "Security Flag Definition");
    z.WaitFor("Flag 11:");
    z.pane().SendKeys({"Down"});
    Text(z, "Sysops only");  // longer than 10: the field stops at 10
    z.WaitFor("Sysops onl");
    z.Keys({"Escape"}, kMenu);
    Quit(z);
  }
  EXPECT_EQ(ReadFileOrEmpty(inst / "SECFLAGS.DAT").size(), kSecFlagsFileSize);
  NameList names;
  ASSERT_TRUE(ReadSecFlagNames(inst / "SECFLAGS.DAT", &names));
  EXPECT_EQ(names[0], "");
  EXPECT_EQ(names[1], "Sysops onl");
}

TEST(ZkconfigNamesTest, RefusingToCreateTheGroupFileEndsTheProgramAndSavesTheConfiguration) {
  Installation inst;
  DeleteFileAt(inst / "GROUPS.DAT");
  ZkconfigRun z(inst);
  OpenEntry(z, 5, "GROUPS.DAT Not Found");
  z.pane().SendKeys({"n"});
  EXPECT_EQ(z.ExitCode(), 0);
  EXPECT_FALSE(FileExistsAt(inst / "GROUPS.DAT"));
  EXPECT_EQ(Field(inst, "InUse"), "0");
}

}  // namespace
}  // namespace zk::test
