// A small JSON writer for kaleno-cli output that scripts read.
//
// Objects keep their keys in the order they were added, so the output of a
// command is stable from run to run. Dump writes UTF-8, pretty-printed with an
// indentation of two spaces and a final newline. Numbers that are not finite
// are written as null, since JSON has no spelling for them.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace cli {

class JsonValue {
public:
  using Array = std::vector<JsonValue>;
  using Object = std::vector<std::pair<QString, JsonValue>>;

  JsonValue() = default; // null
  JsonValue(bool aValue) : fData(aValue) {}
  JsonValue(int aValue) : fData(int64_t(aValue)) {}
  JsonValue(int64_t aValue) : fData(aValue) {}
  JsonValue(uint32_t aValue) : fData(int64_t(aValue)) {}
  JsonValue(double aValue) : fData(aValue) {}
  JsonValue(const QString& aValue) : fData(aValue) {}
  JsonValue(const char* aValue) : fData(QString::fromUtf8(aValue)) {}
  JsonValue(Array aValue) : fData(std::make_shared<Array>(std::move(aValue))) {}
  JsonValue(Object aValue) : fData(std::make_shared<Object>(std::move(aValue))) {}

  // The document as UTF-8 text, two-space indentation, ending in a newline.
  QByteArray Dump() const;

private:
  void Write(QByteArray& aOut, int aDepth) const;

  std::variant<std::monostate, bool, int64_t, double, QString, std::shared_ptr<Array>,
               std::shared_ptr<Object>>
      fData;
};

// The JSON string literal of a text (quotes included), UTF-8.
QByteArray JsonQuote(const QString& aText);

// The shortest decimal text that reads back as the same double ("12.5", "3", "-0.25").
QByteArray JsonNumber(double aValue);

} // namespace cli
