// kaleno-cli values FILE.kaleno: the decoded stored values of a saved notice as
// JSON, in the order the document keeps them:
//   {"values": [{"name": "eJmeno", "code": "UDAJE.JMENO", "text": "..."}, ...],
//    "unreadable": ["eBasen", ...]}
// A value that cannot be decoded is listed under "unreadable" (its text is
// empty); a name that no value field has gets the code null.
#include "cli.h"
#include "json_out.h"
#include "messages.h"

#include "document/kaleno_drawer.h"
#include "notice/notice_values.h"
#include "notice/stored_value.h"

#include <QFileInfo>

namespace cli {

QByteArray RunValues(const QStringList& aArgs) {
  if (aArgs.size() != 1) throw UsageError(QStringLiteral("očekává právě jeden soubor parte"));
  const QString fileName = aArgs.first();
  if (!QFileInfo(fileName).isFile()) throw InputError(cli::CannotRead(fileName));

  TKalenoDrawer drawer;
  try {
    if (!drawer.LoadFromFile(fileName))
      throw InputError(cli::CannotRead(fileName, QStringLiteral("není to dokument parte")));
  } catch (const InputError&) {
    throw;
  } catch (const std::exception&) {
    throw InputError(
        cli::CannotRead(fileName, QStringLiteral("není to dokument parte, nebo je poškozený")));
  }

  const TNoticeValues fields;
  JsonValue::Array values;
  JsonValue::Array unreadable;
  for (const QString& line : drawer.FStoredVariables) {
    const qsizetype eq = line.indexOf(u'=');
    if (eq <= 0) continue;
    const QString name = line.left(eq).trimmed();
    const auto text = DecodeStoredValue(line.mid(eq + 1));
    if (!text) unreadable.emplace_back(name);
    const QString code = fields.TranslateStoredValue(name);
    JsonValue::Object value;
    value.emplace_back(QStringLiteral("name"), name);
    value.emplace_back(QStringLiteral("code"), code.isEmpty() ? JsonValue() : JsonValue(code));
    value.emplace_back(QStringLiteral("text"), text.value_or(QString()));
    values.emplace_back(std::move(value));
  }
  JsonValue::Object root;
  root.emplace_back(QStringLiteral("values"), std::move(values));
  root.emplace_back(QStringLiteral("unreadable"), std::move(unreadable));
  return JsonValue(std::move(root)).Dump();
}

} // namespace cli
