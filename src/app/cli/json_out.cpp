/*
 * Turns a JsonValue tree into pretty-printed UTF-8 text. Dump starts Write at depth 0 and adds the
 * final newline. Write goes one level deeper for each array or object it enters, and hands strings
 * and doubles to JsonQuote and JsonNumber.
 */
#include "json_out.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace cli {

QByteArray JsonQuote(const QString& aText) {
  const QByteArray utf8 = aText.toUtf8();
  QByteArray out;
  out.reserve(utf8.size() + 2);
  out += '"';
  // Works on the UTF-8 bytes, so multi-byte characters pass through unchanged; only the quote, the
  // backslash and ASCII control bytes need escaping.
  for (const char ch : utf8) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\t':
      out += "\\t";
      break;
    default:
      if (c < 0x20) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", c);
        out += buf;
      } else {
        out += ch;
      }
    }
  }
  out += '"';
  return out;
}

QByteArray JsonNumber(double aValue) {
  if (!std::isfinite(aValue)) return "null";
  if (aValue == 0) return "0"; // also folds -0
  char buf[32];
  // std::to_chars without a format gives the shortest text that reads back exactly, e.g. 0.1 gives
  // "0.1" and 1e21 gives "1e+21".
  const auto res = std::to_chars(buf, buf + sizeof buf, aValue);
  return QByteArray(buf, int(res.ptr - buf));
}

QByteArray JsonValue::Dump() const {
  QByteArray out;
  Write(out, 0);
  out += '\n';
  return out;
}

void JsonValue::Write(QByteArray& aOut, int aDepth) const {
  // inner indents the members and outer indents the closing bracket. At depth 0 an object with the
  // single pair a: 1 is written as {, then a line of two spaces and "a": 1, then } on its own
  // line.
  const QByteArray inner(2 * (aDepth + 1), ' ');
  const QByteArray outer(2 * aDepth, ' ');
  if (std::holds_alternative<std::monostate>(fData)) {
    aOut += "null";
  } else if (const bool* b = std::get_if<bool>(&fData)) {
    aOut += *b ? "true" : "false";
  } else if (const int64_t* i = std::get_if<int64_t>(&fData)) {
    aOut += QByteArray::number(qlonglong(*i));
  } else if (const double* d = std::get_if<double>(&fData)) {
    aOut += JsonNumber(*d);
  } else if (const QString* s = std::get_if<QString>(&fData)) {
    aOut += JsonQuote(*s);
  } else if (const auto* a = std::get_if<std::shared_ptr<Array>>(&fData)) {
    // An empty container is written as [] or {} on the same line, without an inner line.
    if ((*a)->empty()) {
      aOut += "[]";
      return;
    }
    aOut += "[\n";
    for (size_t n = 0; n < (*a)->size(); ++n) {
      aOut += inner;
      (**a)[n].Write(aOut, aDepth + 1);
      aOut += n + 1 < (*a)->size() ? ",\n" : "\n";
    }
    aOut += outer + "]";
  } else if (const auto* o = std::get_if<std::shared_ptr<Object>>(&fData)) {
    if ((*o)->empty()) {
      aOut += "{}";
      return;
    }
    aOut += "{\n";
    for (size_t n = 0; n < (*o)->size(); ++n) {
      aOut += inner + JsonQuote((**o)[n].first) + ": ";
      (**o)[n].second.Write(aOut, aDepth + 1);
      aOut += n + 1 < (*o)->size() ? ",\n" : "\n";
    }
    aOut += outer + "}";
  }
}

} // namespace cli
