// The list of a batch run: bad rows marked one by one, output names unique.
#include "notice/batch_list.h"

#include <gtest/gtest.h>

#include <iterator>
#include <stdexcept>

namespace {

// Each CSV data line becomes one row, even when it fails. A failing row keeps an Error text that
// names the field at fault. The second argument false selects CSV; the JSON test below passes
// true.
TEST(BatchList, BadRowsCarryTheirReasonAndTheOthersStay) {
  const TBatchList list =
      ParseBatchList("UDAJE.JMENO;UDAJE.UMRTI;POHREB.CAS;UDAJE.VEK;VLASTNI.POLE\n"
                     "Jan Novák;3.2.2026;13:30;81;a\n"
                     "Eva Malá;31.02.2026;;;\n"            // no such day
                     "Petr Bílý;;25:10;;\n"                // no such time
                     "Věra Černá;;;osmdesát;\n"            // age in words
                     "Jiří Dlouhý;1.1.2026\n"              // a field short
                     "Jana Krátká;1. 1. 2026;1330;90;b\n", // loose forms the fields accept
                     false);
  // All six data lines stay in the list, the four failing ones included, so a batch run can report
  // every bad row.
  ASSERT_EQ(list.Rows.size(), 6u);
  EXPECT_EQ(list.Rows[0].Error, QString());
  EXPECT_EQ(list.Rows[0].Values.value("UDAJE.JMENO"), QStringLiteral("Jan Novák"));
  // 31.02.2026 is a well-formed date with no such day, so the error names UDAJE.UMRTI rather than
  // the whole row.
  EXPECT_TRUE(list.Rows[1].Error.contains("UDAJE.UMRTI")) << list.Rows[1].Error.toStdString();
  EXPECT_TRUE(list.Rows[2].Error.contains("POHREB.CAS")) << list.Rows[2].Error.toStdString();
  EXPECT_TRUE(list.Rows[3].Error.contains("UDAJE.VEK")) << list.Rows[3].Error.toStdString();
  // This row has two fields where the header has five, and its error carries "(2)".
  EXPECT_TRUE(list.Rows[4].Error.contains("(2)")) << list.Rows[4].Error.toStdString();
  EXPECT_EQ(list.Rows[4].Line, 6);
  // The short row is reported by its name, not by its number.
  EXPECT_EQ(list.Rows[4].OutputName, QStringLiteral("Jiri-Dlouhy"));
  // "1. 1. 2026" with spaces and "1330" without a colon are accepted, so this row has no error.
  EXPECT_EQ(list.Rows[5].Error, QString());
  // A header code the parser does not know is collected in UnknownCodes, and its row still parses.
  EXPECT_EQ(list.UnknownCodes, QStringList{"VLASTNI.POLE"});
}

// JSON input is an array of objects. The non-object 7 is kept as a row with an error rather than
// being dropped.
TEST(BatchList, OutputNamesAreSafeAndUnique) {
  const TBatchList list = ParseBatchList(
      R"([{"UDAJE.JMENO": "Jan Novák ml."}, {"UDAJE.JMENO": "jan novák ml."},
          {"UDAJE.JMENO": "../../etc/passwd"}, {"UDAJE.JMENO": "  "}, 7])",
      true);
  ASSERT_EQ(list.Rows.size(), 5u);
  EXPECT_EQ(list.Rows[0].OutputName, QStringLiteral("Jan-Novak-ml"));
  // This name differs from the first only in letter case, yet it gets the suffix "-2", so
  // uniqueness ignores case. The trailing dot of "ml." is dropped in both names.
  EXPECT_EQ(list.Rows[1].OutputName, QStringLiteral("jan-novak-ml-2"));
  // A name made of path parts must not yield a file name containing a slash.
  EXPECT_FALSE(list.Rows[2].OutputName.contains(u'/'));
  // A blank name falls back to "radek-" plus the row's 1-based position, here 4.
  EXPECT_EQ(list.Rows[3].OutputName, QStringLiteral("radek-4"));
  EXPECT_FALSE(list.Rows[4].Error.isEmpty());
}

// The expected file names show the rules: diacritics are stripped, quotes and apostrophes vanish,
// and runs of spaces, slashes and brackets become one hyphen. An inner dot stays ("roz.-Mala"),
// while leading dots and slashes go ("etc-passwd").
TEST(BatchList, OutputNamesLeaveQuotesAndPunctuationOut) {
  const struct {
    const char* Name;
    const char* File;
  } cases[] = {
      {"Jindřich „Jindra“ Tupá", "Jindrich-Jindra-Tupa"},
      {"Marie \"Mája\" Nová", "Marie-Maja-Nova"},
      {"Josef ‚Pepa‘ Černý", "Josef-Pepa-Cerny"},
      {"Seán O’Brien", "Sean-OBrien"},
      {"Novák / Svoboda (roz. Malá)", "Novak-Svoboda-roz.-Mala"},
      {"  «Věra»  Šťastná  ", "Vera-Stastna"},
      {"../../etc/passwd", "etc-passwd"},
  };
  QByteArray csv = "UDAJE.JMENO\n";
  for (const auto& c : cases)
    csv += QByteArray("\"") + QByteArray(c.Name).replace("\"", "\"\"") + "\"\n";
  const TBatchList list = ParseBatchList(csv, false);
  // std::size on the array gives the case count, which must match the row count exactly.
  ASSERT_EQ(list.Rows.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(list.Rows[i].OutputName, QString::fromUtf8(cases[i].File)) << cases[i].Name;
}

// The third argument picks the column that gives output names. "soubor" finds the header "SOUBOR",
// so the match ignores case.
TEST(BatchList, NamesComeFromTheChosenColumn) {
  const TBatchList list =
      ParseBatchList("SOUBOR,UDAJE.JMENO\nzakazka-17,Jan Novák\n", false, QStringLiteral("soubor"));
  EXPECT_EQ(list.Rows.at(0).OutputName, QStringLiteral("zakazka-17"));
  // Asking for a column the header lacks throws instead of falling back to the name.
  EXPECT_THROW(ParseBatchList("UDAJE.JMENO\nJan\n", false, QStringLiteral("SOUBOR")),
               std::runtime_error);
}

// These inputs are refused: a JSON object instead of an array, truncated JSON, a repeated header
// code, an empty header code, and empty input.
TEST(BatchList, ListsThatAreNoListAreRefused) {
  for (const auto& [bytes, json] :
       std::vector<std::pair<QByteArray, bool>>{{"{\"UDAJE.JMENO\": \"Jan\"}", true},
                                                {"[{", true},
                                                {"A;A\n1;2\n", false},
                                                {";B\n1;2\n", false},
                                                {"", false}})
    EXPECT_THROW(ParseBatchList(bytes, json), std::runtime_error) << bytes.constData();
}

} // namespace
