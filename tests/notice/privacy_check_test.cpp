// The privacy check: each kind found in the texts a notice really carries,
// the look-alikes (dates, times, PSČ alone, prices, ages, districts) left
// alone, and a removal that leaves a tidy text and changes the notice.
#include "notice/privacy_check.h"

#include "document/kaleno_drawer.h"
#include "document/text_object.h"
#include "notice/notice_privacy.h"
#include "notice/notice_values.h"

#include <gtest/gtest.h>

namespace {

struct TCase {
  const char* Text;
  std::vector<std::pair<TPrivacyKind, const char*>> Found;
};

using K = TPrivacyKind;

TEST(PrivacyCheck, FindsEachKindAndLeavesLookAlikes) {
  const TCase cases[] = {
      // e-mail
      {"Kondolence na jana.novakova@seznam.cz, děkujeme.", {{K::Email, "jana.novakova@seznam.cz"}}},
      // phones: groups, together, with the country prefix, with hyphens
      {"tel. 603 123 456", {{K::Phone, "603 123 456"}}},
      {"Volejte 603123456.", {{K::Phone, "603123456"}}},
      {"+420 777 888 999 nebo 00420 222 333 444",
       {{K::Phone, "+420 777 888 999"}, {K::Phone, "00420 222 333 444"}}},
      {"mobil 731-456-789", {{K::Phone, "731-456-789"}}},
      // birth numbers: with and without the slash, the pre-1954 form, a woman's month
      {"r. č. 780523/1234", {{K::BirthNumber, "780523/1234"}}},
      {"RČ 7805231234", {}}, // ten digits whose remainder by 11 does not check
      {"RČ 7805231236", {{K::BirthNumber, "7805231236"}}},
      {"nar. 385612/123", {{K::BirthNumber, "385612/123"}}},
      {"r.č. 556105/0010", {{K::BirthNumber, "556105/0010"}}},
      // home addresses
      {"naposledy bytem Květná 12, Brno", {{K::HomeAddress, "Květná 12"}}},
      {"Na Příkopě 1234/5", {{K::HomeAddress, "Na Příkopě 1234/5"}}},
      {"Bezručova 15, 602 00 Brno", {{K::HomeAddress, "Bezručova 15, 602 00"}}},
      {"Horní Lhota č. p. 45", {{K::HomeAddress, "Horní Lhota č. p. 45"}}},
      {"nám. Míru 5", {{K::HomeAddress, "nám. Míru 5"}}},
      // the ceremony's hall named before the address in its sentence: no home ...
      {"Rozloučení ve 14:00 hodin v obřadní síni krematoria, Zašovská 785a, Valašské Meziříčí.",
       {}},
      {"Mše svatá v kostele sv. Jakuba, Jakubské nám. 2, 602 00 Brno", {}},
      // ... but a hall in an earlier sentence does not cover a home
      {"Rozloučení v krematoriu. Naposledy bytem Květná 12, Brno", {{K::HomeAddress, "Květná 12"}}},
      // look-alikes: dates, times, PSČ alone, prices, ages, a town's district, years
      {"zemřel 12.03.2026 ve věku 85 let", {}},
      {"Rozloučení se koná v pátek 20. 3. 2026 ve 14:00 hodin v obřadní síni.", {}},
      {"602 00 Brno", {}},
      {"Praha 6", {}},
      {"Cena 123 456 789 Kč, záloha 250 000,-", {}},
      {"Dne 1. 1. 1936 – 2. 2. 2026", {}},
      {"číslo 123456789012", {}},
      {"Josef Novák 1936 – 2026", {}},
  };
  for (const TCase& c : cases) {
    const QString text = QString::fromUtf8(c.Text);
    const auto found = FindPrivacyIssues(text);
    std::vector<std::pair<TPrivacyKind, QString>> got, want;
    for (const auto& f : found) got.emplace_back(f.Kind, f.Match);
    for (const auto& [kind, match] : c.Found) want.emplace_back(kind, QString::fromUtf8(match));
    EXPECT_EQ(got, want) << c.Text;
  }
}

TEST(PrivacyCheck, AnAddressFieldNeedsNoOtherMark) {
  EXPECT_TRUE(FindPrivacyIssues(QStringLiteral("Květná 12")).empty());
  const auto found = FindPrivacyIssues(QStringLiteral("Květná 12"), true);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].Kind, TPrivacyKind::HomeAddress);
}

TEST(PrivacyCheck, RemovalLeavesATidyText) {
  const struct {
    const char* Text;
    const char* Left;
  } cases[] = {
      {"Kontakt: tel. 603 123 456, e-mail: jana@example.cz", ""},
      {"naposledy bytem Květná 12, Brno", "naposledy bytem, Brno"},
      {"Jan Novák\r\nr. č. 780523/1234\r\nBrno", "Jan Novák\r\n\r\nBrno"},
  };
  for (const auto& c : cases) {
    QString text = QString::fromUtf8(c.Text);
    for (auto f = FindPrivacyIssues(text); !f.empty(); f = FindPrivacyIssues(text))
      text = RemoveFinding(text, f.front());
    EXPECT_EQ(text, QString::fromUtf8(c.Left)) << c.Text;
  }
}

TEST(PrivacyCheck, NoticeNamesTheFieldAndTheCeremonyTimeAndRemovesFromIt) {
  TKalenoDrawer drawer;
  TNoticeValues values;
  values.SetPainter(&drawer);
  auto* name = drawer.Add<TTextObject>();
  name->PrimaryCaption = QStringLiteral("%UDAJE.JMENO%\r\n%UDAJE.DODATEK%");
  auto* footer = drawer.Add<TTextObject>();
  footer->Name = QStringLiteral("pata");
  footer->PrimaryCaption = QStringLiteral("Pohřební služba Klid, tel. 545 111 222");
  values.SetText(*values.FindEditByCode(u"UDAJE.JMENO"), QStringLiteral("Jan Novák"),
                 TTextSource::User);
  values.SetText(*values.FindEditorByCode(u"UDAJE.DODATEK"),
                 QStringLiteral("naposledy bytem Květná 12, Brno"), TTextSource::User);
  // Not shown by this design: not reported.
  values.SetText(*values.FindEditByCode(u"OBJ.RODCIS"), QStringLiteral("780523/1234"),
                 TTextSource::User);

  auto found = CheckNoticePrivacy(values, drawer);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].Kind, TPrivacyKind::HomeAddress);
  EXPECT_EQ(found[0].Caption, QStringLiteral("Dodatek textem"));
  EXPECT_EQ(found[1].Kind, TPrivacyKind::Phone);
  EXPECT_EQ(found[1].Caption, QStringLiteral("Text na parte „pata“"));

  // With the ceremony time on the notice the address is the stronger finding.
  auto* farewell = drawer.Add<TTextObject>();
  farewell->PrimaryCaption = QStringLiteral("%POHREB.CAS%");
  values.SetText(*values.FindEditByCode(u"POHREB.CAS"), QStringLiteral("14:00"), TTextSource::User);
  found = CheckNoticePrivacy(values, drawer);
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found[0].Kind, TPrivacyKind::AddressWithCeremonyTime);

  EXPECT_EQ(RemovePrivacyFinding(values, drawer, found[0]), 1);
  EXPECT_EQ(values.FindEditorByCode(u"UDAJE.DODATEK")->Text,
            QStringLiteral("naposledy bytem, Brno"));
  EXPECT_EQ(RemovePrivacyFinding(values, drawer, found[1]), 1);
  EXPECT_EQ(footer->PrimaryCaption, QStringLiteral("Pohřební služba Klid"));
  EXPECT_TRUE(CheckNoticePrivacy(values, drawer).empty());
}

TEST(PrivacyCheck, TheCeremonysPlaceIsNoHome) {
  TKalenoDrawer drawer;
  TNoticeValues values;
  values.SetPainter(&drawer);
  auto* farewell = drawer.Add<TTextObject>();
  farewell->PrimaryCaption =
      QStringLiteral("Rozloučení se koná ve 14:00 hodin, Zašovská 785a, Valašské Meziříčí.\r\n"
                     "%UDAJE.DODATEK%");
  // The place as typed, not shown by itself on this design.
  values.SetText(*values.FindEditorByCode(u"POHREB.MISTO"),
                 QStringLiteral("Zašovská 785a, Valašské Meziříčí"), TTextSource::User);
  values.SetText(*values.FindEditorByCode(u"UDAJE.DODATEK"),
                 QStringLiteral("naposledy bytem Květná 12, Brno"), TTextSource::User);
  const auto found = CheckNoticePrivacy(values, drawer);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].Kind, TPrivacyKind::AddressWithCeremonyTime);
  EXPECT_EQ(found[0].Match, QStringLiteral("Květná 12"));
}

} // namespace
