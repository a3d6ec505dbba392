// The address list: typed and pasted text, CSV in both encodings, broken files
// refused with a Czech message, and the file kept beside the notice.
#include "notice/address_list.h"

#include "base/code_page.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Extra and Country default to empty. The argument order (name, street, code, town, extra,
// country) differs from the order of the fields.
TPostalAddress Address(const char* aName, const char* aStreet, const char* aCode, const char* aTown,
                       const char* aExtra = "", const char* aCountry = "") {
  TPostalAddress a;
  a.Name = QString::fromUtf8(aName);
  a.Extra = QString::fromUtf8(aExtra);
  a.Street = QString::fromUtf8(aStreet);
  a.PostCode = QString::fromUtf8(aCode);
  a.Town = QString::fromUtf8(aTown);
  a.Country = QString::fromUtf8(aCountry);
  return a;
}

// All six fields are joined with '|' so a failure shows which part differs. Empty parts appear as
// adjacent bars.
std::string Describe(const TPostalAddress& a) {
  return (QStringList{a.Name, a.Extra, a.Street, a.PostCode, a.Town, a.Country}.join(u'|'))
      .toStdString();
}

struct TTextCase {
  const char* Text;
  std::vector<TPostalAddress> Want;
};

TEST(AddressText, BlocksLinesAndCommasGiveTheParts) {
  // Blank lines separate blocks, and repeated blank lines or CRLF endings add nothing. "602 00" is
  // stored as "60200", without the space.
  const TTextCase cases[] = {
      {"Jan Novák\nLipová 1234/12\n602 00 Brno\n\n\nMarie Šťastná\r\nNa Výsluní 5\r\n39501 Pacov",
       {Address("Jan Novák", "Lipová 1234/12", "60200", "Brno"),
        Address("Marie Šťastná", "Na Výsluní 5", "39501", "Pacov")}},
      // One address per line, parts parted by commas; the town may follow the code's part.
      {"Jan Novák, Lipová 12, 602 00 Brno\nIng. Petr Dvořák, Pod Lesem 3, 251 01, Říčany",
       {Address("Jan Novák", "Lipová 12", "60200", "Brno"),
        Address("Ing. Petr Dvořák", "Pod Lesem 3", "25101", "Říčany")}},
      // An extra line, a village without streets, a foreign address with its country.
      {"Pohřební služba Klid\nk rukám p. Veselé\nHlavní 8\n110 00 Praha 1\n\n"
       "Josef Čermák\nLhota 17\n543 71 Hostinné\n\n"
       "Zuzana Horváthová\nDlhá 4\n811 01 Bratislava\nSlovensko",
       {Address("Pohřební služba Klid", "Hlavní 8", "11000", "Praha 1", "k rukám p. Veselé"),
        Address("Josef Čermák", "Lhota 17", "54371", "Hostinné"),
        Address("Zuzana Horváthová", "Dlhá 4", "81101", "Bratislava", "", "Slovensko")}},
      {"  \n\n ", {}},
  };
  for (const TTextCase& c : cases) {
    const TAddressList list = ParseAddressText(QString::fromUtf8(c.Text));
    ASSERT_EQ(list.Addresses.size(), c.Want.size()) << c.Text;
    for (size_t i = 0; i < c.Want.size(); ++i)
      EXPECT_EQ(list.Addresses[i], c.Want[i])
          << c.Text << "\n got: " << Describe(list.Addresses[i]);
    // Every case here must parse with no problems reported. That includes the whitespace-only
    // text, which gives no addresses at all.
    EXPECT_TRUE(list.Problems.isEmpty()) << list.Problems.join(u'\n').toStdString();
  }
}

TEST(AddressText, IncompleteAddressesAreKeptAndNamed) {
  const TAddressList list = ParseAddressText(
      QStringLiteral("Jan Novák\nLipová 12\nBrno\n\nEva Malá\nKrátká 1\n6020 Brno"));
  ASSERT_EQ(list.Addresses.size(), 2u);
  EXPECT_EQ(list.Addresses[0].Town, u"Brno");
  ASSERT_EQ(list.Problems.size(), 2);
  // Problems are numbered from 1 and carry the name from the address's first line.
  EXPECT_EQ(list.Problems[0], u"1. adresa (Jan Novák): chybí PSČ");
  EXPECT_TRUE(list.Problems[1].startsWith(u"2. adresa (Eva Malá):"))
      << list.Problems[1].toStdString();
}

TEST(AddressText, PrintedLinesSpaceThePostCodeAndRoundTrip) {
  const TPostalAddress a =
      Address("Zuzana Horváthová", "Dlhá 4", "81101", "Bratislava", "", "Slovensko");
  // Lines prints the post code as three digits, a space and two digits before the town,
  // upper-cases the country and omits an empty Extra.
  EXPECT_EQ(a.Lines(),
            (QStringList{"Zuzana Horváthová", "Dlhá 4", "811 01 Bratislava", "SLOVENSKO"}));
  const std::vector<TPostalAddress> all{
      Address("Jan Novák", "Lipová 12", "60200", "Brno", "rodina"), a};
  // Text and CSV output must both parse back to the same addresses, Extra and Country included.
  EXPECT_EQ(ParseAddressText(AddressListText(all)).Addresses, all);
  EXPECT_EQ(ParseAddressCsv(AddressCsv(all)).Addresses, all);
}

TEST(AddressCsv, Utf8AndWindows1250WithCzechHeaders) {
  // The named headers are separated by semicolons. A quoted field containing a semicolon stays one
  // name.
  const QString named =
      QStringLiteral("Jméno;Ulice;PSČ;Obec\r\n"
                     "Jiří Kočí;Třída Svobody 12;779 00;Olomouc\r\n"
                     "\"Růžena Dvořáková; rozená Malá\";Nádražní 1;37001;České Budějovice\r\n");
  // Split name columns, the house number apart, "Město", a comma-separated file.
  const QString split = QStringLiteral("Titul,Příjmení,Jméno,Ulice,Č.p.,PSČ,Město\n"
                                       "Ing.,Šťastný,Ludvík,Žižkova,1432/8,58601,Jihlava\n");
  const struct {
    QByteArray Bytes;
    bool Windows1250;
    std::vector<TPostalAddress> Want;
  } cases[] = {
      {QByteArray("\xEF\xBB\xBF") + named.toUtf8(),
       false,
       {Address("Jiří Kočí", "Třída Svobody 12", "77900", "Olomouc"),
        Address("Růžena Dvořáková; rozená Malá", "Nádražní 1", "37001", "České Budějovice")}},
      {StringToAnsi(named),
       true,
       {Address("Jiří Kočí", "Třída Svobody 12", "77900", "Olomouc"),
        Address("Růžena Dvořáková; rozená Malá", "Nádražní 1", "37001", "České Budějovice")}},
      {StringToAnsi(split),
       true,
       {Address("Ing. Ludvík Šťastný", "Žižkova 1432/8", "58601", "Jihlava")}},
      // No header the program knows: columns by position, the first row an address too.
      {StringToAnsi(QStringLiteral("Jan Novák;Lipová 12;602 00;Brno\n"
                                   "Eva Malá;Krátká 1;120 00;Praha 2\n")),
       true,
       {Address("Jan Novák", "Lipová 12", "60200", "Brno"),
        Address("Eva Malá", "Krátká 1", "12000", "Praha 2")}},
      {QStringLiteral("Pavel Říha;Dlouhá 3;530 02 Pardubice\n").toUtf8(),
       false,
       {Address("Pavel Říha", "Dlouhá 3", "53002", "Pardubice")}},
  };
  for (const auto& c : cases) {
    const TAddressList list = ParseAddressCsv(c.Bytes);
    // The raw bytes are printed on failure, so a wrong encoding guess shows in the output.
    ASSERT_EQ(list.Addresses.size(), c.Want.size()) << c.Bytes.toStdString();
    for (size_t i = 0; i < c.Want.size(); ++i)
      EXPECT_EQ(list.Addresses[i], c.Want[i]) << "got: " << Describe(list.Addresses[i]);
    EXPECT_TRUE(list.Problems.isEmpty()) << list.Problems.join(u'\n').toStdString();
  }
}

TEST(AddressCsv, BrokenFilesAreRefusedInCzech) {
  const struct {
    QByteArray Bytes;
    const char* MessagePart;
  } cases[] = {
      {"Jméno;Ulice;PSČ;Obec\n\"Jan Novák;Lipová 12;60200;Brno\n", "řádku 2 nejsou uzavřeny"},
      {QByteArray("PK\x03\x04\x00\x00binary", 12), "není seznam adres"},
      {"Jméno;Ulice;PSČ;Obec\n", "žádnou adresu"},
      {"a;b\nc;d\n", "nemá sloupce adresy"},
      {QByteArray("Jméno;Ulice;PSČ;Obec\n") + QByteArray(kMaxAddressLineLength + 1, 'x') +
           ";Lipová;60200;Brno\n",
       "delší než"},
      {QByteArray(kMaxAddressFileBytes + 1, 'a'), "příliš velký"},
  };
  for (const auto& c : cases) {
    try {
      ParseAddressCsv(c.Bytes);
      // Returning normally counts as a failure. Each broken input must throw TAddressListError
      // with the given fragment in its message.
      ADD_FAILURE() << "accepted: " << c.Bytes.left(60).toStdString();
    } catch (const TAddressListError& e) {
      EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.MessagePart)))
          << e.Message().toStdString();
    }
  }
}

TEST(AddressFile, KeptBesideTheNoticeForItsOwnerOnlyAndDeleted) {
  QTemporaryDir dir;
  const QString notice = dir.filePath(QStringLiteral("Jan Novák.kaleno"));
  // The address file sits beside the notice. Its name is the notice's base name followed by
  // ".adresy.csv". An empty notice path gives an empty name.
  const QString file = AddressFileOf(notice);
  EXPECT_EQ(file, dir.filePath(QStringLiteral("Jan Novák.adresy.csv")));
  EXPECT_TRUE(AddressFileOf(QString()).isEmpty());

  const std::vector<TPostalAddress> list{Address("Eva Malá", "Krátká 1", "12000", "Praha 2")};
  ASSERT_TRUE(SaveAddressFile(file, list));
  // Owner read and write only. Qt also reports the ReadUser and WriteUser bits because the test
  // user owns the file.
  EXPECT_EQ(QFileInfo(file).permissions(),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
  EXPECT_EQ(ReadAddressFile(file).Addresses, list);

  // A broken file read over it changes nothing of what is kept.
  EXPECT_THROW(ParseAddressCsv("\"open"), TAddressListError);
  EXPECT_EQ(ReadAddressFile(file).Addresses, list);

  EXPECT_TRUE(DeleteAddressFile(file));
  EXPECT_FALSE(QFileInfo::exists(file));
  // Deleting a file that is already gone still returns true.
  EXPECT_TRUE(DeleteAddressFile(file));
  // Reading a missing address file throws instead of returning an empty list.
  EXPECT_THROW(ReadAddressFile(file), TAddressListError);
  // Saving and deleting leave no other file, such as a temporary copy, in the folder.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

} // namespace
