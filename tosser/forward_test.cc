#include "tosser/forward.h"

#include <gtest/gtest.h>

#include <regex>

#include "testing/test_support.h"

namespace zk {
namespace {

TEST(MakeOutboundTicNameTest, DrawsAFreeNameAndGivesUpWhereEveryNameIsTaken) {
  test::TempDir dir;
  std::string name = MakeOutboundTicName(dir.path());
  EXPECT_TRUE(std::regex_match(name, std::regex("ZK[0-9]{6}\\.TIC"))) << name;
  // A directory text with a NUL inside names, to the system, the file before the
  // NUL for every name drawn: the search must end.
  test::WriteFile(dir / "out", "x");
  EXPECT_EQ(MakeOutboundTicName(dir / "out" + std::string(1, '\0') + "tic/"), "");
}

}  // namespace
}  // namespace zk
