#include "notice/address_list.h"

#include "base/csv_table.h"
#include "base/text_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <sys/stat.h>

#include <algorithm>

namespace {

[[noreturn]] void Fail(const QString& aMessage) {
  throw TAddressListError(aMessage);
}

// "602 00 Brno", "60200 Brno", "602 00" (the town may follow in the next part).
const QRegularExpression& PostCodeStart() {
  static const QRegularExpression re(QStringLiteral("^(\\d{3}) ?(\\d{2})(?:\\s+(.*))?$"));
  return re;
}

QString Simplified(const QString& aText) {
  return aText.simplified();
}

void CheckLength(const QString& aText) {
  if (aText.size() > kMaxAddressLineLength)
    Fail(QStringLiteral("Řádek adresy je delší než %1 znaků: „%2…“.")
             .arg(kMaxAddressLineLength)
             .arg(aText.left(40)));
}

void CheckCount(size_t aCount) {
  if (aCount > size_t(kMaxAddresses))
    Fail(QStringLiteral("Seznam má více než %1 adres.").arg(kMaxAddresses));
}

// The address made of its parts in their usual order: the name first, the
// part that starts with a postal code is "PSČ obec" (the town may be the next
// part), a part after it is the country; parts between the name and the
// postal code are the extra line and the street.
TPostalAddress FromParts(QStringList aParts) {
  TPostalAddress a;
  if (aParts.isEmpty()) return a;
  a.Name = aParts.takeFirst();
  qsizetype code = -1;
  for (qsizetype i = aParts.size() - 1; i >= 0; --i)
    if (PostCodeStart().match(aParts[i]).hasMatch()) {
      code = i;
      break;
    }
  QStringList middle;
  if (code >= 0) {
    const QRegularExpressionMatch m = PostCodeStart().match(aParts[code]);
    a.PostCode = m.captured(1) + m.captured(2);
    a.Town = m.captured(3).trimmed();
    qsizetype next = code + 1;
    if (a.Town.isEmpty() && next < aParts.size()) a.Town = aParts[next++];
    if (next < aParts.size()) a.Country = aParts.mid(next).join(QStringLiteral(", "));
    middle = aParts.mid(0, code);
  } else if (!aParts.isEmpty()) {
    // Without a postal code the last part is the town unless it holds a house number.
    static const QRegularExpression digit(QStringLiteral("\\d"));
    if (!aParts.last().contains(digit) || aParts.size() > 1) a.Town = aParts.takeLast();
    middle = aParts;
  }
  if (!middle.isEmpty()) a.Street = middle.takeLast();
  a.Extra = middle.join(QStringLiteral(", "));
  return a;
}

bool IsOneLineAddress(const QString& aLine) {
  const QStringList parts = aLine.split(u',', Qt::SkipEmptyParts);
  if (parts.size() < 2) return false;
  for (const QString& p : parts)
    if (PostCodeStart().match(p.trimmed()).hasMatch()) return true;
  return false;
}

QStringList SplitParts(const QString& aLine) {
  QStringList parts;
  for (const QString& p : aLine.split(u',', Qt::SkipEmptyParts))
    if (const QString t = Simplified(p); !t.isEmpty()) parts << t;
  return parts;
}

void AddProblem(TAddressList& aList, const QString& aWhere) {
  const TPostalAddress& a = aList.Addresses.back();
  const QString problem = a.Problem();
  if (problem.isEmpty()) return;
  const QString name = a.Name.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(a.Name);
  aList.Problems << QStringLiteral("%1%2: %3").arg(aWhere, name, problem);
}

// Column roles of a CSV header.
enum class TRole {
  None,
  Name,
  Title,
  FirstName,
  Surname,
  Extra,
  Street,
  Number,
  PostCode,
  Town,
  PostCodeTown,
  Country
};

TRole RoleOfHeader(const QString& aHeader) {
  QString key;
  for (QChar c : SearchForm(aHeader.trimmed()))
    if (c.isLetterOrNumber()) key += c;
  static const struct {
    TRole Role;
    std::vector<const char*> Keys;
  } kRoles[] = {
      {TRole::Name,
       {"jmenoaprijmeni", "prijmeniajmeno", "jmenoprijmeni", "celejmeno", "adresat", "nazev",
        "name", "prijemce"}},
      {TRole::Title, {"titul", "titulpred"}},
      {TRole::FirstName, {"jmeno", "krestnijmeno"}},
      {TRole::Surname, {"prijmeni"}},
      {TRole::Extra, {"firma", "organizace", "doplnek", "doplnekadresy", "krukam", "adresa2"}},
      {TRole::Street,
       {"ulice", "adresa", "ulicecislo", "uliceacislo", "ulicecp", "adresa1", "ulicecislodomu"}},
      {TRole::Number,
       {"cislo", "cp", "cpco", "co", "cislopopisne", "cislodomu", "cisloorientacni",
        "cislopopisneorientacni"}},
      {TRole::PostCode, {"psc", "postovnismerovacicislo", "smerovacicislo"}},
      {TRole::Town, {"obec", "mesto", "misto", "posta", "obecmesto", "mestoobec", "dodaciposta"}},
      {TRole::PostCodeTown, {"pscobec", "pscaobec", "pscmesto", "pscamesto", "pscaposta"}},
      {TRole::Country, {"stat", "zeme"}},
  };
  for (const auto& r : kRoles)
    for (const char* k : r.Keys)
      if (key == QLatin1String(k)) return r.Role;
  return TRole::None;
}

// The address of one CSV row by the roles of its columns.
TPostalAddress FromRow(const QStringList& aFields, const std::vector<TRole>& aRoles) {
  TPostalAddress a;
  QString title, first, surname, number;
  for (size_t i = 0; i < aRoles.size() && qsizetype(i) < aFields.size(); ++i) {
    const QString v = Simplified(aFields[qsizetype(i)]);
    CheckLength(v);
    if (v.isEmpty()) continue;
    auto append = [&v](QString& aTo) { aTo = aTo.isEmpty() ? v : aTo + u' ' + v; };
    switch (aRoles[i]) {
    case TRole::Name:
      append(a.Name);
      break;
    case TRole::Title:
      append(title);
      break;
    case TRole::FirstName:
      append(first);
      break;
    case TRole::Surname:
      append(surname);
      break;
    case TRole::Extra:
      a.Extra = a.Extra.isEmpty() ? v : a.Extra + QStringLiteral(", ") + v;
      break;
    case TRole::Street:
      append(a.Street);
      break;
    case TRole::Number:
      append(number);
      break;
    case TRole::PostCode: {
      // "602 00" and "60200" are one code; it is kept as its digits.
      const QRegularExpressionMatch m = PostCodeStart().match(v);
      a.PostCode = m.hasMatch() && m.captured(3).isEmpty() ? m.captured(1) + m.captured(2) : v;
      break;
    }
    case TRole::Town:
      append(a.Town);
      break;
    case TRole::PostCodeTown: {
      const QRegularExpressionMatch m = PostCodeStart().match(v);
      if (m.hasMatch()) {
        a.PostCode = m.captured(1) + m.captured(2);
        a.Town = m.captured(3).trimmed();
      } else {
        a.Town = v;
      }
      break;
    }
    case TRole::Country:
      a.Country = v;
      break;
    case TRole::None:
      break;
    }
  }
  if (a.Name.isEmpty()) a.Name = QStringList{title, first, surname}.join(u' ').simplified();
  if (!number.isEmpty()) a.Street = (a.Street + u' ' + number).trimmed();
  // "602 00 Brno" in the town column, or a postal code written with its town.
  if (a.PostCode.isEmpty()) {
    const QRegularExpressionMatch m = PostCodeStart().match(a.Town);
    if (m.hasMatch() && !m.captured(3).trimmed().isEmpty()) {
      a.PostCode = m.captured(1) + m.captured(2);
      a.Town = m.captured(3).trimmed();
    }
  }
  return a;
}

// Columns by position: name, street, PSČ, town, country; with three columns
// the third is "PSČ obec".
std::vector<TRole> PositionalRoles(qsizetype aColumns) {
  if (aColumns < 3)
    Fail(QStringLiteral("Soubor nemá sloupce adresy. Pojmenujte je v prvním řádku "
                        "(Jméno, Ulice, PSČ, Obec), nebo je seřaďte v tomto pořadí."));
  if (aColumns == 3) return {TRole::Name, TRole::Street, TRole::PostCodeTown};
  return {TRole::Name, TRole::Street, TRole::PostCode, TRole::Town, TRole::Country};
}

QString CsvField(const QString& aText) {
  if (!aText.contains(u';') && !aText.contains(u'"') && !aText.contains(u'\n') &&
      !aText.contains(u'\r'))
    return aText;
  QString quoted = aText;
  quoted.replace(u'"', QStringLiteral("\"\""));
  return u'"' + quoted + u'"';
}

} // namespace

QString PrintedPostCode(const QString& aPostCode) {
  const QString t = aPostCode.trimmed();
  static const QRegularExpression five(QStringLiteral("^(\\d{3}) ?(\\d{2})$"));
  const QRegularExpressionMatch m = five.match(t);
  return m.hasMatch() ? m.captured(1) + u' ' + m.captured(2) : t;
}

QStringList TPostalAddress::Lines() const {
  QStringList lines;
  for (const QString& part : {Name, Extra, Street})
    if (!part.trimmed().isEmpty()) lines << part.trimmed();
  const QString town = (PrintedPostCode(PostCode) + u' ' + Town.trimmed()).trimmed();
  if (!town.isEmpty()) lines << town;
  if (!Country.trimmed().isEmpty()) lines << Country.trimmed().toUpper();
  return lines;
}

QString TPostalAddress::Problem() const {
  QStringList missing;
  if (Name.trimmed().isEmpty()) missing << QStringLiteral("chybí jméno");
  if (Town.trimmed().isEmpty()) missing << QStringLiteral("chybí obec");
  static const QRegularExpression five(QStringLiteral("^\\d{3} ?\\d{2}$"));
  if (PostCode.trimmed().isEmpty()) {
    if (Country.trimmed().isEmpty()) missing << QStringLiteral("chybí PSČ");
  } else if (Country.trimmed().isEmpty() && !five.match(PostCode.trimmed()).hasMatch()) {
    missing << QStringLiteral("PSČ „%1“ nemá pět číslic").arg(PostCode.trimmed());
  }
  return missing.join(QStringLiteral(", "));
}

TAddressList ParseAddressText(const QString& aText) {
  if (aText.size() > kMaxAddressFileBytes)
    Fail(QStringLiteral("Text je příliš dlouhý na seznam adres."));
  QString text = aText;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  std::vector<QStringList> blocks(1);
  for (const QString& raw : text.split(u'\n')) {
    const QString line = Simplified(raw);
    CheckLength(line);
    if (line.isEmpty()) {
      if (!blocks.back().isEmpty()) blocks.emplace_back();
    } else {
      blocks.back() << line;
    }
  }
  TAddressList list;
  for (const QStringList& block : blocks) {
    if (block.isEmpty()) continue;
    // A block whose every line is a whole address ("Jan Novák, Lipová 12, 602 00 Brno")
    // holds one address per line; any other block is one address.
    QList<QStringList> addresses;
    if (std::all_of(block.begin(), block.end(), IsOneLineAddress))
      for (const QString& l : block) addresses << SplitParts(l);
    else
      addresses << (block.size() == 1 ? SplitParts(block.front()) : block);
    for (const QStringList& parts : addresses) {
      list.Addresses.push_back(FromParts(parts));
      CheckCount(list.Addresses.size());
      AddProblem(list, QStringLiteral("%1. adresa").arg(list.Addresses.size()));
    }
  }
  return list;
}

QString AddressListText(const std::vector<TPostalAddress>& aAddresses) {
  QStringList blocks;
  for (const TPostalAddress& a : aAddresses) {
    // The country is kept as typed: Lines() prints it in capitals.
    QStringList lines = a.Lines();
    if (!a.Country.trimmed().isEmpty()) lines.last() = a.Country.trimmed();
    blocks << lines.join(u'\n');
  }
  return blocks.join(QStringLiteral("\n\n"));
}

TAddressList ParseAddressCsv(const QByteArray& aBytes) {
  if (aBytes.size() > kMaxAddressFileBytes)
    Fail(QStringLiteral("Soubor je příliš velký na seznam adres (nejvýše %1 MB).")
             .arg(kMaxAddressFileBytes / (1024 * 1024)));
  if (aBytes.contains('\0'))
    Fail(QStringLiteral("Soubor není seznam adres v textovém formátu CSV."));
  TCsvTable table;
  try {
    table = ReadCsvTable(aBytes);
  } catch (const std::exception& e) {
    static const QRegularExpression line(QStringLiteral("line (\\d+)"));
    const QRegularExpressionMatch m = line.match(QString::fromUtf8(e.what()));
    if (m.hasMatch())
      Fail(QStringLiteral("Soubor CSV je poškozený: uvozovky otevřené na řádku %1 nejsou "
                          "uzavřeny.")
               .arg(m.captured(1)));
    Fail(QStringLiteral("Soubor neobsahuje žádnou adresu."));
  }
  std::vector<TRole> roles;
  int named = 0;
  bool hasName = false;
  for (const QString& h : table.Header) {
    roles.push_back(RoleOfHeader(h));
    named += roles.back() != TRole::None;
    hasName = hasName || roles.back() == TRole::Name || roles.back() == TRole::FirstName ||
              roles.back() == TRole::Surname;
  }
  std::vector<TCsvRow> rows = std::move(table.Rows);
  if (named < 2 || !hasName) {
    // No header the program knows: the first row is an address too.
    roles = PositionalRoles(table.Header.size());
    rows.insert(rows.begin(), TCsvRow{1, table.Header});
  }
  TAddressList list;
  for (const TCsvRow& row : rows) {
    list.Addresses.push_back(FromRow(row.Fields, roles));
    CheckCount(list.Addresses.size());
    AddProblem(list, QStringLiteral("řádek %1").arg(row.Line));
  }
  if (list.Addresses.empty()) Fail(QStringLiteral("Soubor neobsahuje žádnou adresu."));
  return list;
}

TAddressList ReadAddressFile(const QString& aFileName) {
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly))
    Fail(QStringLiteral("Soubor %1 nelze otevřít.").arg(QDir::toNativeSeparators(aFileName)));
  if (file.size() > kMaxAddressFileBytes)
    Fail(QStringLiteral("Soubor je příliš velký na seznam adres (nejvýše %1 MB).")
             .arg(kMaxAddressFileBytes / (1024 * 1024)));
  const QByteArray bytes = file.read(kMaxAddressFileBytes + 1);
  if (file.error() != QFileDevice::NoError)
    Fail(QStringLiteral("Soubor %1 nelze přečíst.").arg(QDir::toNativeSeparators(aFileName)));
  return ParseAddressCsv(bytes);
}

QByteArray AddressCsv(const std::vector<TPostalAddress>& aAddresses) {
  QString text = QStringLiteral("Jméno;Doplněk;Ulice;PSČ;Obec;Stát\r\n");
  for (const TPostalAddress& a : aAddresses) {
    QStringList fields;
    for (const QString& f :
         {a.Name, a.Extra, a.Street, PrintedPostCode(a.PostCode), a.Town, a.Country})
      fields << CsvField(f);
    text += fields.join(u';') + QStringLiteral("\r\n");
  }
  return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QString AddressFileOf(const QString& aDocumentFile) {
  if (aDocumentFile.trimmed().isEmpty()) return {};
  const QFileInfo info(aDocumentFile);
  return info.dir().filePath(info.completeBaseName() + QStringLiteral(".adresy.csv"));
}

bool SaveAddressFile(const QString& aFileName, const std::vector<TPostalAddress>& aAddresses) {
  if (aFileName.isEmpty()) return false;
  if (aAddresses.empty()) return DeleteAddressFile(aFileName);
  QSaveFile file(aFileName);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // Owner only before a byte is written: the list names living people.
  if (::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0) {
    file.cancelWriting();
    return false;
  }
  const QByteArray bytes = AddressCsv(aAddresses);
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

bool DeleteAddressFile(const QString& aFileName) {
  if (aFileName.isEmpty() || !QFileInfo::exists(aFileName)) return true;
  return QFile::remove(aFileName);
}
