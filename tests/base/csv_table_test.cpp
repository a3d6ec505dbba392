// Reading spreadsheet CSV: encodings, separators, quoting and broken files.
#include "base/csv_table.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Each case pairs the raw bytes of a file with the header, rows and encoding flag the reader must
// return, and the name generator at the end of the instantiation turns Name into the suffix of
// each test.
struct TCsvCase {
  const char* Name;
  QByteArray Bytes;
  QStringList Header;
  std::vector<QStringList> Rows;
  bool Windows1250;
};

// Parameterised fixture: ReadsHeaderAndRows runs once for every TCsvCase listed in the
// instantiation below.
class CsvTable : public testing::TestWithParam<TCsvCase> {};

TEST_P(CsvTable, ReadsHeaderAndRows) {
  const TCsvCase& c = GetParam();
  const TCsvTable table = ReadCsvTable(c.Bytes);
  EXPECT_EQ(table.Header, c.Header);
  // Asserting the count first stops the test before the loop can index past the end of table.Rows.
  ASSERT_EQ(table.Rows.size(), c.Rows.size());
  for (size_t i = 0; i < c.Rows.size(); ++i) EXPECT_EQ(table.Rows[i].Fields, c.Rows[i]) << i;
  EXPECT_EQ(table.Windows1250, c.Windows1250);
}

// The UTF-8 case and the Windows-1250 case both use this text, so both encodings must decode to
// the same Unicode string.
const QString kName = QStringLiteral("Zdeněk Šťastný");

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvTable,
    testing::Values(
        TCsvCase{"Utf8WithBom",
                 QByteArray("\xEF\xBB\xBFJMENO;VEK\r\n") + kName.toUtf8() + ";81\r\n",
                 {"JMENO", "VEK"},
                 {{kName, "81"}},
                 false},
        // "Zdeněk Šťastný" as a Czech spreadsheet saves it in Windows-1250.
        TCsvCase{"Windows1250",
                 QByteArray("JMENO;VEK\nZden\xEC"
                            "k \x8A\x9D"
                            "astn\xFD;81\n"),
                 {"JMENO", "VEK"},
                 {{kName, "81"}},
                 true},
        TCsvCase{"CommasAndQuotes",
                 "JMENO,TEXT\n\"Novák, Jan\",\"řekl \"\"sbohem\"\"\"\n",
                 {"JMENO", "TEXT"},
                 {{"Novák, Jan", "řekl \"sbohem\""}},
                 false},
        TCsvCase{"LineBreakInsideQuotes",
                 "A;B\n\"první\nřádek\";x\ny;z\n",
                 {"A", "B"},
                 {{"první\nřádek", "x"}, {"y", "z"}},
                 false},
        TCsvCase{"BlankLinesAndNoFinalNewline",
                 "A\tB\n\n1\t2\n \t \n3\t4",
                 {"A", "B"},
                 {{"1", "2"}, {"3", "4"}},
                 false},
        TCsvCase{"EmptyFieldsKept", "A;B;C\n;;x\n", {"A", "B", "C"}, {{"", "", "x"}}, false}),
    [](const testing::TestParamInfo<TCsvCase>& aInfo) { return std::string(aInfo.param.Name); });

TEST(CsvTable, RowsKnowTheLineTheyStartOn) {
  const TCsvTable table = ReadCsvTable("A;B\n\"1\n2\";x\n\ny;z\n");
  ASSERT_EQ(table.Rows.size(), 2u);
  EXPECT_EQ(table.Rows[0].Line, 2);
  EXPECT_EQ(table.Rows[1].Line, 5);
}

TEST(CsvTable, BrokenFilesAreRefusedNamingTheLine) {
  try {
    ReadCsvTable("A;B\n1;2\n\"open;3\n4;5\n");
    FAIL() << "an unclosed quote was read";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
  }
  // Data made only of blank lines has no header and is refused rather than read as an empty table.
  EXPECT_THROW(ReadCsvTable("\n\n"), std::runtime_error);
}

} // namespace
