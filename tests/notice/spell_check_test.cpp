// Czech spell checking: words with diacritics known and unknown, what is not
// looked at, names left alone, the user's own words kept.
#include "notice/spell_check.h"

#include "notice/value_fields.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Maps each span back to the characters it covers in the checked text.
QStringList Words(const QString& aText, const std::vector<TSpellSpan>& aSpans) {
  QStringList words;
  for (const TSpellSpan& s : aSpans) words << aText.mid(s.Start, s.Length);
  return words;
}

class SpellCheck : public ::testing::Test {
protected:
  // Tests that need the installed dictionary are skipped where the default checker cannot get
  // ready.
  void SetUp() override {
    if (!TSpellChecker().Ready()) GTEST_SKIP() << "no Czech dictionary (hunspell-cs)";
  }
};

// An empty result from Misspelled counts as correct; words without their diacritics count as
// misspelled, a word containing a digit is not faulted, and a hyphenated town name passes whole.
TEST_F(SpellCheck, FindsTheMisspelledCzechWords) {
  const TSpellChecker checker;
  struct TCase {
    const char* Word;
    bool Correct;
  } const kCases[] = {
      {"zármutku", true},    {"rozloučení", true}, {"pohřeb", true},        {"Děkujeme", true},
      {"příbuzným", true},   {"krematoria", true}, {"Frýdek-Místek", true}, {"zármutkuu", false},
      {"rozlouceni", false}, {"pohreb", false},    {"příbuzným2x", true},   {"smuteční", true},
      {"smutecni", false},   {"ůvod", false},
  };
  for (const TCase& c : kCases) {
    const QString word = QString::fromUtf8(c.Word);
    EXPECT_EQ(checker.Misspelled(word).empty(), c.Correct) << c.Word;
  }
  EXPECT_TRUE(checker.Suggestions(u"rozlouceni").contains(QStringLiteral("rozloučení")));
}

// CheckedWords needs no dictionary: the time, the single letter "v", "sv.", "ČR", the web and mail
// addresses and "2x" are left out, while the hyphenated name stays one word.
TEST(SpellCheckWords, SkipsNumbersAbbreviationsAddressesAndSingleLetters) {
  const QString text = QStringLiteral("Ve 13:30 hodin v kostele sv. Jakuba, ČR, "
                                      "www.pohrby-klid.cz, info@klid.cz, 2x, Frýdek-Místek.");
  EXPECT_EQ(Words(text, CheckedWords(text)),
            (QStringList{"Ve", "hodin", "kostele", "Jakuba", "Frýdek-Místek"}));
}

TEST_F(SpellCheck, FindsWordsInsideASentenceByTheirPlace) {
  const TSpellChecker checker;
  // Spans are located in the sentence by their position, so only the misspelled word comes back.
  const QString text = QStringLiteral("S bolestí v srdci oznamujeme všem přátelúm, že nás opustil");
  EXPECT_EQ(Words(text, checker.Misspelled(text)), QStringList{"přátelúm"});
}

// A word added by the user is written to the given file and is known to a checker opened later on
// it, but only as an exact match.
TEST_F(SpellCheck, TheUsersWordsAreKept) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("slovnik.txt"));
  {
    TSpellChecker checker(file);
    ASSERT_FALSE(checker.IsCorrect(u"Klidova"));
    ASSERT_TRUE(checker.AddWord(QStringLiteral("Klidova")));
    EXPECT_TRUE(checker.IsCorrect(u"Klidova"));
  }
  TSpellChecker again(file);
  EXPECT_TRUE(again.IsCorrect(u"Klidova"));
  EXPECT_FALSE(again.IsCorrect(u"Klidovaa"));
}

// A user word file written by hand, one word per line, is honoured by the late checker; once
// Get(true) returns a checker, Settled is true and a plain Get returns that same pointer.
TEST_F(SpellCheck, ADictionaryReadLaterChecksAsTheOneReadAtOnceAndKeepsTheUsersWords) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("slovnik.txt"));
  {
    QFile words(file);
    ASSERT_TRUE(words.open(QIODevice::WriteOnly));
    words.write("Klidova\n");
  }
  TLateSpellChecker late(file);
  ASSERT_TRUE(late.Expected());
  TSpellChecker* checker = late.Get(true);
  ASSERT_NE(checker, nullptr);
  EXPECT_TRUE(late.Settled());
  const QString text = QStringLiteral("oznamujeme všem přátelúm, Klidova");
  EXPECT_EQ(Words(text, checker->Misspelled(text)), QStringList{"přátelúm"});
  EXPECT_EQ(late.Get(), checker);
}

// Survivor rows 01 and 10, the deceased and OBJ count as name fields; texts, relationships and
// additions do not.
TEST(SpellCheckNames, NamesOfPeopleAreTheNameFields) {
  QStringList names;
  for (const TValueFieldDef& def : ValueFieldDefs())
    if (IsNameField(def)) names << def.Code;
  for (const char* code : {"UDAJE.JMENO", "POZUST01.JMENO", "POZUST10.JMENO", "OBJ.JMENO"})
    EXPECT_TRUE(names.contains(QString::fromLatin1(code))) << code;
  for (const char* code : {"UDAJE.OZNAMENI", "POHREB.TEXTEM", "POZUST01.VZTAH", "ZAVER.DODATEK1"})
    EXPECT_FALSE(names.contains(QString::fromLatin1(code))) << code;
}

// Pointed at an empty folder, the checker is never ready and reports nothing as wrong, and the
// late checker expects nothing, is settled at once and gives no checker.
TEST(SpellCheckMissing, WithoutADictionaryNothingIsWrong) {
  QTemporaryDir empty;
  const TSpellChecker checker({}, empty.path());
  EXPECT_FALSE(checker.Ready());
  EXPECT_TRUE(checker.Misspelled(u"pohreb zármutkuu").empty());
  TLateSpellChecker late({}, empty.path());
  EXPECT_FALSE(late.Expected());
  EXPECT_TRUE(late.Settled());
  EXPECT_EQ(late.Get(true), nullptr);
}

} // namespace
