// Random test data for a notice: a random deceased of either sex with dates,
// names of survivors whose relations fit their sex, and random choices in
// every list.
#include "notice/notice_values.h"

#include "base/date_utils.h"
#include "base/text_utils.h"

namespace {

const char kMaleFirst[] =
    "Jan,Petr,Josef,Pavel,Jaroslav,Martin,Tomáš,Jiří,Miroslav,Zdeněk,Václav,Karel,Milan,"
    "Michal,Vladimír,Lukáš,David,Jakub,Ladislav,Stanislav,Roman,Ondřej,Antonín,Radek,"
    "Marek,Daniel,Vojtěch,Filip,Aleš,Adam,Oldřich,Bohumil,Vlastimil,Luboš";
const char kMaleLast[] =
    "Novák,Svoboda,Novotný,Dvořák,Černý,Procházka,Kučera,Veselý,Horák,Němec,Pokorný,"
    "Marek,Pospíšil,Hájek,Jelínek,Král,Růžička,Beneš,Fiala,Sedláček,Doležal,Zeman,"
    "Kolář,Navrátil,Čermák,Urban,Vaněk,Blažek,Kříž,Kovář,Bartoš,Vlček,Polák,Musil,"
    "Kopecký,Šimek,Konečný,Malý,Holub,Štěpánek,Kadlec,Dostál,Soukup,Šťastný,Mareš,"
    "Moravec,Sýkora,Tichý";
const char kFemaleFirst[] =
    "Marie,Jana,Eva,Hana,Anna,Lenka,Kateřina,Věra,Lucie,Alena,Petra,Jaroslava,Ludmila,"
    "Helena,Martina,Jitka,Michaela,Zdeňka,Veronika,Jarmila,Tereza,Ivana,Monika,Zuzana,"
    "Markéta,Milada,Dagmar,Vlasta,Božena,Libuše,Olga,Irena,Blanka,Drahomíra";
const char kFemaleLast[] =
    "Nováková,Svobodová,Novotná,Dvořáková,Černá,Procházková,Kučerová,Veselá,Horáková,"
    "Němcová,Pokorná,Marková,Pospíšilová,Hájková,Jelínková,Králová,Růžičková,Benešová,"
    "Fialová,Sedláčková,Doležalová,Zemanová,Kolářová,Navrátilová,Čermáková,Urbanová,"
    "Vaňková,Blažková,Křížová,Kovářová,Bartošová,Vlčková,Poláková,Musilová,Kopecká,"
    "Šimková,Konečná,Malá,Holubová,Štěpánková,Kadlecová,Dostálová,Soukupová,Šťastná,"
    "Marešová,Moravcová,Sýkorová,Tichá,Králíková";

// Splits a comma-joined table into names. The table is parsed again on every call.
QStringList NameList(const char* aList) {
  return QString::fromUtf8(aList).split(u',');
}

// A uniform index in 0..aBelow-1 from the shared generator. For aBelow of 0 or 1 it returns 0
// without drawing, because the distribution's upper bound would fall below its lower one.
int Random(std::mt19937& aRandom, int aBelow) {
  return aBelow <= 1 ? 0 : std::uniform_int_distribution<int>(0, aBelow - 1)(aRandom);
}

// One name drawn with equal odds from a comma-joined table, e.g. one of the 34 male first names.
QString Pick(std::mt19937& aRandom, const char* aList) {
  const QStringList names = NameList(aList);
  return names.at(Random(aRandom, int(names.size())));
}

// The text before the first space, so "Jan Novák" gives "Jan"; a text without a space comes back
// whole.
QString FirstName(const QString& aFullName) {
  return aFullName.section(u' ', 0, 0);
}

// True for a blank entry, or for "nic" or "<nic>" in any case, after TrimBlanks. Such entries are
// avoided when an entry is chosen at random.
bool IsNic(QStringView aText) {
  const QStringView t = TrimBlanks(aText);
  return t.isEmpty() || t.compare(u"nic", Qt::CaseInsensitive) == 0 ||
         t.compare(u"<nic>", Qt::CaseInsensitive) == 0;
}

QString DateText(QDate aDate) {
  return aDate.toString(QString::fromUtf16(kCzechShortDateFormat));
}

// A relation that fits one survivor (or two, the first of them aMan).
int RandomRelation(std::mt19937& aRandom, const TValueField& aField, bool aMan, bool aTwo,
                   bool aFirst) {
  // Returns index 0 when the list has nothing beyond index 0; the draws below never pick index 0.
  const int count = int(aField.ItemsStored.size());
  if (count < 2) return 0;
  // The last character of an entry's search form must not be in this set. The set depends on the
  // survivor's sex and on whether the field names two people.
  const QString refused =
      aMan ? (aTwo ? QStringLiteral("aey") : QStringLiteral("aeiy"))
           : (aTwo ? QStringLiteral("dehiklnrtu") : QStringLiteral("dehiklnrtuy"));
  int position = 0;
  // At most count attempts, each drawing from indexes 1..count-1. An entry is rejected when it is
  // nothing, has an empty search form, contains "man" outside the first row, or ends in a refused
  // character.
  for (int attempt = 0; attempt < count; ++attempt) {
    position = 1 + Random(aRandom, count - 1);
    const QString text = aField.ItemsStored[position];
    const QString form = SearchForm(text).trimmed();
    if (IsNic(text) || form.isEmpty()) continue;
    if (!aFirst && form.contains(QStringLiteral("man"))) continue;
    if (refused.contains(form.back())) continue;
    return position;
  }
  // When no attempt fits, the last index drawn is returned even though it was rejected.
  return position;
}

} // namespace

QString TNoticeValues::GenerateMaleName() {
  const QString first = Pick(fRandom, kMaleFirst);
  return first + u' ' + Pick(fRandom, kMaleLast);
}

QString TNoticeValues::GenerateFemaleName() {
  const QString first = Pick(fRandom, kFemaleFirst);
  return first + u' ' + Pick(fRandom, kFemaleLast);
}

// True draws from the male tables and false from the female ones; the first and last names are
// drawn independently.
QString TNoticeValues::GenerateName(bool aMaleFemale) {
  return aMaleFemale ? GenerateMaleName() : GenerateFemaleName();
}

// Every draw comes from fRandom after seeding with aSeed, so one seed repeats the same draws. The
// dates are still counted from Now, so they shift with the day.
void TNoticeValues::FillRandomData(quint32 aSeed) {
  // Clearing first leaves the fields that the loop skips empty, instead of holding earlier values.
  ClearValues();
  fRandom.seed(aSeed);
  TValueField& titul = FindEditorByName(u"eTitul")[0];
  // Draws 0..99; values 0..50 pick index 1, so index 1 comes 51 times in 100. The code below
  // treats index 1 as a woman.
  SetItemIndex(titul, Random(fRandom, 100) < 51 ? 1 : 0);
  StoreValues();
  const bool deceasedMan = titul.ItemIndex != 1;
  const QDate today = Now().date();

  for (TValueField& f : fFields) {
    const QString& name = f.Name();
    QString text;
    // The title is already set, and fields without a code stay cleared.
    if (name == u"eTitul" || f.Code().isEmpty()) continue;
    if (name == u"eDatUmrti") {
      // Death falls 2 to 15 days before today.
      text = DateText(today.addDays(-2 - Random(fRandom, 14)));
    } else if (name == u"eDatNarozeni") {
      // The day is kept at 1..27 so every month 1..12 gives a valid date; birth years run from
      // 1940 to 1979.
      const int day = 1 + Random(fRandom, 27), month = 1 + Random(fRandom, 12);
      text = DateText(QDate(1940 + Random(fRandom, 40), month, day));
    } else if (name == u"ePohrebDatum") {
      // The funeral falls 2 to 6 days after today.
      text = DateText(today.addDays(2 + Random(fRandom, 5)));
    } else if (name == u"ePohrebCas") {
      // Hours 7..14 and minutes 0 or 30, so the times run from 07:00 to 14:30.
      const int hour = 7 + Random(fRandom, 8);
      text = QTime(hour, Random(fRandom, 2) * 30).toString(QStringLiteral("HH:mm"));
    } else if (name == u"eJmeno") {
      text = GenerateName(deceasedMan);
    } else if (name.startsWith(u"ePoz") && name.endsWith(u"Jmeno")) {
      // The first survivor always has the sex opposite the deceased's. The others are a man when
      // the draw is 50..99, half the time.
      const bool first = name == u"ePoz1Jmeno";
      bool man = Random(fRandom, 100) > 49;
      if (first) man = !deceasedMan;
      // Tag 11 marks a man and 10 a woman. The relation loop below reads the tag back, so both
      // loops must use these values.
      f.Tag = 10 + (man ? 1 : 0);
      text = FirstName(GenerateName(man));
      // Rows after the first get a second first name of the other sex when the draw is 81..99, 19
      // times in 100, e.g. "Jana a Petr".
      if (!first && Random(fRandom, 100) > 80)
        text += QStringLiteral(" a ") + FirstName(GenerateName(!man));
    } else if (f.Kind() == TValueKind::CheckList) {
      QStringList checked;
      // Index 0 is never checked, and each other item is checked when the draw is 61..99. A list
      // of five items therefore averages 4 * 0.39, about 1.6 checked.
      for (int i = 1; i < f.Items.size(); ++i)
        if (Random(fRandom, 100) > 60) checked << f.Items[i];
      text = checked.join(QStringLiteral(", "));
    } else if (f.Kind() == TValueKind::List && f.ItemsStored.size() > 1) {
      const int count = int(f.ItemsStored.size());
      // Draw 0 is moved to 1, so entry 1 is twice as likely as any other. Up to 10 redraws replace
      // a nothing entry; with only two entries there are no redraws.
      int position = std::max(1, Random(fRandom, count));
      for (int more = 0; count > 2 && more < 10 && IsNic(f.ItemsStored[position]); ++more)
        position = std::max(1, Random(fRandom, count));
      text = f.ItemsStored[position];
    } else {
      continue;
    }
    SetText(f, text);
  }

  // Rows 1..9 use their digit and row 10 uses "A", giving ePoz1Jmeno..ePoz9Jmeno and ePozAJmeno. A
  // row missing any of its three fields is skipped.
  for (int n = 1; n <= 10; ++n) {
    const QString digit = n < 10 ? QString::number(n) : QStringLiteral("A");
    TValueField* jmeno =
        FindEditorByName(QString(QStringLiteral("ePoz") + digit + QStringLiteral("Jmeno")));
    TValueField* vztah =
        FindEditorByName(QString(QStringLiteral("ePoz") + digit + QStringLiteral("Vztah")));
    TValueField* vztah2 =
        FindEditorByName(QString(QStringLiteral("ePoz") + digit + QStringLiteral("Vztah2")));
    if (!jmeno || !vztah || !vztah2) continue;
    const bool man = jmeno->Tag == 11;
    // A name holding a space, as the " a " join above produces, counts as two people.
    const bool two = jmeno->Text.trimmed().contains(u' ');
    SetItemIndex(*vztah, RandomRelation(fRandom, *vztah, man, two, n == 1));
    const QString first = SearchForm(vztah->Text).trimmed();
    // A second relation is drawn only for two people, and only when the first relation's search
    // form ends in neither 'i' nor 'y'. It is drawn for the other sex; otherwise it is reset to
    // index 0.
    if (two && !(first.endsWith(u'i') || first.endsWith(u'y')))
      SetItemIndex(*vztah2, RandomRelation(fRandom, *vztah2, !man, true, n == 1));
    else
      SetItemIndex(*vztah2, 0);
  }
  // Stores again so that the relations chosen in this loop are kept with the rest.
  StoreValues();
}
