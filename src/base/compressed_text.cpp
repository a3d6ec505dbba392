#include "base/compressed_text.h"

#include <QIODevice>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <string_view>

namespace {

constexpr qint64 kDefaultLimit = qint64(512) * 1024 * 1024;
std::atomic<qint64> gDecompressLimit{kDefaultLimit};

constexpr int kLineLength = 76;

QByteArray Deflate(QByteArrayView aBytes, int aLevel = Z_BEST_SPEED) {
  z_stream stream{};
  if (deflateInit2(&stream, aLevel, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("zlib deflateInit failed");
  QByteArray out;
  out.resize(qsizetype(deflateBound(&stream, uLong(aBytes.size()))));
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(aBytes.data()));
  stream.avail_in = uInt(aBytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = uInt(out.size());
  const int rc = deflate(&stream, Z_FINISH);
  const auto written = qsizetype(stream.total_out);
  deflateEnd(&stream);
  // deflateBound guarantees one Z_FINISH call finishes the stream.
  if (rc != Z_STREAM_END) throw std::runtime_error("zlib deflate failed");
  out.resize(written);
  return out;
}

// Base64 written straight into the text (UTF-16 or ASCII), with CR LF after
// every 76 characters when aKeepLines is set. Whole lines (57 bytes in, 76
// characters out) are written without a per-character check: pictures of
// several megabytes pass through here on every upload.
template <class TText, class TChar> TText Encode(const QByteArray& aCompressed, bool aKeepLines) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  constexpr qsizetype kLineBytes = kLineLength / 4 * 3;
  const auto* in = reinterpret_cast<const unsigned char*>(aCompressed.constData());
  const qsizetype size = aCompressed.size();
  const qsizetype chars = (size + 2) / 3 * 4;
  const qsizetype breaks = aKeepLines && chars > 0 ? (chars - 1) / kLineLength : 0;
  TText text(chars + 2 * breaks, Qt::Uninitialized);
  TChar* out = reinterpret_cast<TChar*>(text.data());
  const auto putTriple = [&](const unsigned char* p) {
    const unsigned v = unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2];
    out[0] = TChar(kAlphabet[v >> 18]);
    out[1] = TChar(kAlphabet[(v >> 12) & 63]);
    out[2] = TChar(kAlphabet[(v >> 6) & 63]);
    out[3] = TChar(kAlphabet[v & 63]);
    out += 4;
  };
  qsizetype at = 0;
  const qsizetype whole = size / 3 * 3;
  if (aKeepLines) {
    // Every full line but the text's last one ends with CR LF.
    for (; at + kLineBytes < size; at += kLineBytes) {
      for (qsizetype i = 0; i < kLineBytes; i += 3) putTriple(in + at + i);
      *out++ = TChar('\r');
      *out++ = TChar('\n');
    }
  }
  for (; at < whole; at += 3) putTriple(in + at);
  if (const qsizetype rest = size - at; rest > 0) {
    const unsigned v = unsigned(in[at]) << 16 | (rest > 1 ? unsigned(in[at + 1]) << 8 : 0u);
    *out++ = TChar(kAlphabet[v >> 18]);
    *out++ = TChar(kAlphabet[(v >> 12) & 63]);
    *out++ = rest > 1 ? TChar(kAlphabet[(v >> 6) & 63]) : TChar('=');
    *out++ = TChar('=');
  }
  return text;
}

// Whether the bytes look like the output of a compressor: their byte
// frequencies leave deflate less than 3 % to gain (8 bits less 3 % is 7.76
// bits of information per byte). Counting costs a fraction of a trial
// compression of the same bytes.
bool LooksIncompressible(QByteArrayView aBytes) {
  std::array<quint32, 256> counts{};
  for (const char c : aBytes) ++counts[quint8(c)];
  double bits = 0;
  const double n = double(aBytes.size());
  for (const quint32 count : counts)
    if (count) bits -= count * std::log2(count / n);
  return bits / n > 7.76;
}

bool IsBlank(QStringView aText) {
  return std::all_of(aText.begin(), aText.end(), [](QChar c) { return c.isSpace(); });
}

// Base64 with blanks and line breaks left out; anything else outside the
// alphabet is an error.
QByteArray DecodeBase64(QStringView aText) {
  QByteArray compact;
  compact.reserve(aText.size());
  for (const QChar c : aText) {
    if (c.isSpace()) continue;
    const char16_t u = c.unicode();
    const bool valid = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                       u == '+' || u == '/' || u == '=';
    if (!valid) throw TCompressedTextError("Invalid character in Base64 text");
    compact.append(char(u));
  }
  auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) throw TCompressedTextError("Invalid Base64 text");
  return std::move(*decoded);
}

QByteArray Inflate(const QByteArray& aCompressed, qint64 aLimit) {
  z_stream stream{};
  if (inflateInit2(&stream, 15) != Z_OK) throw TCompressedTextError("zlib inflateInit failed");
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(aCompressed.data()));
  stream.avail_in = uInt(aCompressed.size());
  QByteArray out;
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    if (qint64(out.size()) > aLimit) {
      inflateEnd(&stream);
      throw TCompressedTextError("Decompressed data exceed the size limit");
    }
    // Grow geometrically, never past the limit (+1 byte to detect passing it).
    const qint64 room =
        std::min<qint64>(std::max<qint64>(out.size(), 64 * 1024), aLimit + 1 - qint64(out.size()));
    const qsizetype before = out.size();
    out.resize(before + qsizetype(std::min<qint64>(room, 1 << 30)));
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + before);
    stream.avail_out = uInt(out.size() - before);
    rc = inflate(&stream, Z_NO_FLUSH);
    out.resize(out.size() - qsizetype(stream.avail_out));
    if (rc == Z_BUF_ERROR && stream.avail_in == 0) {
      inflateEnd(&stream);
      throw TCompressedTextError("Compressed data are truncated");
    }
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
      const QByteArray reason = stream.msg ? QByteArray(stream.msg) : QByteArray("unknown error");
      inflateEnd(&stream);
      throw TCompressedTextError("Invalid compressed data: " + reason.toStdString());
    }
  }
  inflateEnd(&stream);
  if (qint64(out.size()) > aLimit)
    throw TCompressedTextError("Decompressed data exceed the size limit");
  return out;
}

qint64 EffectiveLimit(qint64 aLimit) {
  return aLimit < 0 ? gDecompressLimit.load() : aLimit;
}

} // namespace

QString CompressStringToText(QByteArrayView aBytes, bool aKeepLines) {
  if (aBytes.isEmpty()) return {};
  return Encode<QString, char16_t>(Deflate(aBytes), aKeepLines);
}

QByteArray CompressToAsciiText(QByteArrayView aBytes) {
  if (aBytes.isEmpty()) return {};
  const auto startsWith = [&](std::string_view aMagic, qsizetype aAt = 0) {
    return aBytes.size() >= aAt + qsizetype(aMagic.size()) &&
           std::string_view(aBytes.data() + aAt, aMagic.size()) == aMagic;
  };
  const bool compressed = startsWith("\xFF\xD8\xFF") || startsWith("\x89PNG") ||
                          startsWith("GIF8") || startsWith("PK\x03\x04") ||
                          startsWith("\x1F\x8B") || (startsWith("RIFF") && startsWith("WEBP", 8));
  // Content whose first 64 KiB would not shrink (a picture of another format,
  // an archive) is stored whole rather than compressed for nothing.
  constexpr qsizetype kTrial = 64 * 1024;
  const bool stored =
      compressed || (aBytes.size() > 2 * kTrial && LooksIncompressible(aBytes.first(kTrial)));
  return Encode<QByteArray, char>(Deflate(aBytes, stored ? Z_NO_COMPRESSION : Z_BEST_SPEED), true);
}

QString CompressToText(QIODevice* aStream, bool aKeepLines) {
  if (!aStream) return {};
  if (!aStream->isSequential()) aStream->seek(0);
  return CompressStringToText(aStream->readAll(), aKeepLines);
}

QByteArray DecompressTextToBytes(QStringView aText, qint64 aLimit) {
  if (IsBlank(aText)) return {};
  return Inflate(DecodeBase64(aText), EffectiveLimit(aLimit));
}

bool DecompressText(QStringView aText, QIODevice* aStream, qint64 aLimit) {
  if (IsBlank(aText)) return false;
  if (!aStream) throw std::invalid_argument("DecompressText: no stream");
  // Decoded whole before anything is written, so bad input leaves the stream as it was.
  const QByteArray bytes = DecompressTextToBytes(aText, aLimit);
  if (aStream->write(bytes) != bytes.size())
    throw std::runtime_error("DecompressText: cannot write to stream: " +
                             aStream->errorString().toStdString());
  return true;
}

QByteArray DecompressTextToString(QStringView aText, qint64 aLimit) {
  try {
    return DecompressTextToBytes(aText, aLimit);
  } catch (const TCompressedTextError&) {
    throw TSilentAbort();
  }
}

qint64 DecompressLimit() {
  return gDecompressLimit.load();
}

void SetDecompressLimit(qint64 aBytes) {
  gDecompressLimit.store(std::max<qint64>(0, aBytes));
}
