/*
 * Turns a field's text into its stored form and back: EncodeStoredValue adds a random filler and a
 * colon, EncodeScrambledText compresses, scrambles and writes Base64 lines after a "$", and the
 * decoders take the same steps backwards. Each decoding step returns std::nullopt rather than
 * throwing, so damaged input stops at the first step that cannot read it.
 */
#include "notice/stored_value.h"

#include "base/code_page.h"
#include "base/compressed_text.h"

#include <array>

namespace {

constexpr std::array<unsigned char, 8> kScrambleKey{0x4B, 0xA7, 0x1D, 0x62, 0xE9, 0x30, 0x8C, 0xF5};
constexpr char kFillerChars[] = "ABCDEFGHIJKLMNOPQURSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz";

// Lines of 76 characters joined by CR LF, with none after the last: 200 characters give lines of
// 76, 76 and 48.
QByteArray ToBase64Lines(const QByteArray& aBytes) {
  const QByteArray flat = aBytes.toBase64();
  QByteArray out;
  out.reserve(flat.size() + flat.size() / 76 * 2);
  for (qsizetype at = 0; at < flat.size(); at += 76) {
    if (at > 0) out.append("\r\n");
    out.append(flat.mid(at, 76));
  }
  return out;
}

// Base64 text without blanks, padded again; nullopt for characters outside the
// alphabet or an impossible length.
std::optional<QByteArray> FromBase64Loose(QStringView aText) {
  QByteArray compact;
  compact.reserve(aText.size());
  for (QChar c : aText) {
    // Bytes up to 32 (blanks, CR, LF, control characters) are skipped and every "=" is dropped
    // wherever it stands; padding is rebuilt below, so "QQ" becomes "QQ==" and decodes to one
    // byte, while a remainder of 1 or a text of only blanks is unreadable.
    if (c.unicode() <= 32) continue;
    const char16_t u = c.unicode();
    const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                    u == '+' || u == '/' || u == '=';
    if (!ok) return std::nullopt;
    if (u != '=') compact.append(char(u));
  }
  if (compact.isEmpty() || compact.size() % 4 == 1) return std::nullopt;
  while (compact.size() % 4 != 0) compact.append('=');
  auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  return decoded.decoded;
}

std::optional<QString> InflateToText(const QByteArray& aZlib) {
  QByteArray bytes;
  try {
    // The decompressor takes Base64 text, so the zlib bytes are written back into Base64 first;
    // the size limit is passed on, and anything it throws becomes nullopt.
    bytes = DecompressTextToBytes(QString::fromLatin1(aZlib.toBase64()), kMaxStoredTextBytes);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  const QString text = AnsiToString(bytes);
  // Our own encoder writes only defined code-page bytes; anything else is a
  // value written in another encoding or damaged, and must not be shown.
  if (text.contains(QChar(0xFFFD))) return std::nullopt;
  return text;
}

} // namespace

void ScrambleBytes(QByteArray& aBytes) {
  // Pass p XORs byte i with key byte (p + i) % 8; exclusive-or passes commute and cancel
  // themselves, so the same call both scrambles and unscrambles.
  for (int pass = 1; pass <= 7; ++pass)
    for (qsizetype i = 0; i < aBytes.size(); ++i)
      aBytes[i] = char(static_cast<unsigned char>(aBytes[i]) ^ kScrambleKey[(pass + i) % 8]);
}

QString EncodeScrambledText(QStringView aText) {
  const QString zlibBase64 = CompressStringToText(StringToAnsi(aText), false);
  QByteArray bytes = QByteArray::fromBase64(zlibBase64.toLatin1());
  ScrambleBytes(bytes);
  return u'$' + QString::fromLatin1(ToBase64Lines(bytes));
}

std::optional<QString> DecodeScrambledText(QStringView aValue) {
  const QStringView trimmed = aValue.trimmed();
  const bool scrambled = trimmed.startsWith(u'$');
  auto bytes = FromBase64Loose(scrambled ? trimmed.mid(1) : trimmed);
  if (!bytes) return std::nullopt;
  if (scrambled) ScrambleBytes(*bytes);
  return InflateToText(*bytes);
}

QString EncodeStoredValue(QStringView aText, std::mt19937& aRandom) {
  constexpr int kChars = sizeof(kFillerChars) - 1;
  QString filler;
  const int n = std::uniform_int_distribution<int>(0, 59)(aRandom);
  for (int i = 0; i < n; ++i) {
    const QChar c =
        QChar::fromLatin1(kFillerChars[std::uniform_int_distribution<int>(0, kChars - 1)(aRandom)]);
    // The filler holds only letters and digits, never ":", which is why DecodeStoredValue can cut
    // at the first colon; each character goes in at a position from 0 to the current length, so it
    // may also be appended.
    filler.insert(std::uniform_int_distribution<int>(0, int(filler.size()))(aRandom), c);
  }
  return EncodeScrambledText(QString(filler + u':' + aText.toString()));
}

QString EncodeStoredValue(QStringView aText) {
  static thread_local std::mt19937 random{std::random_device{}()};
  return EncodeStoredValue(aText, random);
}

std::optional<QString> DecodeStoredValue(QStringView aValue) {
  auto text = DecodeScrambledText(aValue);
  // A value without "$" is returned whole, as only the "$" form carries a filler to strip.
  if (!text || !aValue.trimmed().startsWith(u'$')) return text;
  const qsizetype colon = text->indexOf(u':');
  if (colon < 0) return std::nullopt;
  return text->mid(colon + 1);
}
