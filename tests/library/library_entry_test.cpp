/*
 * Tests how one library entry stores and hands out its texts. Add trims a text, refuses a blank or
 * a case-insensitive repeat within the same list, and turns every line break into CR LF. GetText,
 * the filter and BuildChoiceList then hand texts out in a one-line form, where each break is the
 * literal characters backslash r backslash n, and ChoiceTextToValue turns that form back. An entry
 * keeps a common list and one list per sex, and SexCounterpart pairs a man's and a woman's text by
 * their place in those lists.
 */
#include "library/library_entry.h"
#include "library/parte_library.h"
#include "library_test_files.h"

#include <gtest/gtest.h>

namespace {

TEST(LibraryEntry, AddTrimsAndRefusesBlankAndDuplicateTexts) {
  TParteLibrary library;
  int notified = 0;
  // Counts calls of the change callback. Creating the entry makes the library unsaved and fires it
  // once, and the Adds that follow leave the count at one.
  library.SetOnChange([&] { ++notified; });
  TLibraryEntry* entry = library.CreateNewItem(u"UDAJE.OZNAMENI1"_qs);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(notified, 1);

  // Stored trimmed, with key 4. The next call differs only in case and surrounding spaces, so it
  // returns false.
  EXPECT_TRUE(entry->Add(entry->AllText, u"  Odešel tiše  "_qs, 4));
  EXPECT_FALSE(entry->Add(entry->AllText, u" ODEŠEL TIŠE "_qs));
  // A blank text is refused by default. The fourth argument lets it in, stored as an empty string,
  // which is why the list ends with QString().
  EXPECT_FALSE(entry->Add(entry->AllText, u"   "_qs));
  EXPECT_TRUE(entry->Add(entry->AllText, u"   "_qs, -1, true));
  // The same text in another list of the entry is a different text.
  EXPECT_TRUE(entry->Add(entry->MenText, u"odešel tiše"_qs));

  EXPECT_EQ(Texts(entry->AllText), (QStringList{u"Odešel tiše"_qs, QString()}));
  EXPECT_EQ(entry->AllText.Key(0), 4);
  EXPECT_TRUE(library.Changed());
  EXPECT_EQ(notified, 1) << "the change notification fires once per unsaved state";
}

TEST(LibraryEntry, AddKeepsLineBreaksReversibleWhateverTheirForm) {
  TLibraryEntry entry(u"BASEN.VYBER"_qs);
  // LF, CR and CR LF all come out as CR LF, so the text splits back into the same four lines.
  entry.Add(entry.AllText, u"první\ndruhá\rtřetí\r\nčtvrtá"_qs, 1);
  EXPECT_EQ(entry.AllText.Text(0), u"první\r\ndruhá\r\ntřetí\r\nčtvrtá"_qs);
}

TEST(LibraryEntry, GetTextCollectsCommonTextsAndTheTextsOfOneSex) {
  TLibraryEntry entry(u"UDAJE.OZNAMENI2"_qs);
  entry.Add(entry.AllText, u"Zemřel náš přítel"_qs);
  entry.Add(entry.FemText, u"Opustila nás"_qs);
  entry.Add(entry.FemText, u"ZEMŘEL NÁŠ PŘÍTEL"_qs);
  entry.Add(entry.MenText, u"Opustil nás\r\nnavždy"_qs);

  TKeyedLines woman;
  // For a woman (second argument false) the list gets the common text and FemText's own. FemText's
  // upper-case copy of the common text counts as already present, so only 2 are added.
  EXPECT_EQ(entry.GetText(woman, false, false), 2);
  EXPECT_EQ(Texts(woman), (QStringList{u"Zemřel náš přítel"_qs, u"Opustila nás"_qs}));

  TKeyedLines man;
  man.Append(u"Zemřel náš přítel"_qs);
  // The count covers only the texts actually appended, here just the man's text after the one the
  // list already held.
  EXPECT_EQ(entry.GetText(man, true, false), 1) << "texts the list already holds are skipped";
  EXPECT_EQ(man.Text(1), u"Opustil nás\\r\\nnavždy"_qs);

  TKeyedLines sorted;
  // The third argument sorts the result, which puts Opustil before Zemřel.
  entry.GetText(sorted, true, true);
  EXPECT_EQ(Texts(sorted), (QStringList{u"Opustil nás\\r\\nnavždy"_qs, u"Zemřel náš přítel"_qs}));
}

TEST(LibraryEntry, FilterMatchesWordsWithoutDiacriticsAndPoemNumbers) {
  TLibraryEntry entry(u"BASEN.VYBER"_qs);
  // Keys 7, 12 and 112 act as poem numbers, and the filter matches them as well as the words.
  entry.Add(entry.AllText, u"Dohořela svíce,\r\nutichl čas"_qs, 7);
  entry.Add(entry.AllText, u"Tiché ráno nad polem"_qs, 12);
  entry.Add(entry.AllText, u"Svíce hoří dál"_qs, 112);

  const struct {
    const char16_t* filter;
    QStringList expected;
  } cases[] = {
      {u"007", {u"Dohořela svíce,\\r\\nutichl čas"_qs}},
      {u"07", {u"Dohořela svíce,\\r\\nutichl čas"_qs}},
      {u"svice", {u"Dohořela svíce,\\r\\nutichl čas"_qs, u"Svíce hoří dál"_qs}},
      {u"  SVÍCE   dál ", {u"Svíce hoří dál"_qs}},
      {u"12", {u"Tiché ráno nad polem"_qs, u"Svíce hoří dál"_qs}},
      {u"7",
       {u"Dohořela svíce,\\r\\nutichl čas"_qs, u"Tiché ráno nad polem"_qs, u"Svíce hoří dál"_qs}},
      {u"vítr", {}},
  };
  // Per the cases: 007 and 07 both find poem 7, so leading zeros do not matter. svice finds svíce
  // whatever its accents and case. Every word of a multi-word filter must occur, so SVÍCE dál
  // keeps only the third text. 12 also takes 112, and an unmatched word gives an empty list.
  for (const auto& c : cases) {
    TKeyedLines lines;
    entry.GetText(lines, true, false, QStringView(c.filter));
    EXPECT_EQ(Texts(lines), c.expected) << QString::fromUtf16(c.filter).toStdString();
  }
}

TEST(LibraryEntry, FindSearchesAllListsWithoutDiacritics) {
  TLibraryEntry entry(u"POHREB.MISTO"_qs);
  entry.Add(entry.AllText, u"v kostele"_qs);
  entry.Add(entry.FemText, u"ve smuteční síni"_qs);
  int index = -1;
  const TKeyedLines* list = nullptr;
  // The search spans all three lists, ignoring case and accents, and reports the list and the
  // index inside it. The list pointer may be left out, as below.
  ASSERT_TRUE(entry.Find(u"SMUTECNI", index, &list));
  EXPECT_EQ(list, &entry.FemText);
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(entry.Find(u"krematorium", index));
}

TEST(LibraryEntry, SexCounterpartIsTheTextAtTheSamePlace) {
  TLibraryEntry entry(u"UDAJE.OZNAMENI2"_qs);
  entry.Add(entry.AllText, u"zemřel náš přítel"_qs);
  for (const QString& t :
       {u"opustil"_qs, u"zemřel náš přítel"_qs, u"odešel\r\ntiše"_qs, u"jen pro muže"_qs})
    entry.Add(entry.MenText, t);
  for (const QString& t : {u"opustila"_qs, u"zemřela"_qs, u"odešla\r\ntiše"_qs})
    entry.Add(entry.FemText, t);
  // The current text (one-line form), the direction, the counterpart or none.
  const struct {
    QString Current;
    bool ToMale;
    std::optional<QString> Counterpart;
  } cases[] = {
      {u"opustil"_qs, false, u"opustila"_qs},
      {u"opustila"_qs, true, u"opustil"_qs},
      {u"odešel\\r\\ntiše"_qs, false, u"odešla\\r\\ntiše"_qs},
      {u"zemřel náš přítel"_qs, false, std::nullopt}, // common to both
      {u"jen pro muže"_qs, false, std::nullopt},      // no pair
      {u"opustil"_qs, true, std::nullopt},            // not a woman's text
      {u"Opustil"_qs, false, std::nullopt},           // edited
  };
  // The predicate tells SexCounterpart which line is the current one. The counterpart is the line
  // at the same index in the other sex's list, in one-line form, so opustil at MenText 0 pairs
  // with opustila at FemText 0. A text also in AllText, a man's text past the end of FemText, a
  // search in the wrong list and a text differing in case all give none.
  for (const auto& c : cases)
    EXPECT_EQ(
        SexCounterpart(entry, c.ToMale, [&](const QString& aLine) { return aLine == c.Current; }),
        c.Counterpart)
        << qPrintable(c.Current);
}

TEST(ChoiceList, NumberedListsAreSortedAndShownWithTheirNumber) {
  TLibraryEntry entry(u"BASEN.VYBER"_qs);
  entry.Add(entry.AllText, u"Tiché ráno"_qs, 12);
  entry.Add(entry.AllText, u"Dohořela svíce,\r\nutichl čas"_qs, 7);
  entry.Add(entry.FemText, u"Maminko"_qs, 30);

  // With true the woman's Maminko is not offered. The list opens with an empty item keyed -1, then
  // the texts sorted by number. Items show each text behind its three-digit number with its breaks
  // as spaces, while Texts keep the escaped form.
  const TChoiceList list = BuildChoiceList(entry, true);
  EXPECT_EQ(list.Items,
            (QStringList{QString(), u"007 Dohořela svíce, utichl čas"_qs, u"012 Tiché ráno"_qs}));
  EXPECT_EQ(list.Texts.at(1), u"Dohořela svíce,\\r\\nutichl čas"_qs);
  EXPECT_EQ(list.Keys, (QList<int>{-1, 7, 12}));
  // Nothing is preselected because more than one text is offered.
  EXPECT_EQ(list.SelectedIndex, -1);
  EXPECT_EQ(ChoiceTextToValue(list.Texts.at(1)), u"Dohořela svíce,\r\nutichl čas"_qs);
}

TEST(ChoiceList, ASingleTextIsChosenUnlessItMeansNothingOrTheListHasCheckMarks) {
  TLibraryEntry single(u"JEDNANI.EMAIL"_qs);
  single.Add(single.AllText, u"info@example.cz"_qs);
  // A lone text is preselected at index 1, just after the empty item, unless the fourth argument
  // for check marks is set.
  EXPECT_EQ(BuildChoiceList(single, true).SelectedIndex, 1);
  EXPECT_EQ(BuildChoiceList(single, true, {}, true).SelectedIndex, -1);

  TLibraryEntry nothing(u"ZAVER.DODATEK2"_qs);
  nothing.Add(nothing.AllText, u"<nic>"_qs);
  // The only text is <nic>, so nothing is preselected.
  EXPECT_EQ(BuildChoiceList(nothing, false).SelectedIndex, -1);

  TLibraryEntry dynamic(u"POHREB.DENKONANI"_qs);
  dynamic.Add(dynamic.AllText, u"dne %POHREB.DATUM.TEXT%"_qs);
  dynamic.Add(dynamic.AllText, u"<nic>"_qs);
  const TChoiceList list = BuildChoiceList(dynamic, false);
  // A text holding a %NAME% field makes the list a template, and FullText joins all its texts with
  // CR LF.
  EXPECT_TRUE(list.IsTemplate());
  EXPECT_EQ(list.FullText(), u"dne %POHREB.DATUM.TEXT%\r\n<nic>"_qs);
}

} // namespace
