// The stored form of field values: round trips, and damaged values that must
// read as unreadable instead of crashing or showing garbage.
#include "notice/stored_value.h"

#include "base/code_page.h"
#include "base/compressed_text.h"

#include <gtest/gtest.h>

namespace {

TEST(StoredValue, RoundTripsTextsWithRandomFiller) {
  std::mt19937 random(7);
  const QString texts[] = {QString(),
                           QStringLiteral("Jan Novák"),
                           QStringLiteral("a: b: c"),
                           QStringLiteral("Žluťoučký kůň\r\núpěl ďábelské ódy"),
                           QString(5000, u'ř'),
                           QString(kMaxStoredTextBytes - 64, u'x')};
  for (const QString& text : texts) {
    const QString encoded = EncodeStoredValue(text, random);
    ASSERT_TRUE(encoded.startsWith(u'$'));
    EXPECT_EQ(DecodeStoredValue(encoded), text);
    // The document reader drops every "=", so padding must not matter.
    EXPECT_EQ(DecodeStoredValue(QString(encoded).remove(u'=')), text);
  }
  // Base64 lines of 76 characters.
  const QString longValue = EncodeStoredValue(QString(3000, u'x'), random);
  EXPECT_TRUE(longValue.contains(QStringLiteral("\r\n")));
  // The filler makes two encodings of one text differ.
  EXPECT_NE(EncodeStoredValue(u"stejné", random), EncodeStoredValue(u"stejné", random));
}

TEST(StoredValue, ScramblingIsItsOwnInverseAndChangesTheBytes) {
  QByteArray bytes("\x78\x01\x00\xff hello", 10);
  QByteArray scrambled = bytes;
  ScrambleBytes(scrambled);
  EXPECT_NE(scrambled, bytes);
  ScrambleBytes(scrambled);
  EXPECT_EQ(scrambled, bytes);
}

TEST(StoredValue, PlainBase64ValuesAreReadWithoutScrambling) {
  const QString plain = CompressStringToText(StringToAnsi(u"Marie Nováková"), false);
  EXPECT_EQ(DecodeStoredValue(plain), QStringLiteral("Marie Nováková"));
}

TEST(StoredValue, DamagedValuesAreUnreadable) {
  std::mt19937 random(1);
  const QString good = EncodeStoredValue(u"Jan Novák", random);
  QByteArray undefinedBytes =
      QByteArray::fromBase64(CompressStringToText("x:\x81\x98", false).toLatin1());
  ScrambleBytes(undefinedBytes);
  QByteArray noColon =
      QByteArray::fromBase64(CompressStringToText("bez dvojtecky", false).toLatin1());
  ScrambleBytes(noColon);
  const struct {
    const char* Why;
    QString Value;
  } cases[] = {
      {"empty", QString()},
      {"only the marker", QStringLiteral("$")},
      {"not Base64", QStringLiteral("$abc*def!")},
      {"Base64 of no zlib", u'$' + QString::fromLatin1(QByteArray("hello world").toBase64())},
      {"truncated", good.left(good.size() / 2)},
      {"a flipped character", QString(good).replace(5, 1, good[5] == u'A' ? u'B' : u'A')},
      {"bytes the code page does not define",
       u'$' + QString::fromLatin1(undefinedBytes.toBase64())},
      {"no filler separator", u'$' + QString::fromLatin1(noColon.toBase64())},
      // A notice's text is kilobytes; a few hundred bytes in the file must not
      // become hundreds of megabytes of text to lay out.
      {"more than a notice's text may hold",
       EncodeStoredValue(QString(kMaxStoredTextBytes, u'x'), random)},
  };
  for (const auto& c : cases) EXPECT_FALSE(DecodeStoredValue(c.Value).has_value()) << c.Why;
}

} // namespace
