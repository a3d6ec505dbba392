// The notice data model against the bundled library and a real notice canvas:
// what the editor puts into the text variables for a man and for a woman, the
// age, the composed sentences, dynamic lists, and stored values in documents.
#include "notice/notice_values.h"

#include "base/date_utils.h"

#include "document/kaleno_drawer.h"
#include "document/text_object.h"
#include "library/library_entry.h"
#include "library/parte_library.h"
#include "library/poem_choices.h"
#include "notice/stored_value.h"

#include "../support/gui_application.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

QString Var(const TCustomRuzozaDrawer& aDrawer, const QString& aName) {
  for (const QString& line : aDrawer.FTextVariables)
    if (line.startsWith(aName + u'=')) return line.mid(aName.size() + 1);
  return QStringLiteral("<missing>");
}

class NoticeValues : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(library.LoadFromFile(QStringLiteral(KALENO_SOURCE_DIR "/data/Library.xml")));
    values.SetPainter(&drawer);
    values.SetNow(QDateTime(QDate(2024, 3, 15), QTime(10, 20)));
  }
  TValueField& F(const char* aName) { return *values.FindEditorByName(QString::fromLatin1(aName)); }
  void Set(const char* aName, const QString& aText) {
    values.SetText(F(aName), aText, TTextSource::User);
  }
  QString V(const char* aName) { return Var(drawer, QString::fromLatin1(aName)); }

  TParteLibrary library;
  TKalenoDrawer drawer;
  TNoticeValues values{&library};
};

TEST_F(NoticeValues, ManAndWomanGiveTheirVariablesListsAndCaptions) {
  Set("eJmeno", QStringLiteral("Jan Novák"));
  Set("eDatUmrti", QStringLiteral("11.04.2023"));
  Set("eDatNarozeni", QStringLiteral("2.5.1950"));
  values.StoreValues();
  EXPECT_EQ(V("UDAJE.TITUL"), "pan");
  EXPECT_EQ(V("UDAJE.JMENO"), "Jan Novák");
  EXPECT_EQ(V("UDAJE.VEK"), "72");
  EXPECT_EQ(V("UDAJE.UMRTI.TEXT"), "11. dubna 2023");
  EXPECT_EQ(V("UDAJE.UMRTI.DEN"), "úterý");
  EXPECT_EQ(V("UDAJE.UMRTI.DNE"), "v úterý");
  EXPECT_EQ(V("UDAJE.UMRTI.ROK"), "2023");
  EXPECT_EQ(V("UDAJE.UMRTI.MESIC"), "duben");
  EXPECT_EQ(V("UDAJE.UMRTI.MESICE"), "dubna");
  EXPECT_EQ(V("DNES.DATUM"), "15.03.2024");
  EXPECT_EQ(V("DNES.DATUM.MESIC"), "březen");
  EXPECT_EQ(V("DNES.HODINA"), "10:00");
  EXPECT_EQ(F("eJmeno").Caption, "Jméno a příjmení zesnulého");
  EXPECT_TRUE(F("eOsloveni").Items.contains(QStringLiteral("mistr svého řemesla")));
  // Typing a female surname makes the deceased a woman at once; the next
  // storing refills the lists for a woman and switches the captions.
  Set("eJmeno", QStringLiteral("Marie Nováková"));
  EXPECT_EQ(F("eTitul").Text, "paní");
  values.StoreValues();
  EXPECT_EQ(V("UDAJE.TITUL"), "paní");
  EXPECT_EQ(values.LastLibrarySex(), 1);
  EXPECT_EQ(F("eJmeno").Caption, "Jméno a příjmení zesnulé");
  EXPECT_EQ(F("eJmenoDodatekSel").Caption, "Dodatečný text pod jménem zesnulé");
  EXPECT_EQ(F("eJmenoPribehSel").Caption, "Úvod nad jménem zesnulé");
  EXPECT_FALSE(F("eOsloveni").Items.contains(QStringLiteral("mistr svého řemesla")));
  EXPECT_TRUE(F("eOsloveni").Items.contains(QStringLiteral("učitelka v.\u00a0v.")));
  // A female list text with a placeholder is expanded against the values.
  Set("eUdajeRozena", QStringLiteral("Dvořáková"));
  values.StoreValues();
  EXPECT_TRUE(F("eOsloveni").Items.contains(QStringLiteral("rozená Dvořáková")));
  // Back to the man by choosing the title.
  values.SetItemIndex(F("eTitul"), 0);
  values.StoreValues();
  EXPECT_EQ(F("eJmeno").Caption, "Jméno a příjmení zesnulého");
}

TEST_F(NoticeValues, ALoadedSentenceWithoutItsPartsStaysWhenAPartIsSet) {
  // A sample may hold the farewell sentence alone, without the lists it could
  // be composed of; typing the place must not replace it by the place.
  const QString farewell =
      QStringLiteral("Poslední rozloučení se uskuteční v pátek 4. prosince 2026 v kostele.");
  TKalenoDrawer sample;
  TNoticeValues written;
  written.SetPainter(&sample);
  written.SetText(*written.FindEditorByName(u"ePohrebText"), farewell, TTextSource::User);
  QStringList stored;
  written.SaveStoredValues(stored);
  values.LoadStoredValues(stored);
  EXPECT_EQ(F("ePohrebText").Text, farewell);
  Set("ePohrebMisto", QStringLiteral("v kostele sv. Jakuba v Brně"));
  EXPECT_EQ(F("ePohrebText").Text, farewell);
  EXPECT_EQ(F("ePohrebText").Tag, 1);
  // A loaded sentence that its parts give stays automatic.
  TNoticeValues composed;
  composed.SetPainter(&sample);
  composed.SetText(*composed.FindEditorByName(u"ePohrebMisto"),
                   QStringLiteral("v kostele sv. Jakuba v Brně"), TTextSource::User);
  ASSERT_EQ(composed.FindEditorByName(u"ePohrebText")->Text, "v kostele sv. Jakuba v Brně");
  stored.clear();
  composed.SaveStoredValues(stored);
  values.LoadStoredValues(stored);
  EXPECT_EQ(F("ePohrebText").Tag, 0);
}

TEST_F(NoticeValues, ANewNoticeHoldsNoEnteredData) {
  values.StoreValues(); // the lists filled from the library
  EXPECT_FALSE(values.HasEnteredData());
  Set("eDatUmrti", QStringLiteral("28.11.2026"));
  EXPECT_TRUE(values.HasEnteredData());
}

TEST_F(NoticeValues, TextsFollowTheSexOfANewNoticeWithoutTitle) {
  // A woman's notice, then the data cleared: the title is blank, the next
  // notice is a man's. His name decides; the woman's texts do not stay.
  Set("eJmeno", QStringLiteral("Marie Nováková"));
  values.StoreValues();
  ASSERT_EQ(F("eJmeno").Caption, "Jméno a příjmení zesnulé");
  values.ClearValues();
  values.StoreValues();
  EXPECT_EQ(F("eTitul").Text, "");
  Set("eJmeno", QStringLiteral("Josef Dvořák"));
  values.StoreValues();
  EXPECT_EQ(values.DeceasedSex(), 0);
  EXPECT_EQ(F("eJmeno").Caption, "Jméno a příjmení zesnulého");
  EXPECT_EQ(F("eJmenoDodatekSel").Caption, "Dodatečný text pod jménem zesnulého");
  EXPECT_TRUE(F("eOsloveni").Items.contains(QStringLiteral("mistr svého řemesla")));

  const struct {
    const char* Title;
    const char* Name;
    int Sex;
  } cases[] = {
      {"Ing.", "Jana Černá", 1}, {"Ing.", "Jan Černý", 0}, {"paní", "", 1},
      {"pan Mgr.", "", 0},       {"", "Eva Malá", 1},      {"", "Lukáš Skála", 0},
  };
  for (const auto& c : cases) {
    Set("eTitul", QString::fromUtf8(c.Title));
    Set("eJmeno", QString::fromUtf8(c.Name));
    EXPECT_EQ(values.DeceasedSex(), c.Sex) << c.Title << " " << c.Name;
  }
}

TEST_F(NoticeValues, EscapingLineBreaksEmptyValuesAndEmptyDates) {
  Set("eBasen",
      QStringLiteral("první\nDruhá\r\ntřetí") + QChar(0x2029) + QStringLiteral("čtvrtá\rpátá"));
  Set("eDatUmrti", QStringLiteral("1.1.2024"));
  values.StoreValues();
  EXPECT_EQ(V("BASEN.TEXT"), "první\\r\\nDruhá\\r\\ntřetí\\r\\nčtvrtá\\r\\npátá");
  EXPECT_EQ(V("UDAJE.JMENO"), "\\e");
  // The shared code: the first field supplies the value even when empty.
  Set("eUvodVztah", QStringLiteral("cokoli"));
  values.StoreValues();
  EXPECT_EQ(V("UVODVETA.VZTAH"), "\\e");
  Set("eDatUmrti", QString());
  values.StoreValues();
  for (const char* suffix : {".TEXT", ".DEN", ".DNE", ".ROK", ".MESIC", ".MESICE"})
    EXPECT_EQ(Var(drawer, QStringLiteral("UDAJE.UMRTI") + QLatin1String(suffix)), "<nic>")
        << suffix;
  // Every variable line is one name=value line.
  for (const QString& line : drawer.FTextVariables)
    EXPECT_FALSE(line.contains(u'\n')) << qPrintable(line);
}

TEST_F(NoticeValues, CheckListJoinsWithCommasAndA) {
  values.StoreValues();
  TValueField& vztahy = F("ePozustVztahySel");
  ASSERT_GE(vztahy.Items.size(), 4);
  values.SetChecked(vztahy, 1, true);
  values.SetChecked(vztahy, 2, true);
  values.SetChecked(vztahy, 3, true);
  values.StoreValues();
  EXPECT_EQ(V("UVODVETA.VZTAH"), vztahy.Items[1] + QStringLiteral(", ") + vztahy.Items[2] +
                                     QStringLiteral(" a ") + vztahy.Items[3]);
}

TEST(CompletedYears, BirthdaysAndLeapDays) {
  const struct {
    QDate Birth, At;
    int Years;
  } cases[] = {
      {{1950, 5, 2}, {2023, 5, 1}, 72},   {{1950, 5, 2}, {2023, 5, 2}, 73},
      {{1952, 2, 29}, {2023, 2, 28}, 70}, {{1952, 2, 29}, {2023, 3, 1}, 71},
      {{1952, 2, 29}, {2024, 2, 29}, 72}, {{1951, 3, 1}, {2024, 2, 29}, 72},
      {{2000, 1, 1}, {1999, 1, 1}, 0},    {{1950, 12, 31}, {1951, 12, 30}, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CompletedYears(c.Birth, c.At), c.Years)
        << qPrintable(c.Birth.toString()) << " " << qPrintable(c.At.toString());
}

TEST_F(NoticeValues, AgeFollowsTheDates) {
  Set("eDatNarozeni", QStringLiteral("29.02.1952"));
  Set("eDatUmrti", QStringLiteral("28.02.2023"));
  EXPECT_EQ(F("eVek").Text, "70");
  Set("eDatUmrti", QStringLiteral("01.03.2023"));
  EXPECT_EQ(F("eVek").Text, "71");
  // Dates that cannot both be right give no age, not one counted to today:
  // a death before the birth, a day that does not exist.
  for (const char* death : {"01.01.1950", "32.12.2023", "0.1.2024", "29.2.2023"}) {
    Set("eDatUmrti", QString::fromUtf8(death));
    EXPECT_EQ(F("eVek").Text, "") << death;
  }
  // Without a date of death the age counts to today (15 March 2024).
  Set("eDatUmrti", QString());
  EXPECT_EQ(F("eVek").Text, "72");
  // Typed in another form, read by the tolerant reader.
  Set("eDatNarozeni", QStringLiteral("1952-03-16"));
  EXPECT_EQ(F("eVek").Text, "71");
  // Born less than 14 days ago: no age, the last one stays.
  Set("eDatNarozeni", QStringLiteral("10.03.2024"));
  EXPECT_EQ(F("eVek").Text, "71");
}

TEST_F(NoticeValues, ComposedSentences) {
  const struct {
    QStringList Parts;
    const char* Sentence;
  } cases[] = {
      {{QStringLiteral("Dnes zemřel."), QStringLiteral("náš otec")}, "Dnes zemřel. Náš otec"},
      {{QStringLiteral("zemřel"), QStringLiteral("Náš otec")}, "zemřel náš otec"},
      {{QStringLiteral("..."), QStringLiteral("otec ,"), QStringLiteral("<nic>"),
        QStringLiteral("děd .")},
       "otec, děd."},
      // A name keeps its capitals inside the sentence.
      {{QStringLiteral("zemřel"), QStringLiteral("Ing. Jan Novák")}, "zemřel Ing. Jan Novák"},
      {{QStringLiteral("Oznamujeme,"), QStringLiteral("a přátelé")}, "Oznamujeme a přátelé"},
  };
  for (const auto& c : cases) {
    const char* names[] = {"eOznameni1", "eOznameni2", "eOznameni3", "eOznameni4", "eOznameni5"};
    for (int i = 0; i < 5; ++i) Set(names[i], i < c.Parts.size() ? c.Parts[i] : QString());
    EXPECT_EQ(F("eOznameni").Text, c.Sentence);
  }
  // The funeral place typed as a proper name comes into the farewell as typed.
  values.StoreValues();
  values.SetItemIndex(F("ePohrebUvod"), 1);
  Set("ePohrebMisto", QStringLiteral("Obřadní síň Ústředního hřbitova v Brně"));
  EXPECT_EQ(F("ePohrebText").Text,
            F("ePohrebUvod").Text + QStringLiteral(" Obřadní síň Ústředního hřbitova v Brně"));
  // A sentence typed by hand stays when its parts change, until recomposed.
  Set("eOznameni", QStringLiteral("Vlastní text"));
  Set("eOznameni1", QStringLiteral("Jiný začátek"));
  EXPECT_EQ(F("eOznameni").Text, "Vlastní text");
  values.RecomposeAuto(F("eOznameni"));
  EXPECT_EQ(F("eOznameni").Text, "Jiný začátek a přátelé");
}

// A notice read from a file brings its sentences as written (a sample's
// announcement, a funeral text typed earlier): changing a date, a name or a
// part of the sentence must not replace them by what the empty parts compose.
TEST_F(NoticeValues, SentencesReadFromAFileStayAsWritten) {
  const QString announcement =
      QStringLiteral("S bolestí oznamujeme, že nás dne 2. prosince 2026 opustil náš tatínek");
  const QString funeral = QStringLiteral("Rozloučení bude v kostele sv. Jakuba v Brně.");
  Set("eJmeno", QStringLiteral("Zdeněk Havlíček"));
  Set("eOznameni", announcement);
  Set("ePohrebText", funeral);
  QStringList stored;
  values.SaveStoredValues(stored);

  TNoticeValues loaded(&library);
  TKalenoDrawer loadedDrawer;
  loaded.SetPainter(&loadedDrawer);
  loaded.LoadStoredValues(stored);
  auto set = [&](const char* aName, const QString& aText) {
    loaded.SetText(*loaded.FindEditorByName(QString::fromLatin1(aName)), aText, TTextSource::User);
  };
  set("eDatUmrti", QStringLiteral("11.12.2026"));
  set("eDatNarozeni", QStringLiteral("21.3.1949"));
  set("eJmeno", QStringLiteral("František Dvořáček"));
  set("ePohrebDatum", QStringLiteral("18.12.2026"));
  set("eOznameni2", QStringLiteral("náš milovaný"));
  loaded.StoreValues();
  EXPECT_EQ(loaded.FindEditorByName(u"eOznameni")->Text, announcement);
  EXPECT_EQ(loaded.FindEditorByName(u"ePohrebText")->Text, funeral);

  // A sentence that is just what its parts compose goes on following them.
  Set("eOznameni", QString());
  Set("eOznameni1", QStringLiteral("Oznamujeme,"));
  values.SaveStoredValues(stored);
  loaded.LoadStoredValues(stored);
  set("eOznameni2", QStringLiteral("že nás opustil"));
  EXPECT_EQ(loaded.FindEditorByName(u"eOznameni")->Text, "Oznamujeme, že nás opustil");
}

TEST_F(NoticeValues, DynamicListFollowsTheFuneralDate) {
  values.StoreValues();
  Set("ePohrebDatum", QStringLiteral("20.3.2024"));
  values.StoreValues();
  TValueField& den = F("ePohrebDenKonani");
  const int at = int(den.Items.indexOf(QStringLiteral("ve středu 20. března 2024")));
  ASSERT_GT(at, 0) << qPrintable(den.Items.join(u'|'));
  values.SetItemIndex(den, at);
  EXPECT_EQ(F("ePohrebText").Text.contains(QStringLiteral("ve středu 20. března 2024")), true)
      << qPrintable(F("ePohrebText").Text);
  // A new date keeps the chosen position and rewrites the text and the sentence.
  Set("ePohrebDatum", QStringLiteral("22.3.2024"));
  values.StoreValues();
  EXPECT_EQ(den.Text, "v pátek 22. března 2024");
  EXPECT_TRUE(F("ePohrebText").Text.contains(QStringLiteral("v pátek 22. března 2024")));
  EXPECT_EQ(V("POHREB.TEXTEM"), EscapeTextValue(F("ePohrebText").Text));
}

// The footer's choices name the firm from the values of the arrangement, as
// every list with placeholders shows them filled; none shows a raw code.
TEST_F(NoticeValues, ListsShowTheirPlaceholdersFilled) {
  Set("eSjednaniProvozovna", QStringLiteral("Klid, Husova 12, Brno"));
  values.StoreValues();
  for (const TValueField& f : values.Fields())
    for (const QString& item : f.Items)
      EXPECT_FALSE(item.contains(u'%')) << qPrintable(f.Name() + u' ' + item);
  TValueField& pata = F("ePataStranky");
  const int at = int(pata.Items.indexOf(QStringLiteral("Pohřební služba Klid, Husova 12, Brno")));
  ASSERT_GT(at, 0) << qPrintable(pata.Items.join(u'|'));
  values.SetItemIndex(pata, at);
  values.StoreValues();
  EXPECT_EQ(V("PRINT.PATA"), "Pohřební služba Klid, Husova 12, Brno");
}

// An entry naming a value not yet given is not offered: it would print a broken
// sentence. It comes as soon as the value is there.
TEST_F(NoticeValues, ListEntriesWaitForTheValuesTheyName) {
  Set("ePohrebDatum", QStringLiteral("4.12.2026"));
  Set("ePohrebCas", QStringLiteral("13:30"));
  values.StoreValues();
  const auto offered = [&](const QString& aText) {
    for (const TValueField& f : values.Fields())
      for (QString item : f.Items)
        // The library binds its words with non-breaking spaces.
        if (item.replace(QChar(0x00A0), u' ').contains(aText)) return true;
    return false;
  };
  EXPECT_TRUE(offered(QStringLiteral("ve 13:30 hodin")));
  EXPECT_FALSE(offered(QStringLiteral("do  hodin")));
  for (const TValueField& f : values.Fields())
    for (const QString& item : f.Items)
      EXPECT_FALSE(item.startsWith(QStringLiteral(", "))) << qPrintable(f.Name() + u' ' + item);
  Set("NiceEdit3", QStringLiteral("14:00"));
  values.StoreValues();
  EXPECT_TRUE(offered(QStringLiteral("od 13:30 do 14:00 hodin")));
  // Entries still waiting stand as one "<nic>" per list, however they lie.
  Set("ePohrebCas", QString());
  Set("NiceEdit3", QString());
  values.StoreValues();
  for (const TValueField& f : values.Fields())
    EXPECT_LE(f.Items.count(QStringLiteral("<nic>")), 1)
        << qPrintable(f.Name() + u' ' + f.Items.join(u'|'));
}

// The words of the missing-values question follow the deceased's sex, a
// caption translated as a label adds no second colon, and the unreached years
// are the completed ones plus one.
TEST_F(NoticeValues, MissingValuesForAWomanAndTheAgeSheDidNotReach) {
  library.SetTranslation(QStringLiteral("Zena.Jmeno"), QStringLiteral("Jméno a příjmení zesnulé:"));
  values.SetTranslate([&](const QString& aKey, const QString& aDefault) {
    return library.Translate(aKey, aDefault);
  });
  TDrawObject* item = drawer.Add<TTextObject>(true);
  item->PrimaryCaption = QStringLiteral("%UDAJE.JMENO% %UDAJE.UMRTI.TEXT% %UDAJE.VEKTEXT%");
  values.SetItemIndex(F("eTitul"), 1);
  values.StoreValues();
  QString message;
  EXPECT_FALSE(values.CheckStoringState(message));
  EXPECT_TRUE(message.contains(
      QStringLiteral(" - Jméno a příjmení zesnulé v části Osobní údaje zemřelé\r\n")))
      << message.toStdString();
  EXPECT_FALSE(message.contains(QStringLiteral("zemřelého"))) << message.toStdString();
  EXPECT_FALSE(message.contains(QStringLiteral(":"))) << message.toStdString();

  Set("eDatNarozeni", QStringLiteral("2.5.1950"));
  Set("eDatUmrti", QStringLiteral("11.04.2023"));
  values.StoreValues();
  EXPECT_EQ(F("eVek").Text, "72");
  // The library binds its words with non-breaking spaces.
  QStringList ages = F("eVekText").Items;
  ages.replaceInStrings(QString(QChar(0x00A0)), QStringLiteral(" "));
  EXPECT_TRUE(ages.contains(QStringLiteral("ve věku 72 let"))) << qPrintable(ages.join(u'|'));
  EXPECT_TRUE(ages.contains(QStringLiteral("v nedožitých 73 letech")))
      << qPrintable(ages.join(u'|'));
  EXPECT_TRUE(ages.contains(QStringLiteral("v nedožitém věku 73 let")))
      << qPrintable(ages.join(u'|'));
  EXPECT_TRUE(F("eOznameni5").Items.contains(QStringLiteral("v\u00a0nedožitých 73\u00a0letech.")));
}

// What the status line shows of an item's text names fields by their
// captions, never by their value codes.
TEST_F(NoticeValues, PlaceholdersReadAsCaptions) {
  values.SetItemIndex(F("eTitul"), 1);
  values.StoreValues();
  const struct {
    const char *Text, *Shown;
  } cases[] = {
      {"jmeno (Text 3): %UDAJE.JMENO%", "jmeno (Text 3): „Jméno a příjmení zesnulé“"},
      {"* %UDAJE.NAROZENI.TEXT% † %udaje.umrti.text%", "* „Datum narození“ † „Datum úmrtí“"},
      {"%BASEN.TEXT%", "„Báseň“"},
      {"%PRINT.PATA% %DNES.DATUM% 100%", "„Pata stránky“ %DNES.DATUM% 100%"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(values.CaptionsForPlaceholders(QString::fromUtf8(c.Text)),
              QString::fromUtf8(c.Shown));
}

TEST_F(NoticeValues, ChosenTextsFollowTheSexTypedOnesStay) {
  const auto choose = [&](const char* aName, const QString& aText) {
    TValueField& f = F(aName);
    const int index = int(f.ItemsStored.indexOf(aText));
    ASSERT_GT(index, 0) << aName << " " << qPrintable(aText);
    values.SetItemIndex(f, index);
  };
  Set("eJmeno", QStringLiteral("Jan Novák"));
  values.StoreValues();
  // Field, the man's text, the woman's text; a man's text chosen from the list
  // unless marked typed (then the user's own and never switched).
  const struct {
    const char* Field;
    const char16_t* Man;
    const char16_t* Woman;
    bool Typed;
  } cases[] = {
      {"eOznameni2", u"že nás navždy opustil", u"že nás navždy opustila", false},
      {"eOznameni4", u"náš milovaný manžel, tatínek a\u00a0dědeček",
       u"naše milovaná manželka, maminka a\u00a0babička", false},
      {"eUdajeZamestnani", u"učitel", u"učitelka", false},
      // A placeholder in the text: the woman's counterpart shows her name.
      {"ePohrebUvod", u"S\u00a0panem Janem Novákem se rozloučíme",
       u"S\u00a0paní Jarmilou Dvořákovou se rozloučíme", false},
      // A common text suits both.
      {"eOznameni1", u"S\u00a0bolestí v\u00a0srdci oznamujeme,",
       u"S\u00a0bolestí v\u00a0srdci oznamujeme,", false},
      // A survivor's relation speaks of the survivor, not of the deceased.
      {"ePoz1Vztah", u"manželka", u"manželka", false},
      // The library's text edited by a letter, and a text of one's own.
      {"eUdajeRodinnyVztah", u"ženatý!", u"ženatý!", true},
      {"eOznameni5", u"ve věku 74 let, zaopatřen svátostmi.",
       u"ve věku 74 let, zaopatřen svátostmi.", true},
  };
  for (const auto& c : cases) {
    if (c.Typed)
      Set(c.Field, QString::fromUtf16(c.Man));
    else
      choose(c.Field, QString::fromUtf16(c.Man));
  }
  values.StoreValues();
  const QString hisSentence = F("eOznameni").Text;
  ASSERT_TRUE(hisSentence.contains(QStringLiteral("opustil náš milovaný manžel")));

  Set("eJmeno", QStringLiteral("Jarmila Dvořáková"));
  ASSERT_EQ(F("eTitul").Text, "paní");
  values.StoreValues();
  for (const auto& c : cases) EXPECT_EQ(F(c.Field).Text, QString::fromUtf16(c.Woman)) << c.Field;
  EXPECT_TRUE(F("eOznameni").Text.contains(QStringLiteral("opustila naše milovaná manželka")))
      << qPrintable(F("eOznameni").Text);
  EXPECT_EQ(V("UDAJE.OZNAMENI2"), "že nás navždy opustila");

  // Back to the man: his texts again, the typed ones still as written.
  Set("eJmeno", QStringLiteral("Jan Novák"));
  values.SetItemIndex(F("eTitul"), 0);
  values.StoreValues();
  for (const auto& c : cases) EXPECT_EQ(F(c.Field).Text, QString::fromUtf16(c.Man)) << c.Field;
  EXPECT_EQ(F("eOznameni").Text, hisSentence);
}

TEST_F(NoticeValues, TextsReadBackAreNotSwitched) {
  // A document saved with a man's text for a woman (as it was written), opened
  // while the lists hold a man's texts, and an undo state of it: both show
  // what was saved.
  Set("eJmeno", QStringLiteral("Jan Novák"));
  values.StoreValues();
  TKalenoDrawer sample;
  TNoticeValues written;
  written.SetPainter(&sample);
  written.SetText(*written.FindEditorByName(u"eJmeno"), QStringLiteral("Jarmila Dvořáková"),
                  TTextSource::User);
  written.SetText(*written.FindEditorByName(u"eOznameni2"), QStringLiteral("že nás tiše opustil"),
                  TTextSource::User);
  QStringList stored;
  written.SaveStoredValues(stored);

  values.LoadStoredValues(stored);
  values.StoreValues();
  ASSERT_EQ(values.LastLibrarySex(), 1);
  EXPECT_EQ(F("eOznameni2").Text, "že nás tiše opustil");
  const QByteArray state = values.ValuesState();

  values.SetItemIndex(F("eTitul"), 0);
  values.StoreValues();
  ASSERT_TRUE(values.RestoreValuesState(state));
  values.StoreValues();
  EXPECT_EQ(values.LastLibrarySex(), 1);
  EXPECT_EQ(F("eOznameni2").Text, "že nás tiše opustil");
}

TEST_F(NoticeValues, StoredValuesSurviveADocumentAndBrokenOnesAreKept) {
  Set("eJmeno", QStringLiteral("Marie Nováková"));
  Set("eBasen", QStringLiteral("Dohořela svíce,\r\nutichl čas."));
  Set("eHlavniObrazek", QStringLiteral("/obrázky/růže.png"));
  values.SaveStoredValues(drawer.FStoredVariables);
  TKalenoDrawer reread;
  ASSERT_TRUE(reread.LoadFromString(drawer.SaveToString()));

  TNoticeValues loaded(&library);
  loaded.LoadStoredValues(reread.FStoredVariables);
  EXPECT_TRUE(loaded.UnreadableFields().isEmpty());
  for (const TValueField& f : values.Fields())
    EXPECT_EQ(loaded.FindEditorByName(f.Name())->Text, f.Text) << qPrintable(f.Name());

  // Damage one value and add one of a field this program does not know.
  QStringList stored = reread.FStoredVariables;
  for (QString& line : stored)
    if (line.startsWith(QStringLiteral("eBasen="))) line = QStringLiteral("eBasen=$Zm9vYmFy");
  stored << QStringLiteral("eNeznamy=") + EncodeStoredValue(u"cizí");
  loaded.LoadStoredValues(stored);
  // Named for the user: the field's label, else its panel's.
  EXPECT_EQ(loaded.UnreadableFields(), QStringList{QStringLiteral("Báseň")});
  EXPECT_EQ(loaded.FindEditorByName(u"eBasen")->Text, "");
  EXPECT_EQ(loaded.FindEditorByName(u"eJmeno")->Text, "Marie Nováková");
  QStringList resaved;
  loaded.SaveStoredValues(resaved);
  EXPECT_TRUE(resaved.contains(QStringLiteral("eBasen=$Zm9vYmFy")));
  EXPECT_TRUE(resaved.contains(stored.last()));
  // A value the user types replaces the unreadable one.
  loaded.SetText(*loaded.FindEditorByName(u"eBasen"), QStringLiteral("nová"), TTextSource::User);
  resaved.clear();
  loaded.SaveStoredValues(resaved);
  EXPECT_FALSE(resaved.contains(QStringLiteral("eBasen=$Zm9vYmFy")));
}

TEST_F(NoticeValues, MissingFieldsOfTheDesign) {
  TDrawObject* item = drawer.Add<TTextObject>(true);
  item->PrimaryCaption = QStringLiteral("%UDAJE.JMENO%\r\n%UDAJE.UMRTI.TEXT%");
  values.StoreValues();
  QString message;
  QList<const TValueField*> missing;
  EXPECT_FALSE(values.CheckStoringState(message, &missing));
  EXPECT_EQ(missing.size(), 2);
  EXPECT_TRUE(message.contains(QStringLiteral(" - Datum úmrtí v části Osobní údaje zemřelého")));
  EXPECT_EQ(values.FindItemForCode(u"udaje.umrti"), item);
  Set("eJmeno", QStringLiteral("Jan Novák"));
  Set("eDatUmrti", QStringLiteral("1.1.2024"));
  message.clear();
  EXPECT_TRUE(values.CheckStoringState(message));

  // The footer names the funeral service: without its data the list has
  // nothing to offer and nobody is asked for it; with the data it is asked.
  item->PrimaryCaption += QStringLiteral("\r\n%PRINT.PATA%");
  values.StoreValues();
  message.clear();
  EXPECT_TRUE(values.CheckStoringState(message)) << message.toStdString();
  Set("eSjednaniProvozovna", QStringLiteral("Klid, Husova 12, Brno"));
  values.StoreValues();
  message.clear();
  EXPECT_FALSE(values.CheckStoringState(message));
  EXPECT_TRUE(message.contains(QStringLiteral("Pata stránky"))) << message.toStdString();
}

// A survivors block with eight rows and four survivors: the empty rows after
// the last survivor are not missing, a forgotten name between them is. Nor are
// the unlabelled further choices under the block's heading (its optional
// continuation lines): nobody could tell which field was meant.
TEST_F(NoticeValues, EmptySurvivorRowsAfterTheLastAreNotMissing) {
  TDrawObject* item = drawer.Add<TTextObject>(true);
  QString rows;
  for (int n = 1; n <= 8; ++n)
    rows += QStringLiteral("%POZUST0%1.VZTAH% %POZUST0%1.VZTAH2% %POZUST0%1.JMENO%\r\n").arg(n);
  rows += QStringLiteral("%POZUS.DOPLNEK%\r\n%POZUS.ZAVER%");
  item->PrimaryCaption = rows;
  const auto missingCodes = [&] {
    values.StoreValues();
    QString message;
    QList<const TValueField*> missing;
    values.CheckStoringState(message, &missing);
    QStringList codes;
    for (const TValueField* f : missing) codes << f->Code();
    return codes;
  };
  EXPECT_EQ(missingCodes(), QStringList({"POZUST01.JMENO", "POZUST01.VZTAH"}))
      << "with no survivor yet the first row is asked for";
  const char* relations[] = {"manželka", "syn", "dcera", "vnučka"};
  const char* names[] = {"Marie", "Petr s rodinou", "Jana s rodinou", "Eliška"};
  for (int n = 1; n <= 4; ++n) {
    values.SetText(*values.FindEditByCode(QStringLiteral("POZUST0%1.VZTAH").arg(n)),
                   QString::fromUtf8(relations[n - 1]), TTextSource::User);
    values.SetText(*values.FindEditByCode(QStringLiteral("POZUST0%1.JMENO").arg(n)),
                   QString::fromUtf8(names[n - 1]), TTextSource::User);
  }
  EXPECT_EQ(missingCodes(), QStringList());
  values.SetText(*values.FindEditByCode(u"POZUST03.JMENO"), QString(), TTextSource::User);
  EXPECT_EQ(missingCodes(), QStringList({"POZUST03.JMENO"}));
}

// A date that does not exist, or dates in an impossible order, count as
// missing with their reason, so the step is not complete and printing asks.
TEST_F(NoticeValues, ImpossibleDatesAreReported) {
  values.SetNow(QDateTime(QDate(2026, 12, 14), QTime(10, 20)));
  TDrawObject* item = drawer.Add<TTextObject>(true);
  item->PrimaryCaption =
      QStringLiteral("%UDAJE.NAROZENI.TEXT% %UDAJE.UMRTI.TEXT% %POHREB.DATUM.TEXT%");
  const struct {
    const char *birth, *death, *funeral;
    const char* problem; // empty: nothing missing
  } cases[] = {
      {"3.4.1940", "27.2.2026", "6.3.2026", ""},
      {"3.4.1940", "31.2.2026", "6.3.2026",
       "Datum úmrtí v části Osobní údaje zemřelého: neplatné datum"},
      {"3.4.1940", "30. 2. 2026", "6.3.2026", "neplatné datum"},
      {"3.4.2027", "27.2.2026", "6.3.2026", "úmrtí před narozením"},
      {"3.4.1940", "27.2.2026", "20.2.2026", "pohřeb před úmrtím"},
      {"3.4.1940", "0.1.2026", "6.3.2026", "neplatné datum"},
      {"3.4.1940", "32.12.2026", "6.3.2026", "neplatné datum"},
      // a death still to come is asked about
      {"3.4.1940", "31.12.2026", "2.1.2027",
       "Datum úmrtí v části Osobní údaje zemřelého: datum "
       "úmrtí je až po dnešku"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.death);
    Set("eDatNarozeni", QString::fromUtf8(c.birth));
    Set("eDatUmrti", QString::fromUtf8(c.death));
    Set("ePohrebDatum", QString::fromUtf8(c.funeral));
    values.StoreValues();
    QString message;
    const bool complete = values.CheckStoringState(message);
    EXPECT_EQ(complete, *c.problem == 0) << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromUtf8(c.problem))) << message.toStdString();
  }
}

// The poem panel: a chosen poem (from the list, by the search, or by its typed
// number) becomes the notice's poem; a woman is never offered a man's poem.
// Dates that cannot stand print nothing of themselves: no lone "†", no
// "* 1. ledna 1950 † 1. ledna 1940", no age counted to today; the fields
// that need them are named. A funeral before the death is named also when
// its date reaches the notice through the farewell sentence only.
TEST_F(NoticeValues, ImpossibleDatesPrintNothingAndAreNamed) {
  values.SetNow(QDateTime(QDate(2026, 12, 14), QTime(10, 20)));
  TDrawObject* item = drawer.Add<TTextObject>(true);
  item->PrimaryCaption =
      QStringLiteral("* %UDAJE.NAROZENI.TEXT%   \u2020 %UDAJE.UMRTI.TEXT%\r\n%UDAJE.VEK%");
  const auto printed = [&] {
    values.StoreValues();
    return drawer.EqualizeTextValue(nullptr, item->PrimaryCaption);
  };
  Set("eDatNarozeni", QStringLiteral("1.1.1950"));
  Set("eDatUmrti", QStringLiteral("2.12.2026"));
  EXPECT_EQ(printed(), "* 1. ledna 1950   \u2020 2. prosince 2026\r\n76");
  Set("eDatUmrti", QStringLiteral("1.1.1940"));
  EXPECT_EQ(printed(), "\r\n");
  QString message;
  EXPECT_FALSE(values.CheckStoringState(message));
  EXPECT_TRUE(message.contains(QStringLiteral("úmrtí před narozením"))) << message.toStdString();
  EXPECT_TRUE(message.contains(QStringLiteral("Věk v části Osobní údaje zemřelého: nelze určit")))
      << message.toStdString();
  Set("eDatUmrti", QStringLiteral("32.12.2026"));
  EXPECT_EQ(printed(), "* 1. ledna 1950\r\n");
  Set("eDatUmrti", QString());
  Set("eDatNarozeni", QString());
  Set("eVek", QString());
  EXPECT_EQ(printed(), "\r\n");

  // The funeral's day in the farewell sentence, not in the design itself.
  item->PrimaryCaption = QStringLiteral("%POHREB.TEXTEM%");
  Set("eDatUmrti", QStringLiteral("10.12.2026"));
  Set("ePohrebDatum", QStringLiteral("5.12.2026"));
  values.StoreValues();
  TValueField& den = F("ePohrebDenKonani");
  const int at = int(den.Items.indexOf(QStringLiteral("v sobotu dne 5. prosince 2026")));
  ASSERT_GT(at, 0) << den.Items.join(u'|').toStdString();
  values.SetItemIndex(den, at);
  values.StoreValues();
  ASSERT_TRUE(F("ePohrebText").Text.contains(QStringLiteral("5. prosince 2026")));
  message.clear();
  EXPECT_FALSE(values.CheckStoringState(message));
  EXPECT_TRUE(message.contains(QStringLiteral("Datum pohřbu v části")) &&
              message.contains(QStringLiteral("pohřeb před úmrtím")))
      << message.toStdString();
  Set("ePohrebDatum", QStringLiteral("12.12.2026"));
  values.StoreValues();
  message.clear();
  EXPECT_TRUE(values.CheckStoringState(message)) << message.toStdString();
}

// A sample's sentences follow the values the user enters: the date and the
// age written in its announcement change with the fields.
TEST_F(NoticeValues, ASamplesSentencesFollowTheEnteredValues) {
  EnsureGuiApplication(); // the sample's fonts
  ASSERT_TRUE(drawer.LoadFromFile(QStringLiteral(KALENO_SOURCE_DIR "/data/Vzory/vzor04.kaleno")));
  values.LoadStoredValues(drawer.FStoredVariables);
  const QString before = F("eOznameni").Text;
  // The sample sets the day apart from its month by a fixed blank; it stays.
  ASSERT_TRUE(before.contains(QStringLiteral("dne 30.\u00a0listopadu 2026 ve věku 78 let")))
      << before.toStdString();
  Set("eDatNarozeni", QStringLiteral("3.4.1936"));
  EXPECT_EQ(F("eVek").Text, "90");
  Set("eDatUmrti", QStringLiteral("2.12.2026"));
  QString expected = before;
  expected.replace(QStringLiteral("30.\u00a0listopadu 2026 ve věku 78"),
                   QStringLiteral("2.\u00a0prosince 2026 ve věku 90"));
  EXPECT_EQ(F("eOznameni").Text, expected);
  values.StoreValues();
  EXPECT_EQ(V("UDAJE.OZNAMENI"), EscapeTextValue(expected));
  // Typed in by hand, a sentence follows as well; its own words stay.
  Set("eOznameni", QStringLiteral("Zemřel ve středu 2. prosince 2026 v nedožitých 91 letech."));
  Set("eDatUmrti", QStringLiteral("5.12.2026"));
  EXPECT_EQ(F("eOznameni").Text, "Zemřel v sobotu 5. prosince 2026 v nedožitých 91 letech.");
  Set("eDatNarozeni", QStringLiteral("3.4.1937"));
  EXPECT_EQ(F("eVek").Text, "89");
  EXPECT_EQ(F("eOznameni").Text, "Zemřel v sobotu 5. prosince 2026 v nedožitých 90 letech.");

  // A value the sentence did not write before cannot follow: the sentence
  // is named with what it says.
  Set("ePohrebDatum", QStringLiteral("9.12.2026"));
  values.StoreValues();
  QString message;
  EXPECT_FALSE(values.CheckStoringState(message));
  EXPECT_TRUE(message.contains(
      QStringLiteral("Věta v části Poslední rozloučení: věta uvádí 7. prosince 2026, datum "
                     "pohřbu je 9. prosince 2026")))
      << message.toStdString();
  Set("ePohrebDatum", QStringLiteral("7.12.2026"));
  Set("eOznameni", QStringLiteral("Zemřel ve věku 80 let."));
  values.StoreValues();
  message.clear();
  values.CheckStoringState(message);
  EXPECT_FALSE(message.contains(QStringLiteral("datum pohřbu"))) << message.toStdString();
  EXPECT_TRUE(message.contains(QStringLiteral("věta uvádí věk 80 let, zadaný věk je 89")))
      << message.toStdString();
}

// The poems are offered by the grammar of their texts: a man's ("rozdával",
// "Odešel jsi", "ten"), a woman's ("Odešla jsi", "Maminko") or everyone's.
TEST_F(NoticeValues, PoemsAreOfferedByTheirGrammaticalGender) {
  const TLibraryEntry* entry = library.GetItems(QString::fromUtf16(kPoemEntryName));
  ASSERT_TRUE(entry);
  const QList<int> men = BuildPoemChoices(entry, true, {}).List.Keys;
  const QList<int> women = BuildPoemChoices(entry, false, {}).List.Keys;
  const struct {
    int Key;
    bool Man, Woman;
  } cases[] = {
      {2, true, false},  // Kdo celý život lásku rozdával, ten ...
      {21, true, false}, // Kdo lásku rozséval, ten ...
      {29, true, false}, // Kdo dobře žil, ten klidně spí.
      {37, true, false}, // Kdo odchází s láskou, ten se vrací ...
      {61, true, false}, // Odešel jsi tiše
      {65, true, false}, // Byl jsi nám oporou
      {67, false, true}, // Odešla jsi tiše
      {71, false, true}, // Byla jsi nám oporou
      {68, false, true}, // Maminko
      {70, true, true},  // Ve tvé zahradě dál kvetou růže: no form of either
      {10, true, true},  // "kdo miloval" speaks of those who mourn
      {40, true, true},  // "Odešla jen tvá tvář": of the face
      {1, true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(men.contains(c.Key), c.Man) << c.Key;
    EXPECT_EQ(women.contains(c.Key), c.Woman) << c.Key;
  }
}

// The title follows the sex the name tells while the user has not given
// one; a title the user gave (also by value code, as a batch does) stays;
// a name that does not tell is named so that the user chooses.
TEST_F(NoticeValues, TheTitleFollowsTheNameUntilTheUserGivesIt) {
  TDrawObject* item = drawer.Add<TTextObject>(true);
  item->PrimaryCaption = QStringLiteral("%UDAJE.TITUL% %UDAJE.JMENO%, s %UDAJE.JMENO.7PAD%");
  const struct {
    const char* Name;
    const char* Title;
    const char* Instrumental;
  } cases[] = {
      {"Eva Šťastná", "paní", "Evou Šťastnou"},    {"Věra Malá", "paní", "Věrou Malou"},
      {"Josef Dvořák", "pan", "Josefem Dvořákem"}, {"Libuše Kopecká", "paní", "Libuší Kopeckou"},
      {"Jiří Krejčí", "pan", "Jiřím Krejčím"},     {"Lucie Krejčí", "paní", "Lucií Krejčí"},
  };
  for (const auto& c : cases) {
    Set("eJmeno", QString::fromUtf8(c.Name));
    values.StoreValues();
    EXPECT_EQ(F("eTitul").Text, QString::fromUtf8(c.Title)) << c.Name;
    EXPECT_EQ(values.DeceasedSex(), F("eTitul").ItemIndex) << c.Name;
    EXPECT_EQ(V("UDAJE.JMENO.7PAD"), QString::fromUtf8(c.Instrumental)) << c.Name;
  }
  QString message;
  EXPECT_TRUE(values.CheckStoringState(message)) << message.toStdString();
  // "Saša Krejčí" may be a man or a woman: the title stays and is asked for.
  Set("eJmeno", QStringLiteral("Saša Krejčí"));
  values.StoreValues();
  EXPECT_EQ(F("eTitul").Text, "paní");
  EXPECT_FALSE(values.CheckStoringState(message));
  EXPECT_TRUE(message.contains(QStringLiteral("Titul v části Osobní údaje zemřel")) &&
              message.contains(QStringLiteral("nelze poznat")))
      << message.toStdString();
  values.SetItemIndex(F("eTitul"), 0);
  message.clear();
  EXPECT_TRUE(values.CheckStoringState(message)) << message.toStdString();
  // The user's title stays whatever name follows.
  Set("eJmeno", QStringLiteral("Marie Nováková"));
  EXPECT_EQ(F("eTitul").Text, "pan");
  // Undo keeps it the user's.
  const QByteArray state = values.ValuesState();
  values.ClearValues();
  Set("eJmeno", QStringLiteral("Eva Malá"));
  EXPECT_EQ(F("eTitul").Text, "paní");
  ASSERT_TRUE(values.RestoreValuesState(state));
  Set("eJmeno", QStringLiteral("Věra Malá"));
  EXPECT_EQ(F("eTitul").Text, "pan");

  // Read from a document: a title the name gives anyway (a sample's) follows
  // a new name; one the name would not give was the user's choice and stays.
  for (const auto& [title, name, expected] :
       {std::tuple("pan", "Josef Dvořák", "paní"), std::tuple("pan", "Marie Nováková", "pan"),
        std::tuple("pan", "Saša Krejčí", "pan")}) {
    TNoticeValues written;
    written.SetText(*written.FindEditorByName(u"eTitul"), QString::fromUtf8(title),
                    TTextSource::User);
    written.SetText(*written.FindEditorByName(u"eJmeno"), QString::fromUtf8(name),
                    TTextSource::User);
    QStringList stored;
    written.SaveStoredValues(stored);
    values.LoadStoredValues(stored);
    Set("eJmeno", QStringLiteral("Eva Malá"));
    EXPECT_EQ(F("eTitul").Text, QString::fromUtf8(expected)) << name;
  }

  // Filled by value codes, as a batch does: a given "pan" stays, a missing
  // title follows the name.
  for (const auto& [title, name, expected] :
       {std::tuple("pan", "Marie Nováková", "pan"), std::tuple("", "Eva Šťastná", "paní"),
        std::tuple("paní", "Josef Dvořák", "paní")}) {
    TKalenoDrawer batch;
    QMap<QString, QString> input{{QStringLiteral("UDAJE.JMENO"), QString::fromUtf8(name)}};
    if (*title) input.insert(QStringLiteral("UDAJE.TITUL"), QString::fromUtf8(title));
    NoticeTextVariablesFromValues(input, batch, &library);
    EXPECT_EQ(Var(batch, QStringLiteral("UDAJE.TITUL")), QString::fromUtf8(expected)) << name;
  }
}

TEST_F(NoticeValues, ChoosingAPoemPutsItIntoTheNotice) {
  Set("eJmeno", QStringLiteral("Marie Nováková"));
  values.StoreValues();
  TValueField& list = F("eBasenSel");
  const auto keys = [&] { return QList<int>(list.ItemKeys.begin() + 1, list.ItemKeys.end()); };
  EXPECT_TRUE(keys().contains(67)); // "Odešla jsi tiše"
  for (int man = 61; man <= 66; ++man) EXPECT_FALSE(keys().contains(man)) << man;

  values.SetItemIndex(list, int(list.ItemKeys.indexOf(67)));
  const QString odesla =
      QStringLiteral("Odešla jsi tiše, bez rozloučení,\\r\\nzůstal jen smutek, který nic nezmění.");
  EXPECT_EQ(F("eBasen").Text, ChoiceTextToValue(odesla));
  values.StoreValues();
  EXPECT_EQ(V("BASEN.TEXT"), odesla);

  // A search keeps the woman's poems only; one that leaves a single poem
  // only narrows the list: choosing puts the poem in.
  Set("eBasenFilter", QStringLiteral("tise rozlouceni"));
  EXPECT_EQ(keys(), QList<int>({67}));
  Set("eBasenFilter", QStringLiteral("dohořela"));
  EXPECT_EQ(list.Caption, "Báseň (se slovy \"dohořela\", nalezeno 1)");
  EXPECT_EQ(F("eBasen").Text, ChoiceTextToValue(odesla));
  values.SetItemIndex(list, 1);
  EXPECT_TRUE(F("eBasen").Text.startsWith(QStringLiteral("Dohořela svíce, utichl čas,\r\n")));
  Set("eBasenFilter", QString());
  EXPECT_EQ(list.Caption, "Báseň");
  EXPECT_GT(list.Items.size(), 60);

  // The number typed before a comma.
  Set("eBasenSel", QStringLiteral("16, "));
  EXPECT_EQ(F("eBasen").Text, "Kde končí cesta, začíná vzpomínka.");
  // A value the program sets (a document, the command line) is not a choice.
  values.SetText(list, list.ItemsStored.at(1), TTextSource::Program);
  EXPECT_EQ(F("eBasen").Text, "Kde končí cesta, začíná vzpomínka.");

  // A document saved with a search shows its list narrowed when read back.
  QStringList stored;
  Set("eBasenFilter", QStringLiteral("zahrad"));
  values.SaveStoredValues(stored);
  Set("eBasenFilter", QString());
  values.LoadStoredValues(stored);
  EXPECT_EQ(keys(), QList<int>({28, 58, 70}));
  EXPECT_EQ(F("eBasen").Text, "Kde končí cesta, začíná vzpomínka.");
}

TEST_F(NoticeValues, RandomDataIsRepeatableAndFitsTheSex) {
  values.FillRandomData(42);
  const QString name = F("eJmeno").Text;
  const bool woman = F("eTitul").ItemIndex == 1;
  EXPECT_FALSE(name.isEmpty());
  EXPECT_EQ(woman, name.endsWith(QStringLiteral("á")) || name.endsWith(QStringLiteral("ová")));
  EXPECT_GT(ReadFieldDate(F("eDatUmrti").Text), ReadFieldDate(F("eDatNarozeni").Text));
  EXPECT_FALSE(F("eVek").Text.isEmpty());
  // The first survivor is of the other sex than the deceased.
  EXPECT_EQ(F("ePoz1Jmeno").Tag, woman ? 11 : 10);
  TNoticeValues again(&library);
  TKalenoDrawer otherDrawer;
  again.SetPainter(&otherDrawer);
  again.SetNow(QDateTime(QDate(2024, 3, 15), QTime(10, 20)));
  again.FillRandomData(42);
  for (const TValueField& f : values.Fields())
    EXPECT_EQ(again.FindEditorByName(f.Name())->Text, f.Text) << qPrintable(f.Name());
}

TEST(NoticeTextVariablesFromValues, FillsADrawerLikeTheEditor) {
  TParteLibrary library(QStringLiteral(KALENO_SOURCE_DIR "/data/Library.xml"));
  TKalenoDrawer drawer;
  QStringList unknown;
  const QMap<QString, QString> input{
      {QStringLiteral("udaje.jmeno"), QStringLiteral("Anna Veselá")},
      {QStringLiteral("UDAJE.TITUL"), QStringLiteral("paní")},
      {QStringLiteral("UDAJE.NAROZENI"), QStringLiteral("3.7.1941")},
      {QStringLiteral("UDAJE.UMRTI"), QStringLiteral("2.7.2023")},
      {QStringLiteral("UDAJE.OZNAMENI1"), QStringLiteral("Tiše zemřela.")},
      {QStringLiteral("UDAJE.OZNAMENI2"), QStringLiteral("naše maminka")},
      {QStringLiteral("NIC.TAKOVEHO"), QStringLiteral("x")}};
  const QStringList vars = NoticeTextVariablesFromValues(input, drawer, &library, &unknown,
                                                         QDateTime(QDate(2024, 1, 1), QTime(8, 0)));
  EXPECT_EQ(unknown, QStringList{QStringLiteral("NIC.TAKOVEHO")});
  EXPECT_EQ(Var(drawer, QStringLiteral("UDAJE.VEK")), "81");
  EXPECT_EQ(Var(drawer, QStringLiteral("UDAJE.TITUL")), "paní");
  EXPECT_EQ(Var(drawer, QStringLiteral("UDAJE.OZNAMENI")), "Tiše zemřela. Naše maminka");
  EXPECT_EQ(vars, drawer.FTextVariables);
}

} // namespace

TEST(ReadFieldDate, ReadsTheWaysADateIsWrittenAndRefusesDaysThatDoNotExist) {
  struct TCase {
    const char* Text;
    QDate Expected; // invalid: no date
  } cases[] = {
      {"03.03.1936", QDate(1936, 3, 3)},
      {"3.3.1936", QDate(1936, 3, 3)},
      {"3. 3. 1936", QDate(1936, 3, 3)},
      {"3. března 1936", QDate(1936, 3, 3)},
      {"11.\u00a0dubna 2023", QDate(2023, 4, 11)},
      {"31. dubna 2023", QDate()},
      {"32.12.2026", QDate()},
      {"0.1.2026", QDate()},
      {"3. brezna 1936", QDate()},
  };
  for (const TCase& c : cases) {
    const double d = ReadFieldDate(QString::fromUtf8(c.Text));
    EXPECT_EQ(d > 0 ? DayNumberToDate(d) : QDate(), c.Expected) << c.Text;
  }
}
