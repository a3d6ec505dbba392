// Declension of the deceased's name: a table of names across the Czech
// patterns (hand-checked forms), what stays as typed, and the declined values
// of a notice: computed from the name and sex, the user's correction kept
// until cleared or the name changes, saved with the notice.
#include "notice/czech_declension.h"

#include "document/kaleno_drawer.h"
#include "library/parte_library.h"
#include "notice/notice_values.h"

#include <gtest/gtest.h>

#include <ostream>

// Failures show the names, not their UTF-16 units.
void PrintTo(const QString& aText, std::ostream* aOut) {
  *aOut << '"' << aText.toStdString() << '"';
}

namespace {

// One name with its expected genitive, dative and instrumental forms. The table below checks each
// row in all three cases.
struct TRow {
  const char* Name;
  TNameSex Sex;
  const char* Genitive;
  const char* Dative;
  const char* Instrumental;
};

// Short aliases keep the table rows on one line.
constexpr TNameSex M = TNameSex::Male;
constexpr TNameSex F = TNameSex::Female;

// clang-format off
const TRow kTable[] = {
  // masculine consonant stems, hard and soft, with the mobile e
  {"Jan Novák", M, "Jana Nováka", "Janovi Novákovi", "Janem Novákem"},
  {"Karel Dvořák", M, "Karla Dvořáka", "Karlovi Dvořákovi", "Karlem Dvořákem"},
  {"Pavel Černý", M, "Pavla Černého", "Pavlovi Černému", "Pavlem Černým"},
  {"Marek Hájek", M, "Marka Hájka", "Markovi Hájkovi", "Markem Hájkem"},
  {"Zdeněk Vaněk", M, "Zdeňka Vaňka", "Zdeňkovi Vaňkovi", "Zdeňkem Vaňkem"},
  {"Radek Šimek", M, "Radka Šimka", "Radkovi Šimkovi", "Radkem Šimkem"},
  {"Kuba Vlček", M, "Kuby Vlčka", "Kubovi Vlčkovi", "Kubou Vlčkem"},
  {"Jakub Němec", M, "Jakuba Němce", "Jakubovi Němcovi", "Jakubem Němcem"},
  {"Štěpán Hudec", M, "Štěpána Hudce", "Štěpánovi Hudcovi", "Štěpánem Hudcem"},
  {"Josef Kadlec", M, "Josefa Kadlece", "Josefovi Kadlecovi", "Josefem Kadlecem"},
  {"Tomáš Procházka", M, "Tomáše Procházky", "Tomášovi Procházkovi", "Tomášem Procházkou"},
  {"Lukáš Kovář", M, "Lukáše Kováře", "Lukášovi Kovářovi", "Lukášem Kovářem"},
  {"Miloš Skála", M, "Miloše Skály", "Milošovi Skálovi", "Milošem Skálou"},
  {"Ondřej Veselý", M, "Ondřeje Veselého", "Ondřejovi Veselému", "Ondřejem Veselým"},
  {"Matěj Bartoš", M, "Matěje Bartoše", "Matějovi Bartošovi", "Matějem Bartošem"},
  {"Dominik Kříž", M, "Dominika Kříže", "Dominikovi Křížovi", "Dominikem Křížem"},
  {"Jindřich Polák", M, "Jindřicha Poláka", "Jindřichovi Polákovi", "Jindřichem Polákem"},
  {"Vojtěch Čech", M, "Vojtěcha Čecha", "Vojtěchovi Čechovi", "Vojtěchem Čechem"},
  {"Michal Musil", M, "Michala Musila", "Michalovi Musilovi", "Michalem Musilem"},
  {"Max Mráz", M, "Maxe Mráze", "Maxovi Mrázovi", "Maxem Mrázem"},
  {"Václav Havel", M, "Václava Havla", "Václavovi Havlovi", "Václavem Havlem"},
  {"Lev Orel", M, "Lva Orla", "Lvovi Orlovi", "Lvem Orlem"},
  {"Alois Jirásek", M, "Aloise Jiráska", "Aloisovi Jiráskovi", "Aloisem Jiráskem"},
  // adjectival, -a, -o and names of their own
  {"Jiří Krejčí", M, "Jiřího Krejčího", "Jiřímu Krejčímu", "Jiřím Krejčím"},
  {"Vavřinec Kočí", M, "Vavřince Kočího", "Vavřincovi Kočímu", "Vavřincem Kočím"},
  {"Nikola Tesla", M, "Nikoly Tesly", "Nikolovi Teslovi", "Nikolou Teslou"},
  {"Saša Rašilov", M, "Saši Rašilova", "Sašovi Rašilovovi", "Sašou Rašilovem"},
  {"Ivo Marek", M, "Iva Marka", "Ivovi Markovi", "Ivem Markem"},
  {"Hugo Haas", M, "Huga Haasa", "Hugovi Haasovi", "Hugem Haasem"},
  {"René Beneš", M, "Reného Beneše", "Renému Benešovi", "Reném Benešem"},
  // titles, particles, capitals, hyphens, indeclinable words
  {"Ing. Václav Kopecký, CSc.", M, "Ing. Václava Kopeckého, CSc.", "Ing. Václavovi Kopeckému, CSc.", "Ing. Václavem Kopeckým, CSc."},
  {"MUDr. Jan Novák st.", M, "MUDr. Jana Nováka st.", "MUDr. Janovi Novákovi st.", "MUDr. Janem Novákem st."},
  {"Karel IV.", M, "Karla IV.", "Karlovi IV.", "Karlem IV."},
  {"Petr Svoboda MBA", M, "Petra Svobody MBA", "Petrovi Svobodovi MBA", "Petrem Svobodou MBA"},
  {"Ludwig van Beethoven", M, "Ludwiga van Beethovena", "Ludwigovi van Beethovenovi", "Ludwigem van Beethovenem"},
  {"Jan NOVÁK", M, "Jana NOVÁKA", "Janovi NOVÁKOVI", "Janem NOVÁKEM"},
  {"Jan Novák-Dvořák", M, "Jana Nováka-Dvořáka", "Janovi Novákovi-Dvořákovi", "Janem Novákem-Dvořákem"},
  {"Daniel Janků", M, "Daniela Janků", "Danielovi Janků", "Danielem Janků"},
  {"Otto Novák", M, "Otto Nováka", "Otto Novákovi", "Otto Novákem"},
  {"Luigi Rossi", M, "Luigi Rossi", "Luigi Rossi", "Luigi Rossi"},
  {"Jan „Honza“ Novák", M, "Jana „Honza“ Nováka", "Janovi „Honza“ Novákovi", "Janem „Honza“ Novákem"},
  // feminine -ová, adjectival, -a with its softened dative, -ie, -ice
  {"Jana Nováková", F, "Jany Novákové", "Janě Novákové", "Janou Novákovou"},
  {"Nováková Jana", F, "Novákové Jany", "Novákové Janě", "Novákovou Janou"},
  {"Marie Svobodová", F, "Marie Svobodové", "Marii Svobodové", "Marií Svobodovou"},
  {"Lucie Veselá", F, "Lucie Veselé", "Lucii Veselé", "Lucií Veselou"},
  {"Alice Krejčí", F, "Alice Krejčí", "Alici Krejčí", "Alicí Krejčí"},
  {"Eva Černá", F, "Evy Černé", "Evě Černé", "Evou Černou"},
  {"Petra Dvořáková", F, "Petry Dvořákové", "Petře Dvořákové", "Petrou Dvořákovou"},
  {"Monika Hájková", F, "Moniky Hájkové", "Monice Hájkové", "Monikou Hájkovou"},
  {"Olga Kubelková", F, "Olgy Kubelkové", "Olze Kubelkové", "Olgou Kubelkovou"},
  {"Kamila Marková", F, "Kamily Markové", "Kamile Markové", "Kamilou Markovou"},
  {"Eliška Malá", F, "Elišky Malé", "Elišce Malé", "Eliškou Malou"},
  {"Tereza Zemanová", F, "Terezy Zemanové", "Tereze Zemanové", "Terezou Zemanovou"},
  {"Alžběta Šťastná", F, "Alžběty Šťastné", "Alžbětě Šťastné", "Alžbětou Šťastnou"},
  {"Kateřina Urbanová", F, "Kateřiny Urbanové", "Kateřině Urbanové", "Kateřinou Urbanovou"},
  {"Soňa Kopecká", F, "Soni Kopecké", "Soně Kopecké", "Soňou Kopeckou"},
  {"Naďa Tichá", F, "Nadi Tiché", "Nadě Tiché", "Naďou Tichou"},
  {"Andrea Vlčková", F, "Andrey Vlčkové", "Andree Vlčkové", "Andreou Vlčkovou"},
  {"Jitka Nováková-Dvořáková", F, "Jitky Novákové-Dvořákové", "Jitce Novákové-Dvořákové", "Jitkou Novákovou-Dvořákovou"},
  {"Libuše Kopecká", F, "Libuše Kopecké", "Libuši Kopecké", "Libuší Kopeckou"},
  {"Miluše Nováková", F, "Miluše Novákové", "Miluši Novákové", "Miluší Novákovou"},
  {"Růže Krejčí", F, "Růže Krejčí", "Růži Krejčí", "Růží Krejčí"},
  {"Mgr. Věra Tichá, Ph.D.", F, "Mgr. Věry Tiché, Ph.D.", "Mgr. Věře Tiché, Ph.D.", "Mgr. Věrou Tichou, Ph.D."},
  // foreign and indeclinable feminine names; "-ová" is never added
  {"Dagmar Nováková", F, "Dagmar Novákové", "Dagmar Novákové", "Dagmar Novákovou"},
  {"Miriam Kovář", F, "Miriam Kovář", "Miriam Kovář", "Miriam Kovář"},
  {"Marta Horák", F, "Marty Horák", "Martě Horák", "Martou Horák"},
  {"Ingrid Bergman", F, "Ingrid Bergman", "Ingrid Bergman", "Ingrid Bergman"},
  {"Nicole Dupont", F, "Nicole Dupont", "Nicole Dupont", "Nicole Dupont"},
  {"Mia Farrow", F, "Mia Farrow", "Mia Farrow", "Mia Farrow"},
  // "-ová" is never removed either, even for a man
  {"Karel Vondrová", M, "Karla Vondrová", "Karlovi Vondrová", "Karlem Vondrová"},
};
// clang-format on

TEST(CzechDeclension, TableOfNamesInTheGenitiveDativeAndInstrumental) {
  // Among the rows: indeclinable words stay as typed ("Janků", "Otto", "Luigi Rossi"). Titles,
  // "st.", "IV." and "MBA" stay, capitals are kept ("NOVÁKEM"), both halves of a hyphenated
  // surname decline, and a quoted nickname stays. "-ová" is never added or removed.
  for (const TRow& row : kTable) {
    const QString name = QString::fromUtf8(row.Name);
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(DeclineName(name, row.Sex, TNameCase::Genitive), QString::fromUtf8(row.Genitive));
    EXPECT_EQ(DeclineName(name, row.Sex, TNameCase::Dative), QString::fromUtf8(row.Dative));
    EXPECT_EQ(DeclineName(name, row.Sex, TNameCase::Instrumental),
              QString::fromUtf8(row.Instrumental));
  }
}

TEST(CzechDeclension, BlanksStayAndTheFormOfTheNameTellsTheSex) {
  // Every blank is kept as typed, the non-breaking space included. Only the words change. Empty
  // input stays empty.
  EXPECT_EQ(DeclineName(u"  Jan\u00a0 Novák ", M, TNameCase::Instrumental),
            "  Janem\u00a0 Novákem ");
  EXPECT_EQ(DeclineName(u"", F, TNameCase::Genitive), "");
  // GuessNameSex always gives an answer. A first name alone, such as "Marie" or "Jana", counts as
  // female.
  for (const char* woman : {"Jana Nováková", "Eva Černá", "Marie", "Lucie Krejčí", "Jana"})
    EXPECT_EQ(GuessNameSex(QString::fromUtf8(woman)), F) << woman;
  // Unclear or conflicting names, and the empty name, fall back to male: "Eva Novák" comes out
  // male here.
  for (const char* man : {"Jan Novák", "Jiří Krejčí", "Ing. Petr Svoboda", "Eva Novák", ""})
    EXPECT_EQ(GuessNameSex(QString::fromUtf8(man)), M) << man;
}

// The surname's ending and the first name tell the sex together; what they
// cannot tell is not guessed.
TEST(CzechDeclension, SexFromTheSurnameAndTheFirstName) {
  // An empty optional stands for "cannot tell", unlike GuessNameSex above, which always answers.
  const std::optional<TNameSex> unknown;
  const struct {
    const char* Name;
    std::optional<TNameSex> Sex;
  } cases[] = {
      {"Eva Šťastná", F},
      {"Věra Malá", F},
      {"Libuše Kopecká", F},
      {"Marie Nováková", F},
      {"Libuše Krejčí", F},
      {"Lucie Janků", F},
      {"Alice Krejčí", F},
      {"Ing. Jana Černá", F},
      {"Nováková Jana", F},
      {"Dagmar Krejčí", F},
      {"jana malá", F},
      {"Jan Novák", M},
      {"Jan Svoboda", M},
      {"Jiří Krejčí", M},
      {"Pavel Malý", M},
      {"Ivo Marek", M},
      {"René Beneš", M},
      {"Honza Dvořák", M},
      {"Ludwig van Beethoven", M},
      {"Petr Svoboda MBA", M},
      {"Saša Krejčí", unknown},
      {"Nikola Tesla", unknown},
      {"Eva Novák", unknown},
      {"Jana Svoboda", unknown},
      {"", unknown},
      {"Nováková Malý", unknown},
  };
  // A neutral surname defers to the first name ("Dagmar Krejčí" is female). An ambiguous first
  // name with a neutral surname stays unknown ("Saša Krejčí"), and so do conflicting parts ("Eva
  // Novák", "Nováková Malý").
  for (const auto& c : cases)
    EXPECT_EQ(NameSexFromName(QString::fromUtf8(c.Name)), c.Sex) << c.Name;
}

class DeclinedNameValues : public ::testing::Test {
protected:
  void SetUp() override {
    // The library from the data folder is loaded before the model is bound to the drawer, so
    // StoreValues writes into drawer.FTextVariables.
    ASSERT_TRUE(library.LoadFromFile(QStringLiteral(KALENO_SOURCE_DIR "/data/Library.xml")));
    values.SetPainter(&drawer);
  }
  TValueField& Fld(const char* aName) {
    // Looks up the editor field by its name and returns a reference to it.
    return *values.FindEditorByName(QString::fromLatin1(aName));
  }
  void Set(const char* aName, const QString& aText) {
    // Text set with TTextSource::User counts as typed by the user, which is what turns a declined
    // field into a correction.
    values.SetText(Fld(aName), aText, TTextSource::User);
  }
  QString V(const QString& aName) {
    // Variables are stored as "CODE=value" lines. "<missing>" makes an absent variable fail any
    // comparison visibly.
    for (const QString& line : drawer.FTextVariables)
      if (line.startsWith(aName + u'=')) return line.mid(aName.size() + 1);
    return QStringLiteral("<missing>");
  }
  TParteLibrary library;
  TKalenoDrawer drawer;
  TNoticeValues values{&library};
};

TEST_F(DeclinedNameValues, FollowTheNameAndSexUntilCorrected) {
  Set("eJmeno", QStringLiteral("Jan Novák"));
  values.StoreValues();
  // StoreValues computes the forms from the name. The genitive lands in the field eJmeno2Pad, and
  // the dative and instrumental land in the variables 3PAD and 7PAD.
  EXPECT_EQ(Fld("eJmeno2Pad").Text, "Jana Nováka");
  EXPECT_EQ(V("UDAJE.JMENO.3PAD"), "Janovi Novákovi");
  EXPECT_EQ(V("UDAJE.JMENO.7PAD"), "Janem Novákem");
  EXPECT_EQ(drawer.EqualizeTextValue(nullptr, u"Rozloučíme se s %UDAJE.JMENO.7PAD%."),
            "Rozloučíme se s Janem Novákem.");

  // The user's form stays through other changes, the title included.
  Set("eJmeno7Pad", QStringLiteral("Janem Nowakem"));
  // A new date of death and a title change should leave the typed instrumental alone.
  Set("eDatUmrti", QStringLiteral("1.2.2024"));
  // Title index 1 switches the forms to female. As with "Miriam Kovář" in the table, a female name
  // ending in a consonant is kept as typed.
  values.SetItemIndex(Fld("eTitul"), 1);
  values.StoreValues();
  EXPECT_EQ(V("UDAJE.JMENO.7PAD"), "Janem Nowakem");
  // The title decides the sex of the forms that follow the name: a woman's
  // name ending in a consonant does not decline.
  EXPECT_EQ(Fld("eJmeno2Pad").Text, "Jan Novák");
  values.SetItemIndex(Fld("eTitul"), 0);

  // Undo gives back the correction together with its state.
  const QByteArray state = values.ValuesState();
  Set("eJmeno7Pad", QString());
  values.StoreValues();
  EXPECT_EQ(Fld("eJmeno7Pad").Text, "Janem Novákem");
  ASSERT_TRUE(values.RestoreValuesState(state));
  values.StoreValues();
  EXPECT_EQ(Fld("eJmeno7Pad").Text, "Janem Nowakem");

  // A new name drops the correction: it belonged to the old name.
  Set("eJmeno", QStringLiteral("Jana Nováková"));
  values.StoreValues();
  EXPECT_EQ(V("UDAJE.JMENO.7PAD"), "Janou Novákovou");
  EXPECT_EQ(V("UDAJE.JMENO.2PAD"), "Jany Novákové");
}

TEST_F(DeclinedNameValues, CorrectionIsSavedWithTheNoticeAndOldNoticesGetTheForms) {
  Set("eJmeno", QStringLiteral("Tomáš Procházka"));
  Set("eJmeno2Pad", QStringLiteral("Tomáše Procházky ml."));
  QStringList stored;
  // The saved list includes the corrected genitive, so a second model can be filled from it.
  values.SaveStoredValues(stored);

  TKalenoDrawer drawer2;
  TNoticeValues reread(&library);
  reread.SetPainter(&drawer2);
  reread.LoadStoredValues(stored);
  reread.StoreValues();
  TValueField& gen = *reread.FindEditorByName(u"eJmeno2Pad");
  EXPECT_EQ(gen.Text, "Tomáše Procházky ml.");
  // The Corrected flag is restored from the saved values, not inferred from the text.
  EXPECT_TRUE(gen.Corrected);
  EXPECT_EQ(reread.FindEditorByName(u"eJmeno7Pad")->Text, "Tomášem Procházkou");
  // Still a correction after loading: a change elsewhere keeps it.
  reread.SetText(*reread.FindEditorByName(u"eDatUmrti"), QStringLiteral("3.3.2024"),
                 TTextSource::User);
  reread.StoreValues();
  EXPECT_EQ(gen.Text, "Tomáše Procházky ml.");

  // A notice saved before the other cases existed: computed from its name.
  stored.removeIf([](const QString& l) { return l.contains(QStringLiteral("Pad=")); });
  reread.LoadStoredValues(stored);
  reread.StoreValues();
  EXPECT_EQ(gen.Text, "Tomáše Procházky");
  EXPECT_FALSE(gen.Corrected);
  // Catalogue printing reads such a notice without the editor.
  TKalenoDrawer target;
  target.FStoredVariables = stored;
  // TranslateStoredValue writes text variables into another drawer straight from stored values,
  // computing the dative from the name.
  reread.TranslateStoredValue(target);
  EXPECT_TRUE(
      target.FTextVariables.contains(QStringLiteral("UDAJE.JMENO.3PAD=Tomášovi Procházkovi")));
}

} // namespace
