// Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

#include "fido/tic.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "core/log.h"
#include "platform/dos_error.h"
#include "testing/test_support.h"

namespace zk {
namespace {

FidoAddress Addr(uint16_t z, uint16_t n, uint16_t f, uint16_t p = 0) {
  return {z, n, f, p};
}

// A record with only the fields that `fill` sets.
template <typename Fill>
TicRecord With(Fill fill) {
  TicRecord r;
  fill(r);
  return r;
}

TicRecord Parse(std::string_view text) {
  TicRecord rec;
  ParseTicText(text, &rec);
  return rec;
}

TEST(ReadTicAddressTest, Rules) {
  struct Case {
    const char* text;
    FidoAddress want;
  } cases[] = {
      {"2:250/100", Addr(2, 250, 100, 0)},
      {"2:250/100.5", Addr(2, 250, 100, 5)},
      {"250/100", Addr(0, 250, 100)},
      {"100", Addr(0, 0, 100)},
      {"", Addr(0, 0, 0)},
      {"garbage", Addr(0, 0, 0)},
      {"2:250/100@fidonet", Addr(2, 250, 100)},  // a 5D domain is dropped
      {"2:250/100.5@fidonet", Addr(2, 250, 100, 5)},
      {"2:250/100.5@", Addr(2, 250, 100, 5)},
      {"21:1/101@fsxnet", Addr(21, 1, 101)},
      {"2:250/100@any.domain.at.all", Addr(2, 250, 100)},
      {"@fidonet", Addr(0, 0, 0)},
      {"2: 250/ 100", Addr(2, 250, 100)},  // leading blanks of a part are skipped
      {"2:250/1234567", Addr(2, 250, 0)},  // six characters read: 123456 > 65535
      {"99999:65535/65535.65535", Addr(0, 65535, 65535, 65535)},
      {"2:250/100.5.6", Addr(2, 250, 100, 0)},  // the point is the whole rest
      {"1:2:3/4/5", Addr(2, 4, 5)},             // later separators read again
      {"1.2/3", Addr(0, 0, 1, 0)},              // "." ends the scan
      {"::://///....", Addr(0, 0, 0, 0)},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadTicAddress(c.text), c.want) << c.text;
}

TEST(ParseTicTest, KeywordTable) {
  const std::string long_text(100, 'x');
  struct Case {
    const char* what;
    std::string tic;
    TicRecord want;
  } cases[] = {
      {"lower-case keywords", "area TEST\r\nfile A.ZIP\r\ndesc d\r\ncrc 1234abcd\r\n",
       With([](TicRecord& r) {
         r.Area = "TEST";
         r.Desc = "d";
         r.Crc = "1234abcd";
         r.File = "A.ZIP";
       })},
      {"two blanks keep a leading blank", "Area  TEST\r\n",
       With([](TicRecord& r) { r.Area = " TEST"; })},
      {"the later line wins", "Desc first\r\nDesc second\r\n",
       With([](TicRecord& r) { r.Desc = "second"; })},
      {"values keep their blanks", "Desc  two  words  \r\n",
       With([](TicRecord& r) { r.Desc = " two  words  "; })},
      {"File keeps a long name", "File Very_Long_File_Name_2026.tar.gz\r\n",
       With([](TicRecord& r) { r.File = "Very_Long_File_Name_2026.tar.gz"; })},
      {"File keeps 255 characters", "File " + std::string(255, 'n') + "\r\n",
       With([](TicRecord& r) { r.File = std::string(255, 'n'); })},
      {"a longer File shows as 256, never as another name",
       "File " + std::string(400, 'n') + "\r\n",
       With([](TicRecord& r) { r.File = std::string(256, 'n'); })},
      {"Lfile and Fullname give the long name, the later line wins",
       "File VERY_L~1.GZ\r\nFullname Other.tar.gz\r\nLfile Very Long.tar.gz\r\n",
       With([](TicRecord& r) {
         r.File = "VERY_L~1.GZ";
         r.LongName = "Very Long.tar.gz";
       })},
      {"a Fullname of 256 characters", "fullname " + std::string(300, 'f') + "\r\n",
       With([](TicRecord& r) { r.LongName = std::string(256, 'f'); })},
      {"texts are cut to 80", "Desc " + long_text + "\r\n",
       With([](TicRecord& r) { r.Desc = std::string(80, 'x'); })},
      {"From point 0, Origin point 5", "From 2:250/100\r\nOrigin 2:250/100.5\r\n",
       With([](TicRecord& r) {
         r.From = Addr(2, 250, 100, 0);
         r.Origin = Addr(2, 250, 100, 5);
       })},
      {"address values are trimmed", "ORIGIN \t 1:2/3.4 \t\r\n",
       With([](TicRecord& r) { r.Origin = Addr(1, 2, 3, 4); })},
      {"FROM is compared on four characters", "FROMx2:250/7\r\n",
       With([](TicRecord& r) { r.From = Addr(2, 250, 7); })},
      {"Pw needs its blank", "PWD secret\r\nPw\r\n", TicRecord()},
      {"Pw, Replaces, Magic, Created",
       "Pw SeCrEt\r\nReplaces OLD.ZIP\r\nMagic NODELIST\r\nCreated by X\r\n",
       With([](TicRecord& r) {
         r.Replaces = "OLD.ZIP";
         r.Magic = "NODELIST";
         r.Pw = "SeCrEt";
         r.Created = "by X";
       })},
      {"other lines are ignored",
       "Lfiles x\r\nSizes 3000\r\nPath 2:1/1 1 x\r\nSeenby 2:1/1\r\nLdesc long\r\n"
       "Areadesc Test\r\n",
       TicRecord()},
      {"Size is kept trimmed, the last one counts", "Size 1\r\nsize \t 3000 \r\n",
       With([](TicRecord& r) { r.Size = "3000"; })},
      {"a keyword alone gives an empty value", "Area\r\nArea \r\nDesc\r\n", TicRecord()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TicRecord got = Parse(c.tic);
    EXPECT_EQ(got.Area, c.want.Area);
    EXPECT_EQ(got.Desc, c.want.Desc);
    EXPECT_EQ(got.Replaces, c.want.Replaces);
    EXPECT_EQ(got.Magic, c.want.Magic);
    EXPECT_EQ(got.Pw, c.want.Pw);
    EXPECT_EQ(got.Crc, c.want.Crc);
    EXPECT_EQ(got.Created, c.want.Created);
    EXPECT_EQ(got.Size, c.want.Size);
    EXPECT_EQ(got.From, c.want.From);
    EXPECT_EQ(got.Origin, c.want.Origin);
    EXPECT_EQ(got.File, c.want.File);
    EXPECT_EQ(got.LongName, c.want.LongName);
  }
}

TEST(ParseTicTest, PathLinesGiveTheSystemsTheFileWentThrough) {
  TicRecord rec = Parse(
      "Path 2:250/1 1797958599 Tue Dec 22 16:56:39 2026 UTC htick/lnx 1.9\r\n"
      "PATH 2:250/100@fidonet 825638400 Fri Mar 1 00:00:00 1996 GMT\r\n"
      "path   1:2/3.4\r\nPATH HATCH_TMP\r\nPathfinder 9:9/9\r\nSeenby 2:250/7\r\n");
  EXPECT_EQ(rec.PathAddresses,
            (std::vector<FidoAddress>{Addr(2, 250, 1), Addr(2, 250, 100), Addr(1, 2, 3, 4),
                                      Addr(0, 0, 0)}));
}

// Tossers that write 5D addresses write them in every address line: each names the
// node without its domain.
TEST(ParseTicTest, FiveDimensionalAddressesInEveryLineKind) {
  TicRecord rec = Parse(
      "Area TESTAREA\r\nFrom 2:250/1@fidonet\r\nOrigin 2:5020/1042.3@fidonet\r\n"
      "To 2:250/100@fidonet\r\n"
      "Path 2:5020/1042.3@fidonet 1797958599 Tue Dec 22 16:56:39 2026 UTC\r\n"
      "Path 2:250/1@fidonet 1797958600\r\nSeenby 2:250/7@fidonet\r\n");
  EXPECT_EQ(rec.From, Addr(2, 250, 1));
  EXPECT_EQ(rec.Origin, Addr(2, 5020, 1042, 3));
  EXPECT_FALSE(rec.AddressOutOfRange);
  EXPECT_EQ(rec.PathAddresses,
            (std::vector<FidoAddress>{Addr(2, 5020, 1042, 3), Addr(2, 250, 1)}));
  // The Seenby lines name the systems that have the file: ours among them is seen.
  TicDownlink d = {Addr(2, 250, 100), "pw", {}, Addr(2, 250, 3),
                   {ReadListedAddress("2:250/100@fidonet")}, std::nullopt, std::nullopt};
  EXPECT_EQ(SeenbyLinesFor(d), std::vector<std::string>{});
}

TEST(TicFileNameFaultTest, NamesThatCannotBeUsedAtAll) {
  struct Case {
    std::string name, fault;
  } cases[] = {
      {"HELLO.ZIP", ""},
      {"Very_Long_File_Name_2026.tar.gz", ""},
      {"with blanks and.dots.txt", ""},
      {std::string(255, 'n'), ""},
      {"", ""},  // no name: the file is reported missing
      {std::string(256, 'n'), "is longer than 255 characters"},
      {"../x", "is not a plain file name"},
      {"a/b", "is not a plain file name"},
      {"A\\B.ZIP", "is not a plain file name"},  // a path on a DOS downlink
      {"C:X.ZIP", "is not a plain file name"},
      {".", "is not a plain file name"},
      {"..", "is not a plain file name"},
      {"a\tb", "holds control characters"},
      {std::string("a\0b", 3), "holds control characters"},
      {"a\x7F", "holds control characters"},
      {"a\rb", "holds control characters"},
  };
  for (const Case& c : cases) EXPECT_EQ(TicFileNameFault(c.name), c.fault) << c.name;
}

TEST(TicLineReaderTest, LineEndsCtrlZAndLongLines) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"LF alone", "a\nb\n", {"a", "b"}},
      {"CR alone", "a\rb\r", {"a", "b"}},
      {"mixed, empty lines kept", "a\r\n\nb\r\rc", {"a", "", "b", "", "c"}},
      {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
      {"Ctrl-Z ends the file", "a\r\nb\x1A\r\nArea X\r\n", {"a", "b"}},
      {"Ctrl-Z on a line of its own", "a\r\n\x1A", {"a"}},
      {"empty data", "", {}},
      {"long line cut, the next one read",
       std::string(300, 'y') + "\r\nz",
       {std::string(265, 'y'), "z"}},
      {"NUL and high bytes are kept",
       std::string("a\0\xFF", 3) + "\n",
       {std::string("a\0\xFF", 3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TicLineReader reader(c.bytes);
    std::vector<std::string> got;
    std::string line;
    while (reader.Next(&line)) got.push_back(line);
    EXPECT_EQ(got, c.lines);
    EXPECT_FALSE(reader.Next(&line));
  }
}

// Read from a file in blocks: lines and line ends that straddle a block boundary
// come out as from the same bytes in memory.
TEST(TicLineReaderTest, LinesAcrossReadBlocksAsInMemory) {
  test::TempDir dir;
  const size_t block = 16 * 1024;
  const std::string texts[] = {
      std::string(block - 1, 'x') + "\r\nb\r\n",         // CR ends a block, LF starts the next
      std::string(block - 3, 'x') + "\r\n" + std::string(40, 'y') + "\nz",
      "Area A\r\n" + std::string(block, 'd') + "\r\nFile F\r\n",  // a line over a block
      std::string(2 * block - 1, 'q') + "\x1A\r\nArea X\r\n",  // Ctrl-Z after a block
  };
  for (const std::string& text : texts) {
    test::WriteFile(dir / "T.TIC", text);
    File file;
    ASSERT_EQ(kDosOk, file.Open(dir / "T.TIC", ShareMode::kReadOnly));
    TicLineReader from_file(&file), from_memory(text);
    std::string a, b;
    for (int n = 0;; ++n) {
      const bool more = from_file.Next(&a);
      ASSERT_EQ(more, from_memory.Next(&b)) << n;
      if (!more) break;
      EXPECT_EQ(a, b) << n;
      EXPECT_LE(a.size(), kTicLineMax);
    }
  }
}

class TicFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(OpenLog(dir_ / "ZELKOR.LOG", "1.0.g2", {})); }
  test::TempDir dir_;
};

TEST_F(TicFileTest, ReadsATicOfAnotherTosser) {
  TicRecord rec;
  ASSERT_TRUE(ReadTic(test::FixturePath("tosser-downlink.tic"), &rec));
  EXPECT_EQ(rec.TicName, "tosser-downlink.tic");
  EXPECT_EQ(rec.Area, "TESTAREA");
  EXPECT_EQ(rec.File, "HELLO.ZIP");
  EXPECT_EQ(rec.Desc, "Hello test file");
  EXPECT_EQ(rec.Crc, "F16F4D5F");
  EXPECT_EQ(rec.Pw, "uplinkpw");
  EXPECT_EQ(rec.Created, "by HTick, written by Gabriel Plutzar");
  EXPECT_EQ(rec.From, Addr(2, 250, 1));
  EXPECT_EQ(rec.Origin, Addr(2, 250, 1));
  EXPECT_EQ(rec.Replaces, "");
}

// The same TIC as other tools write it: lower-case keywords, LF-only line ends,
// extra keywords, trailing blanks, an over-long line, a Ctrl-Z and junk after it.
TEST_F(TicFileTest, ReadsTicsAsOtherSoftwareWritesThem) {
  std::string tic = "created by tictool 2.0 " + std::string(400, '=') + "\n" +
                    "file hello.zip   \n"
                    "lfile hello.zip\n"
                    "area testarea\n"
                    "desc Hello test file\n"
                    "ldesc A much longer description\n"
                    "from 2:250/1 \n"
                    "origin   2:250/1.0\n"
                    "size 3000\n"
                    "date 1797958599\n"
                    "crc f16f4d5f\n"
                    "path 2:250/1 1797958599 Tue Dec 22 16:56:39 2026 UTC\n"
                    "seenby 2:250/1\n"
                    "pw uplinkpw\n"
                    "\x1A"
                    "Area OTHER\n";
  test::WriteFile(dir_ / "hello.tic", tic);
  TicRecord rec;
  ASSERT_TRUE(ReadTic(dir_ / "hello.tic", &rec));
  EXPECT_EQ(rec.Area, "testarea");
  EXPECT_EQ(rec.File, "hello.zip   ");
  EXPECT_EQ(rec.Desc, "Hello test file");
  EXPECT_EQ(rec.Crc, "f16f4d5f");
  EXPECT_EQ(rec.Pw, "uplinkpw");
  EXPECT_EQ(rec.Created, "by tictool 2.0 " + std::string(65, '='));
  EXPECT_EQ(rec.From, Addr(2, 250, 1));
  EXPECT_EQ(rec.Origin, Addr(2, 250, 1));
}

TEST_F(TicFileTest, BadInputReadsWithoutHarm) {
  std::mt19937 gen(7);
  std::string binary(200000, '\0');
  for (char& c : binary) c = static_cast<char>(gen());
  test::WriteFile(dir_ / "binary.tic", binary);
  TicRecord rec;
  EXPECT_TRUE(ReadTic(dir_ / "binary.tic", &rec));
  EXPECT_LE(rec.File.size(), 256u);
  EXPECT_LE(rec.LongName.size(), 256u);
  EXPECT_LE(rec.Area.size(), 80u);

  test::WriteFile(dir_ / "empty.tic", "");
  EXPECT_TRUE(ReadTic(dir_ / "empty.tic", &rec));
  EXPECT_EQ(rec.TicName, "empty.tic");
  EXPECT_EQ(rec.Area, "");

  // A path in the File line is kept as the value: the caller must refuse it.
  test::WriteFile(dir_ / "path.tic", "File ../../x\r\nFrom 9999999999:x/-1.\r\n");
  ASSERT_TRUE(ReadTic(dir_ / "path.tic", &rec));
  EXPECT_EQ(rec.File, "../../x");
  EXPECT_EQ(rec.From, Addr(0, 0, 0, 0));
}

TEST_F(TicFileTest, UnopenableTicIsReportedInTheLog) {
  TicRecord rec;
  rec.Area = "stale";
  EXPECT_FALSE(ReadTic(dir_ / "missing.tic", &rec));
  EXPECT_EQ(rec.Area, "");
  EXPECT_EQ(rec.TicName, "missing.tic");
  std::string log = test::ReadFileOrEmpty(dir_ / "ZELKOR.LOG");
  EXPECT_NE(log.find("   ! IOerror Code : 2\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("   ! Problem File : " + (dir_ / "missing.tic")), std::string::npos);
}

TEST(TicLinesTest, PathCreatedAndSeenbyLines) {
  LocalDateTime friday;
  friday.year = 1996;
  friday.month = 3;
  friday.day = 1;
  friday.weekday = 5;
  EXPECT_EQ(PathLineText(Addr(2, 250, 100), friday),
            "Path 2:250/100.0 825638400 Fri Mar 1 00:00:00 1996 GMT");
  LocalDateTime thursday = friday;
  thursday.day = 29;
  thursday.month = 2;
  thursday.weekday = 4;
  thursday.hour = 7;
  thursday.minute = 8;
  thursday.second = 9;
  EXPECT_EQ(PathLineText(Addr(1, 2, 3, 4), thursday),
            "Path 1:2/3.4 825577689 Thr Feb 29 07:08:09 1996 GMT");
  EXPECT_EQ(CreatedByLine(), "Created by Zelkor v1.0.g2");
  EXPECT_EQ(SeenbyLine(Addr(2, 250, 3)), "Seenby 2:250/3.0");
  EXPECT_EQ(SeenbyLine(Addr(65535, 65535, 65535, 65535)),
            "Seenby 65535:65535/65535.65535");
}

std::string Rewrite(const std::string& tic, const TicDownlink& d) {
  TicLineReader lines(tic);
  std::string out;
  RewriteTicLines(lines, d, "Path NEW", [&](std::string_view line) {
    out.append(line);
    out += "\r\n";
    return true;
  });
  return out;
}

// Our address for this downlink is 2:250/100; the downlink is 2:250/3, and 2:250/7
// gets the file too.
const TicDownlink kDownlink = {Addr(2, 250, 100),
                               "downpw",
                               {"Seenby 2:250/3.0", "Seenby 2:250/7.0"},
                               Addr(2, 250, 3),
                               {},
                               std::nullopt,
                               std::nullopt};
// The Seenby lines and the password that a copy without its own gets at the end.
const std::string kAddedTail =
    "Seenby 2:250/3.0\r\nSeenby 2:250/7.0\r\nSeenby 2:250/100.0\r\nPw downpw\r\n";

TEST(RewriteTicTest, AnotherTossersTicForOneDownlink) {
  TicDownlink d = kDownlink;
  d.tic_seenby = {Addr(2, 250, 1), Addr(2, 250, 2), Addr(2, 250, 3)};
  std::string out =
      Rewrite(test::ReadFileOrEmpty(test::FixturePath("tosser-downlink.tic")), d);
  EXPECT_EQ(
      out,
      "Created by Zelkor v1.0.g2\r\n"
      "File HELLO.ZIP\r\n"
      "Area TESTAREA\r\n"
      "Areadesc Test file echo\r\n"
      "Desc Hello test file\r\n"
      "From 2:250/100.0\r\n"
      "To 2:250/3.0\r\n"
      "Origin 2:250/1\r\n"
      "Size 3000\r\n"
      "Crc F16F4D5F\r\n"
      "Path NEW\r\n"
      "Path 2:250/1 1797958599 Tue Dec 22 16:56:39 2026 UTC htick/lnx 1.9 2023-01-05\r\n"
      "Seenby 2:250/3.0\r\n"
      "Seenby 2:250/7.0\r\n"
      "Seenby 2:250/100.0\r\n"
      "Seenby 2:250/1\r\n"
      "Seenby 2:250/2\r\n"
      "Seenby 2:250/3\r\n"
      "Pw downpw\r\n");
}

// What another tosser checks in the copy it receives: the To line names it, the
// password it expects is there, and Seenby lines name every system that has the
// file, ours included.
TEST(RewriteTicTest, RulesThatMakeTheCopyAcceptable) {
  TicDownlink no_pw = kDownlink;
  no_pw.tic_pw = "";
  TicDownlink seen_in_tic = kDownlink;  // the TIC already names us (a point-less form)
  seen_in_tic.tic_seenby = {Addr(2, 250, 1), Addr(2, 250, 100)};
  TicDownlink we_are_a_downlink = kDownlink;  // our AKA is one of the forwarding's
  we_are_a_downlink.own_address = Addr(2, 250, 7);
  // The forwarding's Seenby lines, ours, and the TIC's own.
  const std::string seenby =
      "Seenby 2:250/3.0\r\nSeenby 2:250/7.0\r\nSeenby 2:250/100.0\r\nSeenby 1:1/1\r\n";
  struct Case {
    const char* what;
    TicDownlink downlink;
    std::string tic, want;
  } cases[] = {
      {"To names the downlink, any case, every To line", kDownlink,
       "To 2:250/100\nto\nTO  1:1/1\nTotal 5\nPath 1:1/1\nSeenby 1:1/1\nPw x\n",
       "To 2:250/3.0\r\nTo 2:250/3.0\r\nTo 2:250/3.0\r\nTotal 5\r\nPath NEW\r\n"
       "Path 1:1/1\r\n" + seenby + "Pw downpw\r\n"},
      {"missing Seenby and Pw lines at the end, a missing To in front of our Path line",
       kDownlink,
       "Area A\nFile F\nPath 1:1/1 1\n",
       "Area A\r\nFile F\r\nTo 2:250/3.0\r\nPath NEW\r\nPath 1:1/1 1\r\n" + kAddedTail},
      {"a missing Pw is not added for a downlink without a password", no_pw,
       "Area A\nTo 1:1/1\nPath 1:1/1\nSeenby 1:1/1\n",
       "Area A\r\nTo 2:250/3.0\r\nPath NEW\r\nPath 1:1/1\r\n" + seenby},
      {"a Pw line present is rewritten, never doubled", kDownlink,
       "Pw old\nTo 1:1/1\nPath 1:1/1\nSeenby 1:1/1\n",
       "Pw downpw\r\nTo 2:250/3.0\r\nPath NEW\r\nPath 1:1/1\r\n" + seenby},
      {"our address already in the TIC's Seenby lines", seen_in_tic,
       "To 1:1/1\nPath 1:1/1\nSeenby 2:250/1\nSeenby 2:250/100\nPw x\n",
       "To 2:250/3.0\r\nPath NEW\r\nPath 1:1/1\r\nSeenby 2:250/3.0\r\nSeenby 2:250/7.0\r\n"
       "Seenby 2:250/1\r\nSeenby 2:250/100\r\nPw downpw\r\n"},
      {"our address among the forwarding's Seenby lines", we_are_a_downlink,
       "To 1:1/1\nPath 1:1/1\nSeenby 1:1/1\nPw x\n",
       "To 2:250/3.0\r\nPath NEW\r\nPath 1:1/1\r\nSeenby 2:250/3.0\r\nSeenby 2:250/7.0\r\n"
       "Seenby 1:1/1\r\nPw downpw\r\n"},
      {"every other line keeps its place", kDownlink,
       "Created x\nFile F\nLfile Long Name.zip\nFrom 1:1/1\nTo 1:1/1\nSize 5\n"
       "Path 1:1/1\nSeenby 1:1/1\nLdesc l\nPw x\nCrc 1\n",
       "Created by Zelkor v1.0.g2\r\nFile F\r\nLfile Long Name.zip\r\nFrom 2:250/100.0\r\n"
       "To 2:250/3.0\r\nSize 5\r\nPath NEW\r\nPath 1:1/1\r\n" + seenby +
       "Ldesc l\r\nPw downpw\r\nCrc 1\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Rewrite(c.tic, c.downlink), c.want);
    // The same where the forwarding tells whether its lines name us.
    TicDownlink told = c.downlink;
    told.own_in_seenby_lines = told.own_address == Addr(2, 250, 7);
    EXPECT_EQ(Rewrite(c.tic, told), c.want);
  }
}

// Downlinks refuse a TIC without Path, To or Size lines, and a loop can only be
// seen by a Path line: every copy carries all three, whatever the TIC had.
TEST(RewriteTicTest, PathToAndSizeInEveryCopy) {
  TicDownlink sized = kDownlink;
  sized.file_size = 23456;
  const std::string ours = "Seenby 2:250/3.0\r\nSeenby 2:250/7.0\r\nSeenby 2:250/100.0\r\n";
  struct Case {
    const char* what;
    std::string tic, want;
  } cases[] = {
      {"none of the three: To, Size and Path in front of the added Seenby lines",
       "Area A\nFile F.ZIP\nCrc 1\nFrom 1:1/1\n",
       "Area A\r\nFile F.ZIP\r\nCrc 1\r\nFrom 2:250/100.0\r\nTo 2:250/3.0\r\n"
       "Size 23456\r\nPath NEW\r\n" + ours + "Pw downpw\r\n"},
      {"no Path line: ours in front of the first Seenby line",
       "Area A\nTo 1:1/1\nSize 23456\nSeenby 1:1/1\nSeenby 1:1/2\nPw x\n",
       "Area A\r\nTo 2:250/3.0\r\nSize 23456\r\nPath NEW\r\n" + ours +
           "Seenby 1:1/1\r\nSeenby 1:1/2\r\nPw downpw\r\n"},
      {"Path lines after the Seenby lines are kept, ours is not doubled",
       "Seenby 1:1/1\nPath 1:1/1 1\nTo 1:1/1\nSize 23456\nPw x\n",
       "Path NEW\r\n" + ours +
           "Seenby 1:1/1\r\nPath 1:1/1 1\r\nTo 2:250/3.0\r\nSize 23456\r\nPw downpw\r\n"},
      {"a Size line present is kept as it is, never doubled",
       "Size 023456\nsize\tx\nSizes 1\nTo 1:1/1\nPath 1:1/1\nSeenby 1:1/1\nPw x\n",
       "Size 023456\r\nsize\tx\r\nSizes 1\r\nTo 2:250/3.0\r\nPath NEW\r\nPath 1:1/1\r\n" +
           ours + "Seenby 1:1/1\r\nPw downpw\r\n"},
      {"a line merely starting with To is no To line", "Total 1\nToday\nSize 1\n",
       "Total 1\r\nToday\r\nSize 1\r\nTo 2:250/3.0\r\nPath NEW\r\n" + ours +
           "Pw downpw\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Rewrite(c.tic, sized), c.want);
  }
  // Without a known size no Size line is made up.
  EXPECT_EQ(Rewrite("Area A\n", kDownlink),
            "Area A\r\nTo 2:250/3.0\r\nPath NEW\r\n" + kAddedTail);
}

TEST(RewriteTicTest, ListedAddresses) {
  EXPECT_EQ(ReadListedAddress("2:250/1 1797958599 Tue Dec 22 16:56:39 2026 UTC"),
            Addr(2, 250, 1));
  EXPECT_EQ(ReadListedAddress("  2:250/1.2@fidonet  "), Addr(2, 250, 1, 2));
  EXPECT_EQ(ReadListedAddress("2:250/100@fidonet\t9"), Addr(2, 250, 100));
  EXPECT_EQ(ReadListedAddress(""), Addr(0, 0, 0));
}

TEST(RewriteTicTest, RulesOnOddLines) {
  // To, Path, Seenby and Pw lines at the end, so that only the rules under test
  // show; `end_out` is their copy, `end_out_after_path` the same once our Path line
  // stands earlier.
  const std::string end = "To 1:1/1\nPath 1:1/1\nSeenby 1:1/1\nPw x\n";
  const std::string end_out_after_path =
      "To 2:250/3.0\r\nPath 1:1/1\r\nSeenby 2:250/3.0\r\nSeenby 2:250/7.0\r\n"
      "Seenby 2:250/100.0\r\nSeenby 1:1/1\r\nPw downpw\r\n";
  const std::string end_out =
      "To 2:250/3.0\r\nPath NEW\r\nPath 1:1/1\r\nSeenby 2:250/3.0\r\nSeenby 2:250/7.0\r\n"
      "Seenby 2:250/100.0\r\nSeenby 1:1/1\r\nPw downpw\r\n";
  struct Case {
    const char* what;
    std::string tic, want;
  } cases[] = {
      {"any line starting PW is the password", "PWxyz\npw old\n" + end,
       "Pw downpw\r\nPw downpw\r\n" + end_out},
      {"From in any case, even glued", "from 1:1/1\nFROMAGE\n" + end,
       "From 2:250/100.0\r\nFrom 2:250/100.0\r\n" + end_out},
      {"CREATED on seven characters", "createdx\n" + end,
       "Created by Zelkor v1.0.g2\r\n" + end_out},
      {"only the first Path gets the new line in front", "Path a\npath b\n" + end,
       "Path NEW\r\nPath a\r\npath b\r\n" + end_out_after_path},
      {"the placeholder is dropped, case counts",
       "PATH HATCH_TMP\nPath HATCH_TMP\n" + end,
       "Path NEW\r\nPath HATCH_TMP\r\n" + end_out_after_path},
      {"only the first Seenby gets the new lines",
       "To 1:1/1\nPath 1:1/1\nseenby 1:1/1\nSeenby 1:1/2\nPw x\n",
       "To 2:250/3.0\r\nPath NEW\r\nPath 1:1/1\r\nSeenby 2:250/3.0\r\nSeenby 2:250/7.0\r\n"
       "Seenby 2:250/100.0\r\nseenby 1:1/1\r\nSeenby 1:1/2\r\nPw downpw\r\n"},
      {"other lines are copied, long ones cut", "X" + std::string(300, 'y') + "\n" + end,
       "X" + std::string(264, 'y') + "\r\n" + end_out},
      {"a long File line is copied whole",
       "File " + std::string(255, 'n') + "\n" + end,
       "File " + std::string(255, 'n') + "\r\n" + end_out},
      {"Ctrl-Z ends the copy",
       "Area A\n\x1A"
       "Area B\n",
       "Area A\r\nTo 2:250/3.0\r\nPath NEW\r\n" + kAddedTail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Rewrite(c.tic, kDownlink), c.want);
  }
}

class RewriteTicFileTest : public ::testing::Test {
 protected:
  test::TempDir dir_;
};

TEST_F(RewriteTicFileTest, HatchedTicBecomesARealOne) {
  HatchTicFields f;
  f.area = " testarea ";
  f.file = "hello.zip";
  f.crc = "F16F4D5F";
  f.desc = "  Hello  ";
  f.origin = Addr(2, 250, 100);
  f.magic = "HELLO";
  ASSERT_EQ(WriteTicFile(dir_ / "ZKHATCH.$$$", HatchedTicLines(f)), 0);
  EXPECT_EQ(test::ReadFileOrEmpty(dir_ / "ZKHATCH.$$$"),
            "Area TESTAREA\r\nFile HELLO.ZIP\r\nCrc F16F4D5F\r\nDesc Hello\r\n"
            "Origin 2:250/100.0\r\nFROM HATCH_TMP\r\nMagic HELLO\r\nCREATED HATCH_TMP\r\n"
            "PATH HATCH_TMP\r\nSeenby 2:250/100.0\r\nPW\r\n");

  TicDownlink d = kDownlink;
  d.tic_seenby = {Addr(2, 250, 100)};  // as forwarding reads them from the TIC
  ASSERT_EQ(RewriteTic(dir_ / "ZKHATCH.$$$", dir_ / "ZK000001.TIC", d, 0),
            TicRewriteResult::kOk);
  std::string out = test::ReadFileOrEmpty(dir_ / "ZK000001.TIC");
  std::regex want(
      "Area TESTAREA\r\nFile HELLO.ZIP\r\nCrc F16F4D5F\r\nDesc Hello\r\n"
      "Origin 2:250/100.0\r\nFrom 2:250/100.0\r\nMagic HELLO\r\n"
      "Created by Zelkor v1.0.g2\r\nTo 2:250/3.0\r\n"
      "Path 2:250/100.0 [0-9]+ (Sun|Mon|Tue|Wed|Thr|Fri|Sat) [A-Z][a-z][a-z] [1-9][0-9]? "
      "[0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4} GMT\r\n"
      "Seenby 2:250/3.0\r\nSeenby 2:250/7.0\r\nSeenby 2:250/100.0\r\nPw downpw\r\n");
  EXPECT_TRUE(std::regex_match(out, want)) << out;
}

// The TIC read once, its bytes kept: the record and every downlink's TIC are what
// reading the file again would give, for TICs as other software writes them.
TEST_F(RewriteTicFileTest, FromTheKeptBytesAsFromTheFile) {
  ASSERT_TRUE(OpenLog(dir_ / "ZELKOR.LOG", "1.0.g2", {}));
  const std::string tics[] = {
      test::ReadFileOrEmpty(test::FixturePath("tosser-downlink.tic")),
      "area testarea\nfile hello.zip\nfrom 2:250/1\nseenby 2:250/1\nseenby 2:250/7\n"
      "path 2:250/1 1797958599 Tue Dec 22 16:56:39 2026 UTC\npw up\n\x1A" "Area OTHER\n",
      "Area A\rFile B.ZIP\rFrom 2:250/1\r" + std::string(400, 'x') + "\rPw p\r",
      "",
  };
  for (const std::string& tic : tics) {
    test::WriteFile(dir_ / "IN.TIC", tic);
    TicRecord streamed, kept;
    std::string text;
    ASSERT_TRUE(ReadTic(dir_ / "IN.TIC", &streamed));
    ASSERT_TRUE(ReadTicKeepingText(dir_ / "IN.TIC", 1 << 20, &kept, &text));
    EXPECT_EQ(text, tic);
    EXPECT_EQ(kept.TicName, "IN.TIC");
    EXPECT_EQ(kept.Area, streamed.Area);
    EXPECT_EQ(kept.File, streamed.File);
    EXPECT_EQ(kept.Pw, streamed.Pw);
    EXPECT_EQ(kept.From, streamed.From);
    EXPECT_EQ(kept.PathAddresses, streamed.PathAddresses);
    ASSERT_EQ(RewriteTic(dir_ / "IN.TIC", dir_ / "FILE.TIC", kDownlink, 0),
              TicRewriteResult::kOk);
    ASSERT_EQ(RewriteTicText(text, dir_ / "TEXT.TIC", kDownlink, 0), TicRewriteResult::kOk);
    // Equal but for the time in the Path line, which may have moved on a second.
    std::regex stamp("Path ([^ ]+) [0-9]+ [^\r]*GMT");
    EXPECT_EQ(std::regex_replace(test::ReadFileOrEmpty(dir_ / "TEXT.TIC"), stamp, "Path $1"),
              std::regex_replace(test::ReadFileOrEmpty(dir_ / "FILE.TIC"), stamp, "Path $1"));
    DeleteFile(dir_ / "FILE.TIC");
    DeleteFile(dir_ / "TEXT.TIC");
  }
  // A TIC longer than the limit is read as before, its bytes not kept.
  test::WriteFile(dir_ / "BIG.TIC", "Area BIG\r\n" + std::string(5000, 'y'));
  TicRecord rec;
  std::string text = "stale";
  ASSERT_TRUE(ReadTicKeepingText(dir_ / "BIG.TIC", 1000, &rec, &text));
  EXPECT_EQ(rec.Area, "BIG");
  EXPECT_TRUE(text.empty());
  EXPECT_FALSE(ReadTicKeepingText(dir_ / "MISSING.TIC", 1000, &rec, &text));
  EXPECT_NE(test::ReadFileOrEmpty(dir_ / "ZELKOR.LOG").find("! Problem File : "),
            std::string::npos);
}

// Long TICs are kept whole up to the limit, whatever their length against the
// buffer the text is read into; one byte over, they are read without their text.
TEST_F(RewriteTicFileTest, LongTextsKeptWholeUpToTheLimit) {
  ASSERT_TRUE(OpenLog(dir_ / "ZELKOR.LOG", "1.0.g2", {}));
  constexpr size_t kLimit = 300000;
  for (size_t length : {size_t{16383}, size_t{16384}, size_t{16385}, size_t{65536},
                        size_t{65537}, size_t{262144}, kLimit, kLimit + 1}) {
    std::string tic = "Area LONG\r\nFile A.ZIP\r\nDesc ";
    tic += std::string(length - tic.size() - 2, 'd') + "\r\n";
    ASSERT_EQ(tic.size(), length);
    test::WriteFile(dir_ / "LONG.TIC", tic);
    TicRecord rec;
    std::string text;
    ASSERT_TRUE(ReadTicKeepingText(dir_ / "LONG.TIC", kLimit, &rec, &text)) << length;
    EXPECT_EQ(rec.Area, "LONG") << length;
    EXPECT_EQ(rec.File, "A.ZIP") << length;
    EXPECT_EQ(text, length <= kLimit ? tic : "") << length;
  }
}

// A TIC read from its open file is read whole whatever size it was seen to have:
// the size seen, a smaller one (it grew meanwhile) or none at all; past the limit
// it is read without its text.
TEST_F(RewriteTicFileTest, AnOpenTicIsReadWholeWhateverSizeWasSeen) {
  ASSERT_TRUE(OpenLog(dir_ / "ZELKOR.LOG", "1.0.g2", {}));
  constexpr size_t kLimit = 300000;
  for (size_t length : {size_t{40}, size_t{70000}, kLimit, kLimit + 1}) {
    std::string tic = "Area OPEN\r\nFile A.ZIP\r\nDesc ";
    tic += std::string(length - tic.size() - 2, 'd') + "\r\n";
    test::WriteFile(dir_ / "OPEN.TIC", tic);
    for (uint64_t seen : {uint64_t{length}, uint64_t{length / 2}, uint64_t{0}}) {
      SCOPED_TRACE(std::to_string(length) + " bytes, seen " + std::to_string(seen));
      File file;
      FileKind kind;
      uint64_t size = 0;
      ASSERT_EQ(file.OpenNoFollow(dir_ / "OPEN.TIC", &kind, &size), kDosOk);
      TicRecord rec;
      std::string text;
      ASSERT_TRUE(ReadOpenTic(file, seen, kLimit, &rec, &text));
      EXPECT_EQ(rec.Area, "OPEN");
      EXPECT_EQ(rec.File, "A.ZIP");
      EXPECT_EQ(rec.TicName, "OPEN.TIC");
      EXPECT_EQ(text, length <= kLimit ? tic : "");
    }
  }
}

TEST_F(RewriteTicFileTest, Failures) {
  EXPECT_EQ(RewriteTic(dir_ / "missing.tic", dir_ / "out.tic", kDownlink, 0),
            TicRewriteResult::kInputNotOpened);
  EXPECT_FALSE(test::FileExistsAt(dir_ / "out.tic"));
  test::WriteFile(dir_ / "in.tic", "Area A\r\n");
  EXPECT_EQ(RewriteTic(dir_ / "in.tic", dir_ / "nodir/out.tic", kDownlink, 0),
            TicRewriteResult::kOutputNotCreated);
  // The output is always a new file: one under the name stays as it was.
  test::WriteFile(dir_ / "taken.tic", "someone's");
  EXPECT_EQ(RewriteTic(dir_ / "in.tic", dir_ / "taken.tic", kDownlink, 0),
            TicRewriteResult::kOutputExists);
  EXPECT_EQ(RewriteTicText("Area A\r\n", dir_ / "taken.tic", kDownlink, 0),
            TicRewriteResult::kOutputExists);
  EXPECT_EQ(test::ReadFileOrEmpty(dir_ / "taken.tic"), "someone's");
  EXPECT_NE(WriteTicFile(dir_ / "nodir/x.tic", {"Area A"}), 0);
}

}  // namespace
}  // namespace zk
