#include "document/text_values.h"

#include "base/date_utils.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

TEST(TextValues, EqualizeTextValue) {
  const QStringList vars{
      u"UDAJE.JMENO=Jan"_qs,          u"A=1"_qs,           u"b=2"_qs,   u"PRAZDNE=\\E"_qs,
      u"DVA.RADKY=Jan\\r\\nNovák"_qs, u"VNORENE=[%A%]"_qs, u"TAB=x"_qs, u"NIC=<NIC>"_qs};
  struct {
    const char16_t* text;
    const char16_t* expected;
  } cases[] = {
      {u"Pan %udaje.jmeno%.", u"Pan Jan."}, // any case, full stop after it
      {u"%A%%B%", u"12"},                   // adjacent placeholders
      {u"%A%_%B%", u"1_2"},
      {u"(%A%-%B%)", u"(1-2)"},
      {u"x %NEZNAMY% y", u"x  y"},       // unknown placeholder vanishes
      {u"x%PRAZDNE%y", u"xy"},           // "\e" value is empty
      {u"%DVA.RADKY%", u"Jan\r\nNovák"}, // escape in a value is a line break
      {u"a\\r\\nb", u"a\\r\\nb"},        // no placeholder: escapes stay
      {u"a\\R\\Nb %A%", u"a\r\nb 1"},
      {u"<NIC>", u""},
      {u"Nic", u""},
      {u"slovo<nic>", u"slovo"},
      {u"%NIC%", u""}, // a value that is explicitly empty
      {u"\\e%PRAZDNE%", u""},
      {u"%VNORENE%", u"[1]"},   // values may hold placeholders
      {u"a\tb", u"a\tb"},       // tabs stay without placeholders
      {u"a\tb %TAB%", u"ab x"}, // ... and go with them
      {u"100 %", u"100 %"},
      {u"50% a 20%", u"50% a 20%"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(EqualizeTextValue(vars, c.text), QStringView(c.expected))
        << QString::fromUtf16(c.text).toStdString();
  EXPECT_EQ(EqualizeTextValue({}, u"%A%"), u"");
  EXPECT_EQ(EqualizeTextValue({u"noequals"_qs, u"=x"_qs}, u"(%NOEQUALS%)"), u"()");
}

// Names are found in any case, with letters beyond ASCII, blanks around them,
// a value naming a later variable, and in texts of very many per cent signs.
TEST(TextValues, PlaceholdersAreFoundWhateverTheirNamesAndTexts) {
  const QStringList vars{u"DATUM.ÚMRTÍ=1. ledna 2024"_qs,
                         u" MEZERA =m"_qs,
                         u"PRVNI=[%DRUHY%]"_qs,
                         u"DRUHY=2"_qs,
                         u"ŠKOLA=ZŠ"_qs,
                         u"a%b=divné"_qs};
  const QString manyPercents = QStringLiteral("5 % ").repeated(70);
  struct {
    QString text, expected;
  } cases[] = {
      {u"%datum.úmrtí%"_qs, u"1. ledna 2024"_qs},
      {u"%Datum.Úmrtí%"_qs, u"1. ledna 2024"_qs},
      {u"x%mezera%y"_qs, u"xmy"_qs},
      {u"%prvni%"_qs, u"[2]"_qs},
      {u"%škola% %ŠKOLA%"_qs, u"ZŠ ZŠ"_qs},
      {u"%A%B%"_qs, u"divné"_qs},
      {manyPercents + u"%MEZERA%"_qs, manyPercents + u"m"_qs},
      {u"dne %datum.úmrtí% v %mezera%"_qs, u"dne 1. ledna 2024 v m"_qs},
  };
  for (const auto& c : cases)
    EXPECT_EQ(EqualizeTextValue(vars, c.text), c.expected) << c.text.left(60).toStdString();
}

TEST(TextValues, PrepositionBeforeANumberFitsItsSound) {
  struct {
    const char16_t* time;
    const char16_t* text;
    const char16_t* expected;
  } cases[] = {
      {u"13:30", u"v %CAS% hodin.", u"ve 13:30 hodin."},
      {u"10:00", u"v %CAS% hodin.", u"v 10:00 hodin."},
      {u"10:00", u"ve %CAS% hodin.", u"v 10:00 hodin."}, // a wrong "ve" is mended too
      {u"2", u"V %CAS%", u"Ve 2"},                       // a capital, a fixed blank
      {u"14", u"VE %CAS%", u"VE 14"},
      {u"4.15", u"v %CAS%", u"ve 4.15"},
      {u"09:00", u"v %CAS%", u"v 09:00"},
      {u"15:00", u"v %CAS%", u"v 15:00"},
      {u"21:00", u"v %CAS%", u"ve 21:00"},
      {u"300", u"v %CAS%", u"ve 300"},
      {u"1300", u"v %CAS%", u"v 1300"},
      {u"3000", u"v %CAS%", u"ve 3000"},
      {u"13:30", u"od %CAS% hodin", u"od 13:30 hodin"},         // other words stay
      {u"13:30", u"nov %CAS%", u"nov 13:30"},                   // "v" ending a word
      {u"13:30", u"5v %CAS%", u"5v 13:30"},                     // or a number
      {u"13:30", u"v %cas% a v %Cas%", u"ve 13:30 a ve 13:30"}, // any case, each place
      {u"kapli", u"v %CAS%", u"v kapli"},                       // no number: as written
  };
  for (const auto& c : cases)
    EXPECT_EQ(EqualizeTextValue({u"CAS="_qs + QString::fromUtf16(c.time)}, c.text),
              QStringView(c.expected))
        << QString::fromUtf16(c.text).toStdString() << " / "
        << QString::fromUtf16(c.time).toStdString();
}

// A line of the dates prints nothing of a date that is missing: its sign
// goes with it, never a lone "†" or "*  †".
TEST(TextValues, SignsOfMissingDatesGoWithThem) {
  const QString line = u"* %NAR%     \u2020 %UMR%"_qs;
  struct {
    const char16_t* birth;
    const char16_t* death;
    const char16_t* text;
    const char16_t* expected;
  } cases[] = {
      {u"1. ledna 1940", u"2. února 2026", nullptr, u"* 1. ledna 1940     \u2020 2. února 2026"},
      {u"<nic>", u"2. února 2026", nullptr, u"\u2020 2. února 2026"},
      {u"1. ledna 1940", u"<nic>", nullptr, u"* 1. ledna 1940"},
      {u"<nic>", u"<nic>", nullptr, u""},
      {u"\\e", u"", nullptr, u""},
      {u"<nic>", u"<nic>", u"Jan Novák\r\n*%NAR% \u271D %UMR%\r\nRIP", u"Jan Novák\r\n\r\nRIP"},
      {u"<nic>", u"2. února", u"(narozen * %NAR%, zemřel \u2020 %UMR%)",
       u"(narozen, zemřel \u2020 2. února)"},
      // other stars and signs before a value stay
      {u"5", u"", u"** %NAR% * hvězda", u"** 5 * hvězda"},
  };
  for (const auto& c : cases) {
    const QString text = c.text ? QString::fromUtf16(c.text) : line;
    const QStringList vars{u"NAR="_qs + QString::fromUtf16(c.birth),
                           u"UMR="_qs + QString::fromUtf16(c.death)};
    EXPECT_EQ(EqualizeTextValue(vars, text), QString::fromUtf16(c.expected)) << text.toStdString();
  }
}

TEST(TextValues, RecursionIsBounded) {
  // A value that keeps its own placeholder grows by one "x" per round.
  const QString grown = EqualizeTextValue({u"A=x%A%"_qs}, u"x%A%");
  EXPECT_EQ(grown, QString(kMaxEqualizeRounds + 1, u'x') + u"%A%"_qs);

  // Two values that refer to each other stop as well.
  const QString mutual = EqualizeTextValue({u"B=y%A%"_qs, u"A=x%B%"_qs}, u"z%A%");
  EXPECT_LE(mutual.size(), 3 * kMaxEqualizeRounds + 8);

  // Growth past the size limit stops early and keeps the last result.
  const QString big(100000, u'w');
  const QString doubled = EqualizeTextValue({u"A="_qs + big + u"x%A%x%A%"_qs}, u"x%A%");
  EXPECT_LE(doubled.size(), 2 * kMaxEqualizeLength + big.size());
  EXPECT_GT(doubled.size(), kMaxEqualizeLength / 4);
}

TEST(TextValues, CzechDates) {
  const double apr11 = DateToDayNumber(QDate(2023, 4, 11)) + 0.75;
  EXPECT_EQ(DateInWords(apr11), u"11. dubna 2023");
  EXPECT_EQ(WeekdayWithPreposition(apr11), u"v úterý");
  const char16_t* months[] = {u"ledna",  u"února",  u"března",    u"dubna",
                              u"května", u"června", u"července",  u"srpna",
                              u"září",   u"října",  u"listopadu", u"prosince"};
  for (int m = 1; m <= 12; ++m)
    EXPECT_EQ(MonthNameGenitive(DateToDayNumber(QDate(2024, m, 1))), QStringView(months[m - 1]));
  const char16_t* days[] = {u"v pondělí", u"v úterý",  u"ve středu", u"ve čtvrtek",
                            u"v pátek",   u"v sobotu", u"v neděli"};
  for (int d = 0; d < 7; ++d) // 1 January 2024 was a Monday
    EXPECT_EQ(WeekdayWithPreposition(DateToDayNumber(QDate(2024, 1, 1 + d))), QStringView(days[d]));
  EXPECT_EQ(DateInWords(std::nan("")), u"");
}

} // namespace
