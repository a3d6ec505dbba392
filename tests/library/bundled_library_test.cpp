// The text library that ships with the program must fill every choice list of
// the notice editor, for a deceased man and a deceased woman alike.

#include "library/parte_library.h"
#include "library_test_files.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

const QString kBundled = QStringLiteral(KALENO_SOURCE_DIR "/data/Library.xml");

// The choice lists of the editor's fields.
QStringList EditorLists() {
  QStringList names = {u"UDAJE.VEKTEXT"_qs,      u"UDAJE.OSLOVENI"_qs,      u"UDAJE.PRIBEHSEL"_qs,
                       u"UDAJE.DODATEKLIST"_qs,  u"UDAJE.MISTONAROZENI"_qs, u"UDAJE.MISTOUMRTI"_qs,
                       u"UDAJE.POSLEDNIBYT"_qs,  u"UDAJE.ZAMESTNANI"_qs,    u"UDAJE.STAVOP"_qs,
                       u"UDAJE.RODVZTAH"_qs,     u"BASEN.VYBER"_qs,         u"UVODVETA.1UVOD"_qs,
                       u"UVODVETA.3NEXT"_qs,     u"UVODVETA.5KONEC"_qs,     u"UVODVETA.VZTAH"_qs,
                       u"POHREB.MISTO"_qs,       u"POHREB.UVOD"_qs,         u"POHREB.DENKONANI"_qs,
                       u"POHREB.CASKONANI"_qs,   u"POHREB.MISTOSPALU"_qs,   u"POZUST.UVOD"_qs,
                       u"POZUS.DOPLNEK"_qs,      u"POZUS.ZAVER"_qs,         u"ZAVER.UVOD"_qs,
                       u"ZAVER.STRED"_qs,        u"ZAVER.KONEC"_qs,         u"ZAVER.DODATEK1"_qs,
                       u"ZAVER.DODATEK2"_qs,     u"PRINT.PATA"_qs,          u"OBJ.VZTAH"_qs,
                       u"JEDNANI.PROVOZOVNA"_qs, u"JEDNANI.EMAIL"_qs,       u"JEDNANI.JMENO"_qs};
  for (int i = 1; i <= 5; ++i) names << QStringLiteral("UDAJE.OZNAMENI%1").arg(i);
  for (int i = 1; i <= 8; ++i) names << QStringLiteral("UVOD.CAST%1").arg(i, 2, 10, QChar(u'0'));
  for (int i = 1; i <= 3; ++i) names << QStringLiteral("POHREB.OSTATKY%1").arg(i);
  for (int i = 1; i <= 10; ++i) {
    names << QStringLiteral("POZUST%1.VZTAH").arg(i, 2, 10, QChar(u'0'));
    names << QStringLiteral("POZUST%1.VZTAH2").arg(i, 2, 10, QChar(u'0'));
  }
  return names;
}

// Lists whose wording follows the sex of the deceased: each needs texts of its
// own for a man and for a woman.
const QStringList kSexLists = {u"UDAJE.OZNAMENI2"_qs, u"UDAJE.OZNAMENI4"_qs,  u"UVODVETA.3NEXT"_qs,
                               u"UVODVETA.VZTAH"_qs,  u"UVOD.CAST04"_qs,      u"UVOD.CAST05"_qs,
                               u"UDAJE.RODVZTAH"_qs,  u"UDAJE.ZAMESTNANI"_qs, u"UDAJE.PRIBEHSEL"_qs,
                               u"POZUST01.VZTAH"_qs,  u"BASEN.VYBER"_qs};

// Every value a library text may refer to.
bool IsKnownPlaceholder(const QString& aCode) {
  static const QSet<QString> plain = {
      u"UDAJE.JMENO"_qs,        u"UDAJE.TITUL"_qs,
      u"UDAJE.VEK"_qs,          u"UDAJE.ROZENA"_qs,
      u"UDAJE.POSLEDNIBYT"_qs,  u"UDAJE.MISTONAROZENI"_qs,
      u"POHREB.CAS"_qs,         u"POHREB.CASDO"_qs,
      u"POHREB.MISTO"_qs,       u"JEDNANI.PROVOZOVNA"_qs,
      u"JEDNANI.EMAIL"_qs,      u"JEDNANI.JMENO"_qs,
      u"UDAJE.VEK.NEDOZITY"_qs, // the age at the next birthday: "v nedožitých N letech"
      u"UDAJE.JMENO.2PAD"_qs,   u"UDAJE.JMENO.3PAD"_qs,
      u"UDAJE.JMENO.7PAD"_qs}; // the name declined
  static const QRegularExpression date(
      u"^(UDAJE\\.UMRTI|UDAJE\\.NAROZENI|POHREB\\.DATUM)\\.(TEXT|DEN|DNE|ROK|MESIC|MESICE)$"_qs);
  return plain.contains(aCode) || date.match(aCode).hasMatch();
}

class BundledLibrary : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(fLibrary.LoadFromFile(kBundled)) << fLibrary.LastError().toStdString();
  }
  TParteLibrary fLibrary;
};

TEST_F(BundledLibrary, FillsEveryChoiceListForBothSexes) {
  for (const QString& name : EditorLists()) {
    const TLibraryEntry* entry = fLibrary.GetItems(name);
    ASSERT_NE(entry, nullptr) << name.toStdString();
    for (bool man : {true, false})
      EXPECT_GE(BuildChoiceList(*entry, man).Items.size(), 2) << name.toStdString() << man;
  }
  for (const QString& name : kSexLists) {
    const TLibraryEntry* entry = fLibrary.GetItems(name);
    ASSERT_NE(entry, nullptr) << name.toStdString();
    EXPECT_FALSE(entry->MenText.IsEmpty()) << name.toStdString();
    EXPECT_FALSE(entry->FemText.IsEmpty()) << name.toStdString();
  }
}

TEST_F(BundledLibrary, PoemsAreNumberedOnce) {
  const TLibraryEntry* poems = fLibrary.GetItems(u"BASEN.VYBER");
  ASSERT_NE(poems, nullptr);
  QSet<int> keys;
  int count = 0;
  for (const TKeyedLines* list : {&poems->AllText, &poems->MenText, &poems->FemText})
    for (const TKeyedLine& line : list->Lines()) {
      EXPECT_GT(line.Key, 0) << line.Text.toStdString();
      EXPECT_FALSE(keys.contains(line.Key)) << line.Key;
      keys.insert(line.Key);
      ++count;
    }
  EXPECT_GE(count, 60);
  EXPECT_GE(BuildChoiceList(*poems, false).Items.size(), 61);
  EXPECT_GE(BuildChoiceList(*poems, true).Items.size(), 61);
}

TEST_F(BundledLibrary, TextsAreCleanCzechAndNameRealValues) {
  static const QRegularExpression placeholder(u"%([^%]*)%"_qs);
  // Czech letters, the punctuation of the texts and non-breaking spaces; anything else means the
  // file was read in the wrong encoding or holds a typing slip.
  static const QRegularExpression allowed(
      u"^[A-Za-z0-9áčďéěíňóřšťúůýžÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ \u00a0.,;:!?()*%@<>'\-–†\r\n]*$"_qs);
  for (int i = 0; i < fLibrary.Count(); ++i) {
    const TLibraryEntry* entry = fLibrary.GetEntry(i);
    for (const TKeyedLines* list : {&entry->AllText, &entry->MenText, &entry->FemText})
      for (const TKeyedLine& line : list->Lines()) {
        EXPECT_TRUE(allowed.match(line.Text).hasMatch()) << line.Text.toStdString();
        EXPECT_EQ(line.Text.count(u'%') % 2, 0) << line.Text.toStdString();
        for (const auto& match : placeholder.globalMatch(line.Text))
          EXPECT_TRUE(IsKnownPlaceholder(match.captured(1)))
              << entry->Name.toStdString() << ": " << line.Text.toStdString();
      }
  }
}

} // namespace

// The shipped file passes through the library's own writer without losing or
// changing a text: what is read back writes the very same bytes again, but for
// the moment of writing.
TEST_F(BundledLibrary, RoundTripsThroughTheWriterUnchanged) {
  const QByteArray written = fLibrary.SaveToString();
  ASSERT_TRUE(written.contains("<storing-date>"));
  TParteLibrary reread;
  ASSERT_TRUE(reread.LoadFromString(written)) << reread.LastError().toStdString();
  EXPECT_EQ(WithoutStoringDate(reread.SaveToString()), WithoutStoringDate(written));
  for (const QString& list : EditorLists()) {
    const TLibraryEntry* before = fLibrary.GetItems(list);
    const TLibraryEntry* after = reread.GetItems(list);
    ASSERT_NE(after, nullptr) << list.toStdString();
    for (const bool man : {true, false})
      EXPECT_EQ(BuildChoiceList(*after, man).Items, BuildChoiceList(*before, man).Items)
          << list.toStdString();
  }
}
