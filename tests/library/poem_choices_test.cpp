// The poem list of the notice's poem panel: the poems for one sex, the search
// by words and by number, its caption, and a poem looked up by a typed number.
#include "library/poem_choices.h"

#include <gtest/gtest.h>

namespace {

// The fixture holds one poem entry: two common poems keyed 1 and 11, one poem for women keyed 67
// and one for men keyed 61.
class PoemChoices : public ::testing::Test {
protected:
  void SetUp() override {
    entry.Add(entry.AllText, QStringLiteral("Dohořela svíce, utichl čas,\nvzpomínka zůstává."), 1);
    entry.Add(entry.AllText, QStringLiteral("Kdo v srdcích zůstává, nikdy neodchází."), 11);
    entry.Add(entry.FemText, QStringLiteral("Odešla jsi tiše, bez rozloučení."), 67);
    entry.Add(entry.MenText, QStringLiteral("Odešel jsi tiše, bez rozloučení."), 61);
  }
  TLibraryEntry entry{QString::fromUtf16(kPoemEntryName)};
};

TEST_F(PoemChoices, EachSexGetsTheCommonPoemsAndItsOwnOnly) {
  const TPoemChoices woman = BuildPoemChoices(&entry, false, {});
  // The list starts with an empty item keyed -1, then the common poems, then the poems for the
  // chosen sex, keyed by number. Each item is the number padded to three digits, a space, and the
  // text with its line break turned into a space.
  EXPECT_EQ(woman.List.Keys, QList<int>({-1, 1, 11, 67}));
  EXPECT_EQ(woman.List.Items.at(1), "001 Dohořela svíce, utichl čas, vzpomínka zůstává.");
  EXPECT_EQ(woman.Caption, "Báseň");
  EXPECT_EQ(BuildPoemChoices(&entry, true, {}).List.Keys, QList<int>({-1, 1, 11, 61}));
}

TEST_F(PoemChoices, SearchByWordsOrNumber) {
  const struct {
    const char* Filter;
    bool Man;
    QList<int> Keys;
    const char* Caption;
  } cases[] = {
      // every word, without diacritics and letter case
      {"zustava", false, {-1, 1, 11}, "Báseň (se slovy \"zustava\", nalezeno 2)"},
      {" TIŠE  rozloučení ", false, {-1, 67}, "Báseň (se slovy \"TIŠE  rozloučení\", nalezeno 1)"},
      {"tiše", true, {-1, 61}, nullptr},
      {"011", false, {-1, 11}, nullptr},
      {"Odešel", false, {-1}, "Báseň (se slovy \"Odešel\", nalezeno 0)"},
  };
  // Words match without diacritics and letter case, extra spaces are ignored, and the caption
  // quotes the trimmed filter and the count found. A filter of digits matches by number instead,
  // so "011" finds poem 11 and no text.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Filter);
    const TPoemChoices poems = BuildPoemChoices(&entry, c.Man, QString::fromUtf8(c.Filter));
    EXPECT_EQ(poems.List.Keys, c.Keys);
    if (c.Caption) EXPECT_EQ(poems.Caption, QString::fromUtf8(c.Caption));
  }
  // Without an entry the list holds only the empty item, whatever the filter.
  EXPECT_EQ(BuildPoemChoices(nullptr, false, u"čas").List.Items, QStringList({QString()}));
}

TEST(PoemItemByNumber, TheNumberBeforeTheFirstComma) {
  const QList<int> keys{-1, 1, 11, 67};
  // Returns the index in keys of the number before the first comma, allowing spaces and leading
  // zeros, so " 067 ," gives 3. It returns -1 for an unknown number, for no comma, for text
  // instead of a number, or for nothing before the comma.
  EXPECT_EQ(PoemItemByNumber(keys, u"11, Kdo v srdcích"), 2);
  EXPECT_EQ(PoemItemByNumber(keys, u" 067 ,"), 3);
  EXPECT_EQ(PoemItemByNumber(keys, u"12,"), -1);
  EXPECT_EQ(PoemItemByNumber(keys, u"11"), -1);
  EXPECT_EQ(PoemItemByNumber(keys, u"Kdo, v srdcích"), -1);
  EXPECT_EQ(PoemItemByNumber(keys, u",11"), -1);
}

} // namespace
