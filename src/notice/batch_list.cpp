/*
 * Turns a CSV or JSON list into batch rows ready for a run. ReadBatchList checks the file and
 * picks the form by its extension. ParseBatchList then reads the rows with FromCsv or FromJson,
 * which key values by upper-case code and mark structural faults. Next it checks that the naming
 * column exists, tests the values of each still-sound row against the notice's value fields, and
 * gives every row its own output name. A fault of the whole list throws through Fail; a fault of
 * one row only sets its Error.
 */
#include "notice/batch_list.h"

#include "base/csv_table.h"
#include "base/text_utils.h"
#include "notice/notice_values.h"
#include "notice/print_output.h"
#include "notice/value_fields.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTime>

#include <algorithm>
#include <stdexcept>

namespace {

// 64 MiB; ReadBatchList refuses larger files before reading them into memory.
constexpr qint64 kMaxListSize = 64 * 1024 * 1024;

[[noreturn]] void Fail(const QString& aMessage) {
  throw std::runtime_error(aMessage.toStdString());
}

const TValueFieldDef* FieldOfCode(const QString& aCode) {
  for (const TValueFieldDef& def : ValueFieldDefs())
    if (!def.Code.isEmpty() && def.Code.compare(aCode, Qt::CaseInsensitive) == 0) return &def;
  return nullptr;
}

bool IsTime(const QString& aText) {
  // Accepts "7:05", "7.05" and "705"; each format needs two minute digits.
  for (const QString& fmt : {QStringLiteral("H:mm"), QStringLiteral("H.mm"), QStringLiteral("Hmm")})
    if (QTime::fromString(aText, fmt).isValid()) return true;
  return false;
}

// Why a value does not fit its field; empty when it does.
QString ValueProblem(const QString& aCode, const QString& aText) {
  const QString text = aText.trimmed();
  const TValueFieldDef* def = FieldOfCode(aCode);
  // Values of unknown codes and blank values pass, so only fields of a known kind are checked.
  if (!def || text.isEmpty()) return {};
  switch (def->Kind) {
  case TValueKind::Date:
    if (ReadFieldDate(text) == 0) return QStringLiteral("%1 „%2“ není datum").arg(aCode, text);
    break;
  case TValueKind::Time:
    if (!IsTime(text)) return QStringLiteral("%1 „%2“ není čas").arg(aCode, text);
    break;
  case TValueKind::Digits:
    // The text is trimmed first, so " 82 " passes but "82 let" or "8 2" fails.
    for (QChar c : text)
      if (!c.isDigit()) return QStringLiteral("%1 „%2“ není číslo").arg(aCode, text);
    break;
  default:
    break;
  }
  return {};
}

void CheckValues(TBatchRow& aRow) {
  // Values is a QMap ordered by code, so only the first faulty value in code order is reported,
  // and the loop stops there.
  for (auto it = aRow.Values.cbegin(); it != aRow.Values.cend() && aRow.Error.isEmpty(); ++it)
    aRow.Error = ValueProblem(it.key(), it.value());
}

// A file name of a name: letters and digits without diacritics, each run of
// blanks and characters a file name cannot hold one "-", and quotes,
// apostrophes, brackets and other punctuation left out ("Jindřich „Jindra“
// Tupá" -> "Jindrich-Jindra-Tupa").
QString FileNameOfName(const QString& aName) {
  QString name;
  for (const QChar c : RemoveDiacritics(aName.trimmed())) {
    if (c.isLetterOrNumber() || c == u'.' || c == u'_')
      name += c;
    else if ((c.isSpace() || c == u'-' || QStringView(u"/\\:*?<>|").contains(c)) &&
             !name.isEmpty() && !name.endsWith(u'-'))
      name += u'-';
  }
  // "Jan Novák ml." must not end in a dot before the extension.
  while (name.endsWith(u'.') || name.endsWith(u'-')) name.chop(1);
  while (name.startsWith(u'.') || name.startsWith(u'-')) name.remove(0, 1);
  return name;
}

void NameOutputs(std::vector<TBatchRow>& aRows, const QString& aNameCode) {
  const QString code = aNameCode.isEmpty() ? QStringLiteral("UDAJE.JMENO") : aNameCode.toUpper();
  QSet<QString> taken; // compared without case: a file system may not tell them apart
  for (TBatchRow& row : aRows) {
    QString base = FileNameOfName(row.Values.value(code));
    if (base.isEmpty()) base = QStringLiteral("radek-%1").arg(row.Number);
    QString name = base;
    // Rows named "Novak", "novak" and "Novak" get "Novak", "novak-2" and "Novak-3"; a suffix that
    // is itself taken moves on to the next number. Rows with an Error are named too, for the
    // report.
    for (int n = 2; taken.contains(name.toLower()); ++n) name = base + u'-' + QString::number(n);
    taken.insert(name.toLower());
    row.OutputName = name;
  }
}

void NoteUnknownCodes(TBatchList& aList, const QStringList& aCodes) {
  for (const QString& code : aCodes)
    if (!FieldOfCode(code) && !aList.UnknownCodes.contains(code)) aList.UnknownCodes << code;
}

TBatchList FromCsv(const QByteArray& aBytes) {
  TCsvTable table;
  try {
    table = ReadCsvTable(aBytes);
  } catch (const std::runtime_error& e) {
    // The parser's own message is dropped; the user gets this fixed reason.
    Fail(QStringLiteral("seznam není čitelné CSV (uvozovky neuzavřené do konce souboru, nebo "
                        "chybí řádek záhlaví)"));
  }
  QStringList codes;
  for (const QString& h : table.Header) {
    const QString code = h.trimmed().toUpper();
    if (code.isEmpty()) Fail(QStringLiteral("záhlaví seznamu má sloupec bez názvu"));
    // Codes are compared after trimming and upper-casing, so " a" and "A" are the same column and
    // fail as a duplicate.
    if (codes.contains(code))
      Fail(QStringLiteral("záhlaví seznamu uvádí sloupec %1 dvakrát").arg(code));
    codes << code;
  }
  TBatchList list;
  NoteUnknownCodes(list, codes);
  int number = 0;
  for (const TCsvRow& csv : table.Rows) {
    TBatchRow row;
    row.Number = ++number;
    row.Line = csv.Line;
    // A row with fields missing or too many is not made, but keeps what it has,
    // so it is named by its name in the report.
    if (csv.Fields.size() != codes.size())
      row.Error = QStringLiteral("řádek má jiný počet polí (%1) než záhlaví (%2)")
                      .arg(csv.Fields.size())
                      .arg(codes.size());
    // With three header codes and a row of two fields, the first two codes get values and the row
    // carries the count Error.
    for (qsizetype i = 0; i < std::min(codes.size(), csv.Fields.size()); ++i)
      row.Values.insert(codes[i], csv.Fields[i]);
    list.Rows.push_back(std::move(row));
  }
  return list;
}

TBatchList FromJson(const QByteArray& aBytes) {
  QJsonParseError error;
  const QJsonDocument json = QJsonDocument::fromJson(aBytes, &error);
  if (error.error != QJsonParseError::NoError)
    Fail(QStringLiteral("seznam není platný JSON (chyba na %1. znaku)").arg(error.offset + 1));
  if (!json.isArray()) Fail(QStringLiteral("seznam v JSON musí být pole objektů"));
  TBatchList list;
  int number = 0;
  for (const QJsonValue& item : json.array()) {
    TBatchRow row;
    row.Number = ++number;
    if (!item.isObject()) {
      row.Error = QStringLiteral("záznam není objekt kódů a textů");
    } else {
      const QJsonObject object = item.toObject();
      // The first value that is not text, number or null ends the reading of the row with its
      // Error. A number becomes its text and null an empty text. Keys that differ only in case or
      // surrounding blanks become one code, and the later value replaces the earlier.
      for (auto it = object.begin(); it != object.end() && row.Error.isEmpty(); ++it) {
        const QString code = it.key().trimmed().toUpper();
        const QJsonValue value = it.value();
        if (value.isString())
          row.Values.insert(code, value.toString());
        else if (value.isDouble())
          row.Values.insert(code, value.toVariant().toString());
        else if (value.isNull())
          row.Values.insert(code, QString());
        else
          row.Error = QStringLiteral("hodnota %1 musí být text").arg(code);
      }
      // Codes are noted only for object records, including codes read before a failing value.
      NoteUnknownCodes(list, row.Values.keys());
    }
    list.Rows.push_back(std::move(row));
  }
  return list;
}

} // namespace

TBatchList ParseBatchList(const QByteArray& aBytes, bool aJson, const QString& aNameCode) {
  TBatchList list = aJson ? FromJson(aBytes) : FromCsv(aBytes);
  if (!aNameCode.isEmpty()) {
    bool found = false;
    for (const TBatchRow& row : list.Rows)
      found = found || row.Values.contains(aNameCode.toUpper());
    if (!found)
      Fail(QStringLiteral("seznam nemá sloupec %1, podle něhož se mají jmenovat soubory")
               .arg(aNameCode));
  }
  for (TBatchRow& row : list.Rows)
    if (row.Error.isEmpty()) CheckValues(row);
  NameOutputs(list.Rows, aNameCode);
  return list;
}

TBatchList ReadBatchList(const QString& aFileName, const QString& aNameCode) {
  QFile file(aFileName);
  const QFileInfo info(aFileName);
  if (!info.exists()) Fail(QStringLiteral("soubor neexistuje"));
  if (!info.isFile()) Fail(QStringLiteral("není to soubor, ale složka"));
  if (!file.open(QIODevice::ReadOnly)) Fail(QStringLiteral("soubor nelze otevřít pro čtení"));
  // The size is tested after opening and before reading, so a file that is too large is never
  // loaded.
  if (file.size() > kMaxListSize)
    Fail(QStringLiteral("soubor je na seznam příliš velký (nejvýš %1 MiB)")
             .arg(kMaxListSize / (1024 * 1024)));
  // Only the extension decides: "LIST.JSON" is read as JSON, "list.txt" as CSV.
  const bool json = QFileInfo(aFileName).suffix().compare(u"json", Qt::CaseInsensitive) == 0;
  return ParseBatchList(file.readAll(), json, aNameCode);
}
