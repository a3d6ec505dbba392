/*
 * Converts between JPEG files and 32-bit pixel buffers through TurboJPEG, and writes TBitmap32
 * pictures as JPEG files under a size bound. EncodeJPEG and DecodeJPEG work on raw pixel words and
 * throw on failure. SaveJPEG computes the output size with JPEGOutputSize, flattens the picture
 * over white when needed, then calls EncodeJPEG repeatedly with falling quality until the result
 * fits JPEGByteBound. It writes only the last encoding.
 */
#include "graphics/jpeg_io.h"

#include <QFileInfo>

#include <turbojpeg.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>

#include "base/data_folders.h"
#include "base/debug_log.h"
#include "base/rounding.h"
#include "graphics/bitmap32.h"
#include "graphics/png_io.h"

namespace {

// Lets a unique_ptr destroy the TurboJPEG handle on every exit path, including throws.
struct TjHandleCloser {
  void operator()(void* aHandle) const { tjDestroy(aHandle); }
};
using TjHandle = std::unique_ptr<void, TjHandleCloser>;

struct TjBufferFree {
  void operator()(unsigned char* aBuffer) const { tjFree(aBuffer); }
};

// Falls back to a fixed text when the library gives no message.
std::string TjMessage(void* aHandle) {
  const char* text = tjGetErrorStr2(aHandle);
  return text ? text : "unknown error";
}

} // namespace

bool IsJPEGData(QByteArrayView aData) {
  // Accepts data that starts with the JPEG start-of-image marker FF D8 followed by the FF of the
  // next marker.
  return aData.size() >= 3 && uchar(aData[0]) == 0xFF && uchar(aData[1]) == 0xD8 &&
         uchar(aData[2]) == 0xFF;
}

QByteArray EncodeJPEG(const uint32_t* aBits, int aWidth, int aHeight, qsizetype aStride,
                      int aQuality) {
  static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "pixel words are read as B, G, R, A bytes");
  // Stride is given in pixel words, so the byte pitch is aStride * 4. It must fit the int pitch
  // that tjCompress2 takes.
  if (!aBits || aWidth < 1 || aHeight < 1) throw std::runtime_error("Empty image!");
  if (aStride < aWidth) throw std::invalid_argument("JPEG row stride shorter than the width");
  if (aStride * 4 > qsizetype(INT_MAX)) throw std::runtime_error("JPEG row too long");
  TjHandle handle(tjInitCompress());
  if (!handle) throw std::runtime_error("Cannot create JPEG encoder: " + TjMessage(nullptr));
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const int quality = std::clamp(aQuality, 1, 100);
  // TJPF_BGRX takes the little-endian 0xAARRGGBB words as B, G, R and an ignored byte, so alpha
  // never reaches the file.
  const int rc =
      tjCompress2(handle.get(), reinterpret_cast<const unsigned char*>(aBits), aWidth,
                  int(aStride * 4), aHeight, TJPF_BGRX, &buffer, &size, TJSAMP_420, quality, 0);
  // Takes ownership before checking rc, so the encoder's buffer is freed even when the throw below
  // is taken.
  std::unique_ptr<unsigned char, TjBufferFree> owned(buffer);
  if (rc != 0) throw std::runtime_error("JPEG encoding failed: " + TjMessage(handle.get()));
  return QByteArray(reinterpret_cast<const char*>(buffer), qsizetype(size));
}

TRawPicture DecodeJPEG(QByteArrayView aData, int64_t aMaxPixels) {
  if (!IsJPEGData(aData)) throw std::runtime_error("Not a JPEG file");
  TjHandle handle(tjInitDecompress());
  if (!handle) throw std::runtime_error("Cannot create JPEG decoder: " + TjMessage(nullptr));
  const auto* data = reinterpret_cast<const unsigned char*>(aData.data());
  const auto size = static_cast<unsigned long>(aData.size());
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(handle.get(), data, size, &width, &height, &subsampling, &colorspace) !=
      0)
    throw std::runtime_error("Invalid JPEG file: " + TjMessage(handle.get()));
  // Checked before the resize below, so an oversized header throws before any pixel memory is
  // allocated.
  CheckPictureSize(width, height, aMaxPixels);
  TRawPicture result;
  result.Pixels.resize(size_t(width) * size_t(height));
  // TJPF_BGRA fills the alpha byte with 0xFF, giving opaque 0xFFRRGGBB words.
  const int rc = tjDecompress2(handle.get(), data, size,
                               reinterpret_cast<unsigned char*>(result.Pixels.data()), width,
                               width * 4, height, TJPF_BGRA, 0);
  // A warning (e.g. a truncated but still decodable photograph) keeps the picture,
  // as every viewer does; only a fatal error loses it.
  if (rc != 0 && tjGetErrorCode(handle.get()) == TJERR_FATAL)
    throw std::runtime_error("Invalid JPEG file: " + TjMessage(handle.get()));
  result.Width = width;
  result.Height = height;
  return result;
}

// --- TBitmap32 level --------------------------------------------------------------

qint64 JPEGByteBound(int aMaxKB) {
  // For example, 100 gives 102400 bytes, while 5000 is read as 5000 bytes.
  if (aMaxKB <= 0) return 65535;
  if (aMaxKB < 4096) return qint64(aMaxKB) * 1024;
  return aMaxKB;
}

QSize JPEGOutputSize(QSize aSize, int aMaxHeight, int aMaxWidth) {
  int w = aSize.width(), h = aSize.height();
  // For example, 1000 x 500 with both maxima at 800 goes to 920 x 460, then 846 x 423, then 778 x
  // 389. Shrinking stops once either side reaches 1, even if it still does not fit.
  if (aMaxWidth > 0 && aMaxHeight > 0)
    while ((w > aMaxWidth || h > aMaxHeight) && w > 1 && h > 1) {
      w = std::max(1, Rnd(w * 0.92));
      h = std::max(1, Rnd(h * 0.92));
    }
  return QSize(w, h);
}

namespace {

bool AllOpaque(const TBitmap32& aBitmap) {
  const TColor32* bits = aBitmap.Bits();
  const qsizetype count = qsizetype(aBitmap.Width()) * aBitmap.Height();
  TColor32 all = 0xFFFFFFFFu;
  // The top byte of the AND of all words stays 0xFF only when every pixel's alpha is 0xFF.
  for (qsizetype i = 0; i < count; ++i) all &= bits[i];
  return (all >> 24) == 0xFF;
}

} // namespace

bool SaveJPEG(const TBitmap32& aBitmap, const QString& aFileName, int aQuality, int aMaxKB,
              int aMaxHeight, int aMaxWidth, qint64* aFileSize) {
  if (aFileSize) *aFileSize = 0;
  if (aBitmap.Empty()) throw std::runtime_error("Empty image!");
  const QFileInfo target(aFileName);
  // These checks sit outside the try block, so they throw to the caller instead of returning
  // false.
  if (target.exists() && (!target.isFile() || !QFileInfo(target.absolutePath()).isWritable()))
    throw std::runtime_error("Failed to delete file " + aFileName.toStdString() + "!");
  try {
    const QSize size = JPEGOutputSize(aBitmap.Size(), aMaxHeight, aMaxWidth);
    // The encoder ignores alpha; an opaque picture of the right size is encoded in
    // place, anything else is first laid over white at the output size.
    TBitmap32 flat;
    const TBitmap32* source = &aBitmap;
    if (size != aBitmap.Size() || !AllOpaque(aBitmap)) {
      // The draw settings are changed on a copy, leaving the caller's bitmap untouched.
      TBitmap32 layer(aBitmap);
      layer.SetDrawMode(dmBlend);
      layer.SetMasterAlpha(255);
      layer.SetCombineMode(cmBlend);
      if (size != aBitmap.Size()) layer.SetResamplerClassName(u"TDraftResampler");
      flat.SetSize(size);
      flat.Clear(clWhite32);
      flat.StretchDraw(flat.BoundsRect(), layer);
      source = &flat;
    }
    const qint64 bound = JPEGByteBound(aMaxKB);
    int quality = std::clamp(aQuality, 1, 100);
    QByteArray jpeg;
    for (;;) {
      jpeg =
          EncodeJPEG(source->Bits(), source->Width(), source->Height(), source->Width(), quality);
      // Starting at 90, the attempts are 90, 70, 50 and 30. At 30 the next step would be 10, so
      // the loop ends whatever the size.
      if (jpeg.size() < bound || quality - 20 <= 20) break;
      quality -= 20;
    }
    if (!WriteFileAtomically(aFileName, jpeg)) return false;
    // The result is the size read back from disk, not the encoded length.
    const qint64 written = FileSizeOf(aFileName);
    if (aFileSize) *aFileSize = written;
    return written > 0;
  } catch (const std::exception& e) {
    DebugLog(u"SaveJPEG", QString::fromUtf8(e.what()));
    return false;
  }
}
