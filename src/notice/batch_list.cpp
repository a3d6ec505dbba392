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

#include <stdexcept>

namespace {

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
  for (const QString& fmt : {QStringLiteral("H:mm"), QStringLiteral("H.mm"), QStringLiteral("Hmm")})
    if (QTime::fromString(aText, fmt).isValid()) return true;
  return false;
}

// Why a value does not fit its field; empty when it does.
QString ValueProblem(const QString& aCode, const QString& aText) {
  const QString text = aText.trimmed();
  const TValueFieldDef* def = FieldOfCode(aCode);
  if (!def || text.isEmpty()) return {};
  switch (def->Kind) {
  case TValueKind::Date:
    if (ReadFieldDate(text) == 0) return QStringLiteral("%1 \"%2\" is not a date").arg(aCode, text);
    break;
  case TValueKind::Time:
    if (!IsTime(text)) return QStringLiteral("%1 \"%2\" is not a time").arg(aCode, text);
    break;
  case TValueKind::Digits:
    for (QChar c : text)
      if (!c.isDigit()) return QStringLiteral("%1 \"%2\" is not a number").arg(aCode, text);
    break;
  default:
    break;
  }
  return {};
}

void CheckValues(TBatchRow& aRow) {
  for (auto it = aRow.Values.cbegin(); it != aRow.Values.cend() && aRow.Error.isEmpty(); ++it)
    aRow.Error = ValueProblem(it.key(), it.value());
}

void NameOutputs(std::vector<TBatchRow>& aRows, const QString& aNameCode) {
  const QString code = aNameCode.isEmpty() ? QStringLiteral("UDAJE.JMENO") : aNameCode.toUpper();
  QSet<QString> taken; // compared without case: a file system may not tell them apart
  for (TBatchRow& row : aRows) {
    QString base = FileNameSafe(RemoveDiacritics(row.Values.value(code).trimmed()));
    // "Jan Novák ml." must not end in a dot before the extension.
    while (base.endsWith(u'.') || base.endsWith(u'-')) base.chop(1);
    if (base.isEmpty()) base = QStringLiteral("radek-%1").arg(row.Number);
    QString name = base;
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
    Fail(QStringLiteral("the list is no readable CSV: %1").arg(QString::fromUtf8(e.what())));
  }
  QStringList codes;
  for (const QString& h : table.Header) {
    const QString code = h.trimmed().toUpper();
    if (code.isEmpty()) Fail(QStringLiteral("the header row has an empty column name"));
    if (codes.contains(code)) Fail(QStringLiteral("the header row names %1 twice").arg(code));
    codes << code;
  }
  TBatchList list;
  NoteUnknownCodes(list, codes);
  int number = 0;
  for (const TCsvRow& csv : table.Rows) {
    TBatchRow row;
    row.Number = ++number;
    row.Line = csv.Line;
    if (csv.Fields.size() != codes.size())
      row.Error = QStringLiteral("%1 fields where the header has %2")
                      .arg(csv.Fields.size())
                      .arg(codes.size());
    else
      for (qsizetype i = 0; i < codes.size(); ++i) row.Values.insert(codes[i], csv.Fields[i]);
    list.Rows.push_back(std::move(row));
  }
  return list;
}

TBatchList FromJson(const QByteArray& aBytes) {
  QJsonParseError error;
  const QJsonDocument json = QJsonDocument::fromJson(aBytes, &error);
  if (error.error != QJsonParseError::NoError)
    Fail(QStringLiteral("the list is not valid JSON: %1").arg(error.errorString()));
  if (!json.isArray()) Fail(QStringLiteral("the list must be a JSON array of objects"));
  TBatchList list;
  int number = 0;
  for (const QJsonValue& item : json.array()) {
    TBatchRow row;
    row.Number = ++number;
    if (!item.isObject()) {
      row.Error = QStringLiteral("not an object of code to text");
    } else {
      const QJsonObject object = item.toObject();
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
          row.Error = QStringLiteral("the value of %1 must be a text").arg(code);
      }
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
      Fail(QStringLiteral("the list has no column %1 to name the files by").arg(aNameCode));
  }
  for (TBatchRow& row : list.Rows)
    if (row.Error.isEmpty()) CheckValues(row);
  NameOutputs(list.Rows, aNameCode);
  return list;
}

TBatchList ReadBatchList(const QString& aFileName, const QString& aNameCode) {
  QFile file(aFileName);
  if (!QFileInfo(aFileName).isFile() || !file.open(QIODevice::ReadOnly))
    Fail(QStringLiteral("cannot read %1").arg(aFileName));
  if (file.size() > kMaxListSize) Fail(QStringLiteral("%1 is too large for a list").arg(aFileName));
  const bool json = QFileInfo(aFileName).suffix().compare(u"json", Qt::CaseInsensitive) == 0;
  return ParseBatchList(file.readAll(), json, aNameCode);
}
