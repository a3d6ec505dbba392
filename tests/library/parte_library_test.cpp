/*
 * Tests TParteLibrary, which holds translations, named text entries and manual pages, through its
 * XML save and load in memory and on disk, its translation lookups and its manual ordering. The
 * Fill helper builds one library with each kind of content, and the round-trip, bad-input and
 * failed-save tests all reuse it. LibraryXml wraps a hand-written body into a minimal document
 * with a creation date, so the reading rules can be probed directly. The tests check that a failed
 * load or save leaves the content, the file name and the changed flag as they were. They also
 * check that saving a loaded library gives the same bytes once WithoutStoringDate has been applied
 * to both.
 */
#include "library/parte_library.h"
#include "library_test_files.h"

#include "base/date_utils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Builds a whole document: the XML declaration, the ParteLibrary root, the creation date and then
// aBody. The default date puts the milliseconds after a colon, and the loads in the tests below
// accept that form.
QByteArray LibraryXml(const QByteArray& aBody,
                      const QByteArray& aCreated = "2024-03-01 09:12:44:120") {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><ParteLibrary><creation-date>" + aCreated +
         "</creation-date>" + aBody + "</ParteLibrary>";
}

// A library with a bit of everything the file holds, including texts that the
// XML layer must carry unchanged.
void Fill(TParteLibrary& aLibrary) {
  // The Czech letters here and in the entries below make the round trip check real: the saved
  // bytes are all ASCII, yet the reader must return these letters exactly.
  aLibrary.SetTranslation(u"Napoveda.Doporuceni"_qs, u"doporučení"_qs);
  aLibrary.SetTranslation(u"Menu.Tisk"_qs, u"Tisk & export <rychle>"_qs);

  // Two pages are created under the same component name, and both come back after the round trip,
  // so the manual list keeps duplicate names.
  TManualEntry* page = aLibrary.CreateNewManual(u"a1001"_qs, false);
  page->fCaption = u"Popis manuálu"_qs;
  page->Poradi = 3;
  // Zapsano holds a day number from EncodeDayNumber. The round trip compares it down to the
  // millisecond, so the stored value must keep sub-second precision.
  page->Zapsano = EncodeDayNumber(QDate(2025, 2, 10), QTime(8, 17, 49, 939));
  // The blank and repeated paragraphs, and the already escaped &amp;, must come back exactly as
  // written: not collapsed, dropped or unescaped.
  page->AllText = {u"Každá položka &amp; vrstva"_qs, QString(), u"Odstavec"_qs, QString(),
                   u"Odstavec"_qs};
  aLibrary.CreateNewManual(u"a1001"_qs, true)->AllText = {u"Druhý blok"_qs};

  TLibraryEntry* poems = aLibrary.CreateNewItem(u"BASEN.VYBER"_qs);
  poems->Caption = u"Básně"_qs;
  // The third argument of Add is the key the text is stored under. The CR LF inside the poem must
  // survive the XML file.
  poems->Add(poems->AllText, u"Dohořela svíce,\r\nutichl čas"_qs, 12);
  poems->Add(poems->FemText, u"Odešla jsi tiše"_qs, 7);
  poems->Add(poems->MenText, u"Odešel jsi tiše"_qs, 8);
  TLibraryEntry* days = aLibrary.CreateNewItem(u"POHREB.DENKONANI"_qs);
  // These texts have no key, so the loaded entry reports -1 for them. The percent placeholders and
  // the angle brackets must be kept literally.
  days->Add(days->AllText, u"%POHREB.DATUM.DNE% %POHREB.DATUM.TEXT%"_qs);
  days->Add(days->AllText, u"<nic>"_qs);
}

TEST(ParteLibraryFile, RoundTripKeepsEverything) {
  TParteLibrary source;
  Fill(source);
  const QByteArray bytes = source.SaveToString();
  // SaveToString writes no XML declaration, and LoadFromString still reads its output back.
  EXPECT_FALSE(bytes.startsWith("<?xml"));
  for (char c : bytes) ASSERT_FALSE(c & 0x80) << "the file is written as ASCII";

  TParteLibrary copy;
  // LastError carries the reason for a failed load, so it is printed with the failure.
  ASSERT_TRUE(copy.LoadFromString(bytes)) << copy.LastError().toStdString();
  // A successful load counts as unchanged, even though it replaced the whole content.
  EXPECT_FALSE(copy.Changed());
  EXPECT_DOUBLE_EQ(copy.CreationDate(), source.CreationDate());
  EXPECT_EQ(copy.Translate(u"Menu.Tisk"_qs, u"?"_qs), u"Tisk & export <rychle>"_qs);
  EXPECT_EQ(copy.Translate(u"Napoveda.Doporuceni"_qs, u"?"_qs), u"doporučení"_qs);

  ASSERT_EQ(copy.ManualCount(), 2);
  const TManualEntry* page = copy.GetManual(0);
  EXPECT_EQ(page->ComponentName, u"a1001"_qs);
  EXPECT_EQ(page->Caption(), u"Popis manuálu"_qs);
  EXPECT_EQ(page->Poradi, 3);
  EXPECT_EQ(DayNumberToDateTime(page->Zapsano),
            QDateTime(QDate(2025, 2, 10), QTime(8, 17, 49, 939)));
  EXPECT_EQ(page->AllText, source.GetManual(0)->AllText)
      << "blank and repeated paragraphs are part of the page";
  EXPECT_EQ(copy.GetManual(1)->AllText, QStringList{u"Druhý blok"_qs});

  ASSERT_EQ(copy.Count(), 2);
  // The name lookup ignores surrounding spaces and letter case, so " basen.vyber " finds
  // BASEN.VYBER.
  const TLibraryEntry* poems = copy.GetItems(u" basen.vyber "_qs);
  ASSERT_NE(poems, nullptr);
  EXPECT_EQ(poems->Caption, u"Básně"_qs);
  EXPECT_EQ(Texts(poems->AllText), QStringList{u"Dohořela svíce,\r\nutichl čas"_qs});
  EXPECT_EQ(poems->AllText.Key(0), 12);
  EXPECT_EQ(Texts(poems->FemText), QStringList{u"Odešla jsi tiše"_qs});
  EXPECT_EQ(poems->FemText.Key(0), 7);
  EXPECT_EQ(Texts(poems->MenText), QStringList{u"Odešel jsi tiše"_qs});
  // GetEntry indexes by position, so entry 1 is the second entry Fill created.
  EXPECT_EQ(Texts(copy.GetEntry(1)->AllText),
            (QStringList{u"%POHREB.DATUM.DNE% %POHREB.DATUM.TEXT%"_qs, u"<nic>"_qs}));
  EXPECT_EQ(copy.GetEntry(1)->AllText.Key(0), -1);

  EXPECT_EQ(WithoutStoringDate(copy.SaveToString()), WithoutStoringDate(bytes))
      << "saving a loaded library writes the same document";
}

TEST(ParteLibraryFile, ReadingMergesEntriesAndMapsOldNames) {
  TParteLibrary library;
  ASSERT_TRUE(library.LoadFromString(LibraryXml(R"(<Items>
      <Entry Name="UDAJE.POVOLANI"><All><t>učitel</t></All></Entry>
      <Entry Name="KATALOG.IMAGE01"><All><t>x.png</t></All></Entry>
      <Entry Name="  "><All><t>nikam</t></All></Entry>
      <Entry Name="udaje.osloveni" Caption="Dodatek"><All text="Učitel&#xD;&#xA;&#xD;&#xA;lékař">
        <t key="5">  LÉKAŘ </t><t key="x">hasič</t><t>  </t></All></Entry>
    </Items>)")));
  // Four entries are read and one remains. The KATALOG.IMAGE01 entry and the blank-named entry are
  // dropped. The texts read under UDAJE.POVOLANI end up in the same entry as udaje.osloveni, which
  // is stored upper-cased.
  ASSERT_EQ(library.Count(), 1);
  const TLibraryEntry* entry = library.GetEntry(0);
  EXPECT_EQ(entry->Name, u"UDAJE.OSLOVENI"_qs);
  EXPECT_EQ(entry->Caption, u"Dodatek"_qs);
  // Trace of the merge: učitel comes from the first entry. The text attribute, split at its CR LF
  // pairs, gives Učitel, which matches učitel without regard to case, and lékař. "  LÉKAŘ " is
  // trimmed and matches lékař, so it is not repeated. hasič is new, and the blank t element is
  // dropped.
  EXPECT_EQ(Texts(entry->AllText), (QStringList{u"učitel"_qs, u"lékař"_qs, u"hasič"_qs}));
  // key="x" is not a number, so hasič is stored without a key.
  EXPECT_EQ(entry->AllText.Key(2), -1);
  // KATALOG.IMAGE01 is refused both when read from a file and when created: CreateNewItem returns
  // null for it.
  EXPECT_EQ(library.GetItems(u"KATALOG.IMAGE01"), nullptr);
  EXPECT_EQ(library.CreateNewItem(u"KATALOG.IMAGE01"_qs), nullptr);
}

TEST(ParteLibraryFile, BadInputIsRefusedAndLosesNothing) {
  // Each input fails at a different stage: nothing to read, no XML, an unclosed element, the wrong
  // root, no creation date, a date that is refused, and a date that cannot be parsed.
  const struct {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"empty", QByteArray()},
      {"not XML", "Library"},
      {"unclosed element", "<ParteLibrary><creation-date>2024-03-01</creation-date><Items>"},
      {"another root", "<Kaleno><creation-date>2024-03-01 09:12:44:120</creation-date></Kaleno>"},
      {"no creation date", "<ParteLibrary><Items /></ParteLibrary>"},
      {"creation date 1900", LibraryXml("", "1900-01-01 00:00:00:000")},
      {"creation date not a date", LibraryXml("", "yesterday at noon")},
  };
  QTemporaryDir dir;
  const QString good = dir.filePath(u"Library.xml"_qs);
  const QString bad = dir.filePath(u"bad.xml"_qs);
  TParteLibrary original;
  Fill(original);
  // The reference file on disk is what every case below starts from.
  original.SaveToFile(good);

  for (const auto& c : cases) {
    // This constructor loads the file and remembers its name. Each case gets a fresh library, so
    // one failed load cannot affect the next case.
    TParteLibrary library(good);
    ASSERT_EQ(library.Count(), 2);
    // This snapshot is the content the failed load must leave untouched.
    const QByteArray before = WithoutStoringDate(library.SaveToString());
    WriteFile(bad, c.bytes);
    EXPECT_FALSE(library.LoadFromFile(bad)) << c.what;
    EXPECT_FALSE(library.LastError().isEmpty()) << c.what;
    // A failed load keeps the previous file name and does not take the rejected path.
    EXPECT_EQ(library.FileName(), good) << c.what;
    EXPECT_EQ(WithoutStoringDate(library.SaveToString()), before) << c.what;
    EXPECT_FALSE(library.Changed()) << c.what;
  }

  TParteLibrary library(good);
  // A file that cannot be opened throws, while content that cannot be parsed only returns false.
  // Either way the content stays.
  EXPECT_THROW(library.LoadFromFile(dir.filePath(u"missing.xml"_qs)), std::runtime_error);
  EXPECT_EQ(library.Count(), 2);

  // bad still holds the last case's bytes. Constructing from it does not throw: it gives an empty
  // library with no file name and the reason kept in LastError.
  TParteLibrary fromBad(bad);
  EXPECT_EQ(fromBad.Count(), 0);
  EXPECT_TRUE(fromBad.FileName().isEmpty());
  EXPECT_FALSE(fromBad.LastError().isEmpty());
}

TEST(ParteLibraryFile, FailedSaveThrowsAndKeepsTheChangedState) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"Library.xml"_qs);
  TParteLibrary library;
  Fill(library);
  library.SaveToFile(path);
  EXPECT_FALSE(library.Changed());
  TParteLibrary reread(path);
  EXPECT_EQ(reread.Count(), 2);
  EXPECT_EQ(reread.FileName(), path);

  // Marks the library as changed, so the loop can check that a failed save keeps that flag.
  library.CreateNewItem(u"ZAVER.UVOD"_qs);
  // A folder in the way cannot be replaced, not even by a privileged user.
  const QString blocked = dir.filePath(u"blocked.xml"_qs);
  ASSERT_TRUE(QDir().mkpath(blocked + u"/inside"_qs));
  // The two targets fail for different reasons: the path is a directory, or its parent folders do
  // not exist, and SaveToFile does not create them.
  for (const QString& target : {blocked, dir.filePath(u"no/such/folder/Library.xml"_qs)}) {
    EXPECT_THROW(library.SaveToFile(target), std::runtime_error) << target.toStdString();
    EXPECT_TRUE(library.Changed());
  }
  // The failed save left the directory and its content in place.
  EXPECT_TRUE(QFileInfo(blocked + u"/inside"_qs).isDir());
}

TEST(ParteLibraryTranslations, LookupsDefaultsAndChangeState) {
  TParteLibrary library;
  EXPECT_EQ(library.Translate(u"Muz.titul"_qs, u"pan"_qs), u"pan"_qs);
  // GetTranslation returns the name itself when no text is known for it.
  EXPECT_EQ(library.GetTranslation(u"Muz.titul"_qs), u"Muz.titul"_qs);

  // RegisterAndTranslate returns the default it is given each time, but only the first default is
  // recorded.
  EXPECT_EQ(library.RegisterAndTranslate(u"Muz.titul"_qs, u"pan"_qs), u"pan"_qs);
  EXPECT_EQ(library.RegisterAndTranslate(u"Muz.titul"_qs, u"jiný"_qs), u"jiný"_qs);
  EXPECT_EQ(library.GetDefTranslation(u"Muz.titul"_qs), u"pan"_qs) << "the first default stays";
  EXPECT_FALSE(library.Changed()) << "learning defaults is no change of the library";

  library.SetTranslation(u"Muz.titul"_qs, u"Mr."_qs);
  EXPECT_TRUE(library.Changed());
  EXPECT_EQ(library.Translate(u"Muz.titul"_qs, u"pan"_qs), u"Mr."_qs);
  EXPECT_EQ(library.Translate(u"MUZ.TITUL"_qs, u"pan"_qs), u"pan"_qs) << "names match exactly";

  // TranslateNapoveda replaces each %name% with its translation. Here %muz.titul% finds Muz.titul,
  // so this lookup ignores case, unlike Translate above. The unknown %jiny% is left as written.
  EXPECT_EQ(library.TranslateNapoveda(u"Titul %muz.titul% a %jiny%"_qs), u"Titul Mr. a %jiny%"_qs);

  // Clear drops the texts set by SetTranslation but keeps the defaults learnt by
  // RegisterAndTranslate.
  library.Clear();
  EXPECT_EQ(library.Translate(u"Muz.titul"_qs, u"?"_qs), u"pan"_qs)
      << "clearing falls back to the default texts";
}

TEST(ParteLibraryManual, ManualFileRoundTripReplacesOnlyTheManual) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"last.manual.xml"_qs);
  TParteLibrary source;
  Fill(source);
  // SaveManualsToFile writes only the manual pages, under a Kaleno root, which LoadFromString
  // refuses as a library.
  source.SaveManualsToFile(path);
  EXPECT_TRUE(ReadFile(path).startsWith("<Kaleno>"));

  TParteLibrary target;
  // The page and the entry already in target show that loading manuals replaces the pages but
  // keeps the text entries.
  target.CreateNewManual(u"stará"_qs, false);
  target.CreateNewItem(u"ZAVER.UVOD"_qs);
  ASSERT_TRUE(target.LoadManualsFromFile(path));
  ASSERT_EQ(target.ManualCount(), 2);
  EXPECT_EQ(target.GetManual(0)->AllText, source.GetManual(0)->AllText);
  EXPECT_EQ(target.GetManual(0)->Poradi, 3);
  EXPECT_EQ(DayNumberToDateTime(target.GetManual(0)->Zapsano),
            QDateTime(QDate(2025, 2, 10), QTime(8, 17, 49, 939)));
  EXPECT_EQ(target.Count(), 1) << "text entries stay";

  // A truncated manual file must fail without touching the pages loaded before.
  WriteFile(path, "<Kaleno><Manuals>");
  EXPECT_FALSE(target.LoadManualsFromFile(path));
  EXPECT_EQ(target.ManualCount(), 2) << "a broken manual file leaves the manual alone";
}

TEST(ParteLibraryManual, OrderListGroupsAndParentPages) {
  TParteLibrary library;
  // Each page gets an order number (Poradi) and a caption. An empty caption is left empty.
  auto page = [&](const QString& aName, int aPoradi, const QString& aCaption = QString()) {
    TManualEntry* m = library.CreateNewManual(aName, true);
    m->Poradi = aPoradi;
    m->fCaption = aCaption;
    return m;
  };
  TManualEntry* chapter = page(u"a1000"_qs, 3, u"Kapitola"_qs);
  page(u"a1001"_qs, 0);
  TManualEntry* panel = page(u"panZaver"_qs, 5, u"%caption%"_qs);
  TManualEntry* button = page(u"panZaver.SpeedButton15"_qs, 0);
  page(u"panZaver.SpeedButton15.popis1"_qs, 0);
  page(u"panPohreb.eMisto"_qs, 0);
  TManualEntry* section = page(u"b0000"_qs, 0);
  page(u"b1"_qs, 0);
  page(u"b0000x"_qs, 0);
  // The resolver supplies captions for pages whose caption is %caption%, giving "[panZaver]"
  // below.
  library.SetCaptionResolver([](const QString& aName) { return u"["_qs + aName + u"]"_qs; });

  TKeyedLines order;
  // ReadPoradiList fills 99 lines keyed 1 to 99. Index i describes number i+1 as "NNN: caption",
  // or "NNN: -" when no page uses it, so Text(2) is number 3. The returned 2 matches the two pages
  // here that have a nonzero Poradi.
  EXPECT_EQ(library.ReadPoradiList(order), 2);
  ASSERT_EQ(order.Count(), 99);
  EXPECT_EQ(order.Text(2), u"003: Kapitola"_qs);
  EXPECT_EQ(order.Text(4), u"005: [panZaver]"_qs);
  EXPECT_EQ(order.Text(0), u"001: -"_qs);
  EXPECT_EQ(order.Key(98), 99);

  auto names = [](const QList<TManualEntry*>& aList) {
    QStringList result;
    for (const TManualEntry* m : aList) result << m->ComponentName;
    return result;
  };
  // A page's group never includes the page itself. For panZaver.SpeedButton15 it is its dotted
  // parent and its dotted child, not the unrelated panPohreb.eMisto. For b0000 it is b1 and
  // b0000x, and for a1000 it is only a1001.
  EXPECT_EQ(names(library.PoradiGroup(button)),
            (QStringList{u"panZaver"_qs, u"panZaver.SpeedButton15.popis1"_qs}));
  EXPECT_EQ(names(library.PoradiGroup(section)), (QStringList{u"b1"_qs, u"b0000x"_qs}));
  EXPECT_EQ(names(library.PoradiGroup(chapter)), (QStringList{u"a1001"_qs}));

  // ManualUpdatePoradi asks through the callback, with a question naming the page, whether the
  // group should follow. A yes gives b1 the number 9. A no still sets the page itself to 10 but
  // leaves b1 at 9.
  library.ManualUpdatePoradi(section, 9, [](const QString& aQuestion) {
    EXPECT_TRUE(aQuestion.contains(u"b0000"));
    return true;
  });
  EXPECT_EQ(library.GetManuals(u"b1")->Poradi, 9);
  library.ManualUpdatePoradi(section, 10, [](const QString&) { return false; });
  EXPECT_EQ(section->Poradi, 10);
  EXPECT_EQ(library.GetManuals(u"b1")->Poradi, 9);

  QList<TManualEntry*> pages;
  // Searching for SpeedButton15 returns the matching page first and then its parent panel. The
  // count is the number of pages added.
  EXPECT_EQ(library.ReadManuals(u"SpeedButton15", pages, true), 2);
  EXPECT_EQ(names(pages), (QStringList{u"panZaver.SpeedButton15"_qs, u"panZaver"_qs}));
  // Reading the panel's caption goes through the resolver, because its stored caption is
  // %caption%.
  EXPECT_EQ(panel->Caption(), u"[panZaver]"_qs);

  // RemoveManual ignores surrounding spaces and letter case, and returns false when nothing
  // matched, so the 9 pages become 8.
  EXPECT_TRUE(library.RemoveManual(u" PANZAVER.speedbutton15 "));
  EXPECT_FALSE(library.RemoveManual(u"panZaver.SpeedButton15"));
  EXPECT_EQ(library.ManualCount(), 8);
}

} // namespace
