/*
 * Keeps embedded pictures as their compressed Base64 text and decodes them only on demand. Add and
 * AddBitmap insert an entry, or replace one whose trimmed name matches without regard to case.
 * IndexOf also tries the ".png" form of a name. Before keeping text, Add inflates only its first
 * characters to read the PNG header size, so no pixels are decoded. Bitmap decodes once and caches
 * either the bitmap or the failure in mutable fields. CanShow verifies without keeping pixels and
 * caches its own answer, but defers to Bitmap's outcome once Bitmap has run.
 */
#include "document/picture_store.h"

#include "base/compressed_text.h"
#include "graphics/png_io.h"
#include "graphics/raw_picture.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";

uint32_t ReadBigEndian32(const unsigned char* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The first bytes of the decompressed data: enough Base64 for the PNG signature
// and the IHDR chunk, inflated without reading the rest.
QByteArray InflatePrefix(QStringView aData, int aWanted) {
  QByteArray base64;
  base64.reserve(192);
  // Whitespace such as line breaks is skipped and non-ASCII ends the attempt. Reading stops at 192
  // characters, which decode to 144 bytes of compressed input.
  for (const QChar ch : aData) {
    if (ch.isSpace()) continue;
    if (ch.unicode() > 0x7F) return {};
    base64 += char(ch.unicode());
    if (base64.size() >= 192) break;
  }
  // Cut to whole groups of four so that strict decoding does not fail on a partial group: 190
  // characters become 188.
  base64.truncate(base64.size() - base64.size() % 4);
  const auto decoded =
      QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return {};
  const QByteArray& in = *decoded;

  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return {};
  QByteArray out(aWanted, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
  zs.avail_in = uInt(in.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = uInt(out.size());
  // A single inflate call into a buffer of exactly aWanted bytes. Z_BUF_ERROR is accepted because
  // input or output running out is expected here; the caller checks the length.
  const int rc = inflate(&zs, Z_SYNC_FLUSH);
  const qsizetype got = out.size() - qsizetype(zs.avail_out);
  inflateEnd(&zs);
  if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return {};
  out.truncate(got);
  return out;
}

// Decompressed bytes a PNG of this size can reasonably need: the filtered rows
// at 16 bits per channel, twice over for interlacing and chunk overhead, plus
// room for ancillary chunks.
qint64 PngByteBound(int aWidth, int aHeight) {
  // Per row: one filter byte plus up to 8 bytes a pixel (four 16-bit channels). For 1000 x 1000
  // pixels that is 8,001,000 bytes, so the bound is 17,050,576 unless DecompressLimit() is lower.
  const qint64 rows = qint64(aHeight) * (1 + 8 * qint64(aWidth));
  return std::min<qint64>(DecompressLimit(), 2 * rows + (1 << 20));
}

} // namespace

QString PictureNameAsPng(const QString& aName) {
  const QString name = aName.trimmed();
  // A dot counts only after the last separator: "dir.v2/foto" becomes "dir.v2/foto.png", and
  // "foto.jpg" becomes "foto.png".
  const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
  const qsizetype dot = name.lastIndexOf(u'.');
  return (dot > slash ? name.left(dot) : name) + QStringLiteral(".png");
}

bool PeekEmbeddedPictureSize(QStringView aData, int& aWidth, int& aHeight) {
  // 33 bytes cover the 8-byte signature and the IHDR chunk's length, type, 13 data bytes and CRC.
  // Width is at offset 16 and height at 20.
  const QByteArray head = InflatePrefix(aData, 33);
  if (head.size() < 33) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(head.constData());
  if (std::memcmp(p, kPngSignature, 8) != 0 || std::memcmp(p + 12, "IHDR", 4) != 0) return false;
  const uint32_t w = ReadBigEndian32(p + 16), h = ReadBigEndian32(p + 20);
  // Zero sizes and sizes beyond int's range are refused, so the casts below keep the value.
  if (w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu) return false;
  aWidth = int(w);
  aHeight = int(h);
  return true;
}

void DecodeEmbeddedPicture(QStringView aData, int aWidth, int aHeight, TBitmap32& aBitmap,
                           bool bVerifyOnly) {
  CheckPictureSize(aWidth, aHeight, kMaxEmbeddedPicturePixels);
  int w = 0, h = 0;
  if (!PeekEmbeddedPictureSize(aData, w, h)) throw std::runtime_error("Picture data is not a PNG");
  if (w != aWidth || h != aHeight) throw std::runtime_error("Picture size differs from its header");
  const QByteArray png = DecompressTextToBytes(aData, PngByteBound(aWidth, aHeight));
  // The decoders get the smaller of the declared pixel count and the cap.
  const int64_t limit = std::min<qint64>(qint64(aWidth) * aHeight, kMaxEmbeddedPicturePixels);
  if (bVerifyOnly) {
    VerifyPNG(png, limit);
    return;
  }
  DecodePNGToBitmap(png, aBitmap, limit);
  // The decoded size is checked again, and the bitmap is emptied on a mismatch, so the caller
  // never keeps pixels of another size.
  if (aBitmap.Width() != aWidth || aBitmap.Height() != aHeight) {
    aBitmap.Delete();
    throw std::runtime_error("Picture size differs from its header");
  }
}

QString EncodeEmbeddedPicture(const TBitmap32& aBitmap) {
  const QByteArray png =
      EncodePNG(aBitmap.Bits(), aBitmap.Width(), aBitmap.Height(), aBitmap.Width(), true);
  return CompressStringToText(png, true);
}

TPictureStore::TPictureStore() = default;
TPictureStore::~TPictureStore() = default;

void TPictureStore::Clear() {
  fEntries.clear();
}

bool TPictureStore::Add(TEmbeddedPicture aPicture, QString* aError) {
  auto fail = [&](const char* aWhy) {
    if (aError) *aError = QString::fromLatin1(aWhy);
    return false;
  };
  if (aPicture.Name.trimmed().isEmpty()) return fail("Picture has no name");
  if (aPicture.Data.trimmed().isEmpty()) return fail("Picture has no data");
  try {
    CheckPictureSize(aPicture.Width, aPicture.Height, kMaxEmbeddedPicturePixels);
  } catch (const std::exception& e) {
    if (aError) *aError = QString::fromStdString(e.what());
    return false;
  }
  int w = 0, h = 0;
  if (!PeekEmbeddedPictureSize(aPicture.Data, w, h)) return fail("Picture data is not a PNG");
  if (w != aPicture.Width || h != aPicture.Height)
    return fail("Picture size differs from its header");

  auto entry = std::make_unique<TEntry>();
  entry->Picture = std::move(aPicture);
  // IndexOf may find an entry only through the ".png" fallback. Replacement needs the trimmed
  // names to be equal, so adding "foto.jpg" next to a stored "foto.png" appends a new entry.
  const int at = IndexOf(entry->Picture.Name);
  if (at >= 0 && fEntries[size_t(at)]->Picture.Name.trimmed().compare(entry->Picture.Name.trimmed(),
                                                                      Qt::CaseInsensitive) == 0)
    fEntries[size_t(at)] = std::move(entry);
  else
    fEntries.push_back(std::move(entry));
  return true;
}

void TPictureStore::AddBitmap(const QString& aName, const TBitmap32& aBitmap,
                              const QString& aDateTime) {
  auto entry = std::make_unique<TEntry>();
  entry->Picture = {aName, aBitmap.Width(), aBitmap.Height(), aDateTime,
                    EncodeEmbeddedPicture(aBitmap)};
  // The pixels are kept already decoded and Tried is set, so Bitmap never decodes the freshly
  // encoded text.
  entry->Decoded = std::make_unique<TBitmap32>();
  entry->Decoded->Assign(aBitmap);
  entry->Tried = true;
  const QString key = aName.trimmed();
  for (auto& e : fEntries)
    if (e->Picture.Name.trimmed().compare(key, Qt::CaseInsensitive) == 0) {
      e = std::move(entry);
      return;
    }
  fEntries.push_back(std::move(entry));
}

int TPictureStore::IndexOf(QStringView aName) const {
  // An exact match wins over the ".png" form, so "foto.jpg" finds an entry really named "foto.jpg"
  // before "foto.png".
  const QString name = aName.trimmed().toString();
  if (name.isEmpty()) return -1;
  for (size_t n = 0; n < fEntries.size(); ++n)
    if (fEntries[n]->Picture.Name.trimmed().compare(name, Qt::CaseInsensitive) == 0) return int(n);
  const QString png = PictureNameAsPng(name);
  for (size_t n = 0; n < fEntries.size(); ++n)
    if (fEntries[n]->Picture.Name.trimmed().compare(png, Qt::CaseInsensitive) == 0) return int(n);
  return -1;
}

const TBitmap32* TPictureStore::Bitmap(int aIndex) const {
  if (aIndex < 0 || aIndex >= Count()) return nullptr;
  const TEntry& e = *fEntries[size_t(aIndex)];
  if (!e.Tried) {
    // Set before decoding so that a failed picture is not tried again; a failure leaves Decoded
    // null.
    e.Tried = true;
    try {
      auto bitmap = std::make_unique<TBitmap32>();
      DecodeEmbeddedPicture(e.Picture.Data, e.Picture.Width, e.Picture.Height, *bitmap);
      e.Decoded = std::move(bitmap);
    } catch (const std::exception&) {
      e.Decoded.reset();
    }
  }
  return e.Decoded.get();
}

bool TPictureStore::CanShow(int aIndex) const {
  if (aIndex < 0 || aIndex >= Count()) return false;
  const TEntry& e = *fEntries[size_t(aIndex)];
  // Once Bitmap has run, its result answers; otherwise the verify-only result is cached in
  // Verified.
  if (e.Tried) return e.Decoded != nullptr;
  if (e.Verified) return *e.Verified;
  try {
    TBitmap32 unused;
    DecodeEmbeddedPicture(e.Picture.Data, e.Picture.Width, e.Picture.Height, unused, true);
    e.Verified = true;
  } catch (const std::exception&) {
    e.Verified = false;
  }
  return *e.Verified;
}
