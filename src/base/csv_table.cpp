/*
 * Turns the bytes of a delimited table into a header and rows. The text is decoded as UTF-8, or as
 * Windows-1250 when it is not valid UTF-8, and the separator is guessed from the first line. One
 * pass then splits fields and rows, honouring quotes, and drops blank rows, so the first row with
 * content becomes the header.
 */
#include "base/csv_table.h"

#include "base/code_page.h"

#include <QStringDecoder>

#include <stdexcept>

namespace {

QString DecodeText(QByteArrayView aBytes, bool& bWindows1250) {
  if (aBytes.startsWith("\xEF\xBB\xBF")) aBytes = aBytes.sliced(3);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(aBytes);
  // A single invalid sequence switches the whole text to Windows-1250.
  bWindows1250 = utf8.hasError();
  return bWindows1250 ? AnsiToString(aBytes) : text;
}

QChar GuessSeparator(QStringView aText) {
  int semicolons = 0, commas = 0, tabs = 0;
  bool quoted = false;
  for (QChar c : aText) {
    if (c == u'"') quoted = !quoted;
    if (quoted) continue;
    // Only the first row outside quotes is counted.
    if (c == u'\n') break;
    semicolons += c == u';';
    commas += c == u',';
    tabs += c == u'\t';
  }
  // Semicolons win ties: "a;b,c" gives ';'; a line with no separators gives ','.
  if (semicolons >= commas && semicolons >= tabs && semicolons > 0) return u';';
  if (tabs > commas) return u'\t';
  return u',';
}

bool IsBlank(const QStringList& aFields) {
  for (const QString& f : aFields)
    if (!f.trimmed().isEmpty()) return false;
  return true;
}

} // namespace

TCsvTable ReadCsvTable(QByteArrayView aBytes) {
  TCsvTable table;
  const QString text = DecodeText(aBytes, table.Windows1250);
  table.Separator = GuessSeparator(text);

  std::vector<TCsvRow> rows;
  TCsvRow row{1, {}};
  QString field;
  int line = 1, quoteLine = 0;
  bool quoted = false, fieldWasQuoted = false;
  const qsizetype n = text.size();
  auto endRow = [&] {
    row.Fields << field;
    field.clear();
    fieldWasQuoted = false;
    if (!IsBlank(row.Fields)) rows.push_back(std::move(row));
    // The next row starts on the line just counted, so each row keeps the line it began on, even
    // when a quoted field spans several lines.
    row = TCsvRow{line, {}};
  };
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (quoted) {
      if (c == u'"') {
        if (i + 1 < n && text[i + 1] == u'"') {
          field += u'"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        if (c == u'\n') ++line;
        field += c;
      }
      continue;
    }
    // A quote opens quoting only at the start of a field; elsewhere it is kept as text.
    if (c == u'"' && field.isEmpty() && !fieldWasQuoted) {
      quoted = fieldWasQuoted = true;
      quoteLine = line;
    } else if (c == table.Separator) {
      row.Fields << field;
      field.clear();
      fieldWasQuoted = false;
    } else if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') {
      // the LF ends the row
    } else if (c == u'\n') {
      ++line;
      endRow();
    } else {
      field += c;
    }
  }
  if (quoted)
    throw std::runtime_error(
        QStringLiteral("the quote opened on line %1 is never closed").arg(quoteLine).toStdString());
  // Closes the last row when the text does not end with a line break.
  endRow();

  if (rows.empty()) throw std::runtime_error("the table has no header row");
  table.Header = rows.front().Fields;
  table.Rows.assign(std::make_move_iterator(rows.begin() + 1), std::make_move_iterator(rows.end()));
  return table;
}
