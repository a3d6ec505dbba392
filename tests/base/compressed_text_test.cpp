/*
 * Exercises the compressed text helpers through round trips of seeded sample bytes: 76-character
 * Base64 lines, the zlib header, stored versus compressed output, stream positions, malformed
 * input, and the output size limit. Each failure path must throw and leave the target stream
 * unchanged.
 */
#include "base/compressed_text.h"

#include <QBuffer>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

QByteArray Sample(qsizetype aSize) {
  // Half random, half repetitive: compresses, but not to nothing.
  QByteArray bytes(aSize, Qt::Uninitialized);
  // The fixed seed makes every run produce the same bytes. Indexes that are multiples of three
  // hold "x".
  QRandomGenerator random(42);
  for (qsizetype i = 0; i < aSize; ++i) bytes[i] = char(i % 3 ? random.bounded(256) : 'x');
  return bytes;
}

QByteArray Decode(const QString& aText) {
  return DecompressTextToBytes(aText);
}

} // namespace

TEST(CompressedText, RoundTripsAndFormatsLines) {
  // The sizes cover each remainder of a Base64 group, a full 57-byte line, and a large input.
  for (qsizetype size : {1, 2, 3, 4, 5, 6, 57, 1000, 300000}) {
    SCOPED_TRACE(size);
    const QByteArray bytes = Sample(size);
    const QString lines = CompressStringToText(bytes, true);
    const QString flat = CompressStringToText(bytes, false);
    EXPECT_EQ(Decode(lines), bytes);
    EXPECT_EQ(Decode(flat), bytes);
    EXPECT_FALSE(flat.contains(u'\r') || flat.contains(u'\n'));
    const QByteArray raw = QByteArray::fromBase64(flat.toLatin1());
    // Re-encoding the decoded bytes must reproduce the flat text exactly.
    EXPECT_EQ(flat, QString::fromLatin1(raw.toBase64())); // canonical padding
    QString joined = lines;
    EXPECT_EQ(joined.remove(QStringLiteral("\r\n")), flat);
    const QStringList parts = lines.split(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i < parts.size(); ++i)
      EXPECT_EQ(parts[i].size(), i + 1 < parts.size() ? 76 : (flat.size() - 1) % 76 + 1);
  }
}

TEST(CompressedText, UsesZlibFormatAtFastestLevel) {
  const QByteArray raw =
      QByteArray::fromBase64(CompressStringToText(QByteArray(5000, 'a'), false).toLatin1());
  ASSERT_GE(raw.size(), 2);
  // CMF 0x78: deflate with a 32 KiB window; FLG 0x01: fastest level, valid check bits.
  EXPECT_EQ(quint8(raw[0]), 0x78);
  EXPECT_EQ(quint8(raw[1]), 0x01);
}

TEST(CompressedText, AsciiTextStoresCompressedPicturesAndReadsLikeTheOther) {
  // The JPEG start marker comes before the mixed sample, while the text input is mostly repeated
  // letters.
  const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE0", 4) + Sample(200000);
  const QByteArray text = QByteArray(3000, 'a') + Sample(1000);
  for (const QByteArray& bytes : {jpeg, text}) {
    const QByteArray ascii = CompressToAsciiText(bytes);
    EXPECT_EQ(Decode(QString::fromLatin1(ascii)), bytes);
    // Lines as the other text has them; only the compression may differ.
    EXPECT_EQ(ascii.split('\n').front().size(), 77); // 76 characters and CR
  }
  // A picture, or bytes that do not shrink, are stored, not compressed again:
  // the text is the size Base64 gives.
  EXPECT_GT(CompressToAsciiText(jpeg).size(), jpeg.size() * 4 / 3);
  QByteArray noise(300000, Qt::Uninitialized);
  QRandomGenerator random(7);
  for (char& c : noise) c = char(random.bounded(256));
  const QByteArray storedNoise = CompressToAsciiText(noise);
  EXPECT_EQ(Decode(QString::fromLatin1(storedNoise)), noise);
  EXPECT_GT(storedNoise.size(), noise.size() * 4 / 3);
  // CR LF after each 76 characters adds about 2.6%, well under the 5% allowance.
  EXPECT_LT(storedNoise.size(), noise.size() * 4 / 3 + noise.size() / 20); // and line breaks
  // For input that does shrink, the output equals the line-formatted compressed text byte for
  // byte.
  EXPECT_EQ(QString::fromLatin1(CompressToAsciiText(text)), CompressStringToText(text, true));
  // Stored text of every length modulo a line (57 bytes): full lines end with
  // CR LF, the last one never.
  for (qsizetype size = 0; size < 60; ++size) {
    SCOPED_TRACE(size);
    const QByteArray stored = jpeg.left(1000 + size);
    const QByteArray ascii = CompressToAsciiText(stored);
    EXPECT_EQ(Decode(QString::fromLatin1(ascii)), stored);
    EXPECT_FALSE(ascii.endsWith('\n'));
    const QList<QByteArray> lines = ascii.split('\n');
    // Lines are split at LF, so each keeps its CR: 77 bytes.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 77);
    EXPECT_LE(lines.back().size(), 76);
  }
}

TEST(CompressedText, StreamsAreReadFromStartAndWrittenAtPosition) {
  QByteArray source = Sample(2000);
  QBuffer in(&source);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  in.seek(1500); // the whole stream counts, not just what follows the position
  const QString text = CompressToText(&in);
  // A null stream gives empty text.
  EXPECT_EQ(CompressToText(nullptr), QString());

  QByteArray target("head");
  QBuffer out(&target);
  ASSERT_TRUE(out.open(QIODevice::ReadWrite));
  // Decompressed bytes must land at the position, after "head", not replace it.
  out.seek(4);
  EXPECT_TRUE(DecompressText(text, &out));
  EXPECT_EQ(target, "head" + source);

  // Text that is only white space returns false and writes nothing.
  EXPECT_FALSE(DecompressText(QStringLiteral(" \r\n\t"), &out));
  EXPECT_EQ(target, "head" + source);
}

TEST(CompressedText, AcceptsAnyLineBreaks) {
  const QByteArray bytes = Sample(500);
  QString text = CompressStringToText(bytes, true);
  // LF-only breaks and a trailing LF must decode like CR LF.
  EXPECT_EQ(Decode(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")) + u'\n'), bytes);
}

TEST(CompressedText, BadInputFailsAndLeavesStreamAlone) {
  const QString good = CompressStringToText(Sample(4000), true);
  const QString flat = CompressStringToText(Sample(4000), false);
  const QString notZlib = QString::fromLatin1(QByteArray("not zlib data at all").toBase64());
  QString flipped = good;
  // Changing one Base64 character damages bytes inside the zlib stream while the Base64 stays
  // valid.
  flipped[40] = flipped[40] == u'A' ? u'B' : u'A';
  const struct {
    const char* name;
    QString text;
  } cases[] = {
      {"character outside the alphabet", QStringLiteral("eJzLSMzJ@AAA")},
      {"non-Latin character", QStringLiteral("eJzLSMzJčAAA")},
      {"padding in the middle", QStringLiteral("eJ==zLSMzJ")},
      {"valid Base64, not zlib", notZlib},
      {"truncated stream", flat.left(flat.size() / 2 / 4 * 4)},
      {"damaged stream", flipped},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray target("keep");
    QBuffer out(&target);
    ASSERT_TRUE(out.open(QIODevice::ReadWrite));
    out.seek(4);
    // The target keeps "keep" after each throw. The string variant reports the same failures as
    // TSilentAbort instead.
    EXPECT_THROW(DecompressText(c.text, &out), TCompressedTextError);
    EXPECT_EQ(target, "keep");
    EXPECT_THROW(DecompressTextToString(c.text), TSilentAbort);
  }
}

TEST(CompressedText, OutputIsBounded) {
  EXPECT_EQ(DecompressLimit(), qint64(512) * 1024 * 1024);
  // 4 MB of zeros deflate to a few KB: the shape of a decompression bomb.
  const QByteArray zeros(4 * 1024 * 1024, '\0');
  const QString text = CompressStringToText(zeros, false);
  EXPECT_LT(text.size(), zeros.size() / 100);
  // The limit is inclusive: exactly the output size succeeds, and one byte less throws.
  EXPECT_EQ(DecompressTextToBytes(text, zeros.size()).size(), zeros.size());
  EXPECT_THROW(DecompressTextToBytes(text, zeros.size() - 1), TCompressedTextError);
  EXPECT_THROW(DecompressTextToBytes(text, 1000), TCompressedTextError);

  const qint64 saved = DecompressLimit();
  // The global limit applies when no explicit one is passed. It is restored so later tests see the
  // default again.
  SetDecompressLimit(1024 * 1024);
  EXPECT_THROW(Decode(text), TCompressedTextError);
  SetDecompressLimit(saved);
  EXPECT_EQ(Decode(text).size(), zeros.size());
}
