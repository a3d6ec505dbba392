/*
 * Encodes 0xAARRGGBB pixel arrays to PNG in memory with libpng's writer, and decodes PNG data
 * through libpng's simplified reader once the header's size has passed the pixel limit. VerifyPNG
 * decodes every row through one buffer without keeping the pixels. The TBitmap32 functions wrap
 * these and turn exceptions into false with an emptied bitmap and a log line. SavePNG writes the
 * encoded bytes through QSaveFile; thSavePNGBitmap takes a bitmap from its owner and hands the
 * save to thProc.
 */
#include "graphics/png_io.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/debug_log.h"
#include "base/job_queue.h"
#include "graphics/bitmap32.h"

namespace {

// Reached from the libpng callbacks through the io and error pointers; Out collects the encoded
// bytes, Message the last error text.
struct TPngWriteState {
  QByteArray* Out = nullptr;
  char Message[256] = {};
};

void PngWriteToArray(png_structp aPng, png_bytep aData, png_size_t aLength) {
  auto* state = static_cast<TPngWriteState*>(png_get_io_ptr(aPng));
  // libpng hands over the encoded bytes in pieces; they are appended in order.
  state->Out->append(reinterpret_cast<const char*>(aData), qsizetype(aLength));
}

// Nothing to flush when writing to memory.
void PngFlushNothing(png_structp) {}

void PngWriteError(png_structp aPng, png_const_charp aMessage) {
  auto* state = static_cast<TPngWriteState*>(png_get_error_ptr(aPng));
  // Message starts zeroed and strncpy stops one byte short of its end, so it stays terminated.
  std::strncpy(state->Message, aMessage ? aMessage : "libpng error", sizeof(state->Message) - 1);
  png_longjmp(aPng, 1);
}

void PngWarningIgnored(png_structp, png_const_charp) {}

// Everything between setjmp and a possible longjmp lives in plain C data, so no
// C++ destructor is skipped when libpng bails out.
bool EncodeRows(const uint32_t* aBits, int aWidth, int aHeight, qsizetype aStride, bool bAlpha,
                TPngWriteState& aState) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &aState, PngWriteError, PngWarningIgnored);
  if (!png) {
    std::strcpy(aState.Message, "Cannot create PNG writer");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // A libpng error jumps back here with setjmp returning nonzero; the structs are freed and the
  // message kept for EncodePNG.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (!aState.Message[0]) std::strcpy(aState.Message, "Cannot create PNG writer");
    return false;
  }
  png_set_write_fn(png, &aState, PngWriteToArray, PngFlushNothing);
  // Speed over size: the fastest zlib level and the one cheap filter that still
  // helps photographs and smooth gradients.
  png_set_compression_level(png, 1);
  // zlib's largest memory level, which speeds compression.
  png_set_compression_mem_level(png, 9);
  // Only the Sub filter is used, for every row.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_IHDR(png, info, png_uint_32(aWidth), png_uint_32(aHeight), 8,
               bAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_write_info(png, info);
  // Pixel words are 0xAARRGGBB, i.e. bytes B, G, R, A in memory on little-endian.
  png_set_bgr(png);
  // Without alpha, the fourth byte of each word is dropped on write, leaving RGB.
  if (!bAlpha) png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (int y = 0; y < aHeight; ++y)
    png_write_row(png, reinterpret_cast<png_const_bytep>(aBits + qsizetype(y) * aStride));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

} // namespace

bool IsPNGData(QByteArrayView aData) {
  return aData.size() >= 8 &&
         png_sig_cmp(reinterpret_cast<png_const_bytep>(aData.data()), 0, 8) == 0;
}

QByteArray EncodePNG(const uint32_t* aBits, int aWidth, int aHeight, qsizetype aStride,
                     bool bAlpha) {
  // Words are handed to libpng as B, G, R, A bytes, which holds only on little-endian machines.
  static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "pixel words are read as B, G, R, A bytes");
  if (!aBits || aWidth < 1 || aHeight < 1) throw std::runtime_error("Empty image!");
  // A stride below the width would make rows overlap.
  if (aStride < aWidth) throw std::invalid_argument("PNG row stride shorter than the width");
  QByteArray out;
  // A fast-compressed picture rarely beats a third of its raw size; reserving that
  // much avoids most reallocations while writing.
  out.reserve(qsizetype(aWidth) * aHeight + 1024);
  TPngWriteState state;
  state.Out = &out;
  if (!EncodeRows(aBits, aWidth, aHeight, aStride, bAlpha, state))
    throw std::runtime_error(std::string("PNG encoding failed: ") + state.Message);
  return out;
}

namespace {

// Decodes into the buffer aAllocate(width, height) returns (rows of width words), after
// the header's size has passed the limit.
template <typename TAllocate>
void DecodePNGInto(QByteArrayView aData, int64_t aMaxPixels, TAllocate aAllocate) {
  if (!IsPNGData(aData)) throw std::runtime_error("Not a PNG file");
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  // Reads only the header, which gives width and height before any pixel is decoded.
  if (!png_image_begin_read_from_memory(&image, aData.data(), size_t(aData.size())))
    throw std::runtime_error(std::string("Invalid PNG file: ") + image.message);
  uint32_t* pixels = nullptr;
  try {
    // The size check and the allocation both run before decoding; if either throws, libpng's
    // resources are freed before the exception goes on.
    CheckPictureSize(image.width, image.height, aMaxPixels);
    pixels = aAllocate(int(image.width), int(image.height));
  } catch (...) {
    png_image_free(&image);
    throw;
  }
  // 8-bit BGRA in memory is exactly a row of 0xAARRGGBB words with straight alpha.
  image.format = PNG_FORMAT_BGRA;
  // The row stride is width * 4 bytes and positive, so rows fill the buffer from aAllocate top to
  // bottom.
  if (!png_image_finish_read(&image, nullptr, pixels, png_int_32(image.width * 4), nullptr)) {
    // The message is copied out of the image struct before the free.
    std::string message = image.message;
    png_image_free(&image);
    throw std::runtime_error("Invalid PNG file: " + message);
  }
}

// Cursor over the data for ReadEveryRow's read callback; Message holds libpng's error text.
struct TPngReadState {
  QByteArrayView Data;
  qsizetype Position = 0;
  char Message[256] = {};
};

void PngReadFromView(png_structp aPng, png_bytep aOut, png_size_t aLength) {
  auto* state = static_cast<TPngReadState*>(png_get_io_ptr(aPng));
  // Reading past the end raises a libpng error instead of copying from outside the view.
  if (qsizetype(aLength) > state->Data.size() - state->Position)
    png_error(aPng, "Unexpected end of data");
  std::memcpy(aOut, state->Data.data() + state->Position, aLength);
  state->Position += qsizetype(aLength);
}

void PngReadError(png_structp aPng, png_const_charp aMessage) {
  auto* state = static_cast<TPngReadState*>(png_get_error_ptr(aPng));
  std::snprintf(state->Message, sizeof state->Message, "%s", aMessage);
  png_longjmp(aPng, 1);
}

// Reads the whole PNG through one row buffer: every row is decoded (checksums,
// filters, the compressed stream) and then forgotten. No C++ object lives in this
// frame, since a libpng error jumps back into it.
bool ReadEveryRow(TPngReadState& aState) {
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, &aState, PngReadError, PngWarningIgnored);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // volatile because the pointer is set after setjmp and read again on the error path after the
  // longjmp.
  png_bytep volatile row = nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    if (row) png_free(png, row);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return false;
  }
  png_set_read_fn(png, &aState, PngReadFromView);
  png_read_info(png, info);
  // For an interlaced file every row is read once per pass; otherwise passes is 1.
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  row = static_cast<png_bytep>(png_malloc(png, png_get_rowbytes(png, info)));
  const png_uint_32 height = png_get_image_height(png, info);
  for (int pass = 0; pass < passes; ++pass)
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, row, nullptr);
  // Also reads the chunks that follow the picture data.
  png_read_end(png, nullptr);
  png_free(png, row);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

} // namespace

TRawPicture DecodePNG(QByteArrayView aData, int64_t aMaxPixels) {
  TRawPicture result;
  DecodePNGInto(aData, aMaxPixels, [&](int aWidth, int aHeight) {
    result.Pixels.resize(size_t(aWidth) * size_t(aHeight));
    result.Width = aWidth;
    result.Height = aHeight;
    return result.Pixels.data();
  });
  return result;
}

void DecodePNGToBitmap(QByteArrayView aData, TBitmap32& aBitmap, int64_t aMaxPixels) {
  try {
    DecodePNGInto(aData, aMaxPixels, [&](int aWidth, int aHeight) {
      aBitmap.SetSize(aWidth, aHeight);
      return aBitmap.Bits();
    });
    // The outer colour is set to opaque white, as RawPictureToBitmap does.
    aBitmap.SetOuterColor(0xFFFFFFFFu);
  } catch (...) {
    // A failure leaves the bitmap empty, not half decoded.
    aBitmap.Delete();
    throw;
  }
}

void VerifyPNG(QByteArrayView aData, int64_t aMaxPixels) {
  if (!IsPNGData(aData)) throw std::runtime_error("Not a PNG file");
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, aData.data(), size_t(aData.size())))
    throw std::runtime_error(std::string("Invalid PNG file: ") + image.message);
  png_image_free(&image);
  // The header's size is checked before any row is decoded.
  CheckPictureSize(image.width, image.height, aMaxPixels);
  TPngReadState state;
  state.Data = aData;
  // Then the whole stream is decoded row by row, to find damage the header does not show, with
  // memory for one row.
  if (!ReadEveryRow(state))
    throw std::runtime_error(std::string("Invalid PNG file: ") + state.Message);
}

// --- TBitmap32 level --------------------------------------------------------------

void RawPictureToBitmap(const TRawPicture& aPicture, TBitmap32& aBitmap) {
  aBitmap.SetSize(aPicture.Width, aPicture.Height);
  // An empty picture only sizes the bitmap; there is nothing to copy.
  if (!aPicture.Empty())
    std::memcpy(aBitmap.Bits(), aPicture.Pixels.data(), aPicture.Pixels.size() * sizeof(uint32_t));
  aBitmap.SetOuterColor(0xFFFFFFFFu);
}

bool WriteFileAtomically(const QString& aFileName, QByteArrayView aData) {
  QSaveFile file(aFileName);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(aData.data(), aData.size()) != aData.size()) {
    // cancelWriting drops the partial file, so the target keeps its old contents.
    file.cancelWriting();
    return false;
  }
  // commit puts the new file in place only when all bytes were written, so readers see either the
  // old file or the complete new one.
  return file.commit();
}

bool BitmapToPNG(QByteArray& aPng, const TBitmap32& aBitmap, bool bAlpha) {
  try {
    // The bitmap's rows lie one after another, so its stride is its width.
    aPng = EncodePNG(aBitmap.Bits(), aBitmap.Width(), aBitmap.Height(), aBitmap.Width(), bAlpha);
    return true;
  } catch (const std::exception& e) {
    DebugLog(u"BitmapToPNG", QString::fromUtf8(e.what()));
    aPng.clear();
    return false;
  }
}

bool SavePNG(const QString& aFileName, const TBitmap32& aBitmap, bool bAlpha) {
  QByteArray png;
  // True only when encoding, the atomic write and a final check that the file exists all succeed.
  return BitmapToPNG(png, aBitmap, bAlpha) && WriteFileAtomically(aFileName, png) &&
         QFileInfo::exists(aFileName);
}

bool PNGToBitmap(QByteArrayView aPng, TBitmap32& aBitmap, int64_t aMaxPixels) {
  try {
    DecodePNGToBitmap(aPng, aBitmap, aMaxPixels);
    return true;
  } catch (const std::exception& e) {
    DebugLog(u"PNGToBitmap", QString::fromUtf8(e.what()));
    aBitmap.Delete();
    return false;
  }
}

bool LoadPNG(const QString& aFileName, TBitmap32& aBitmap, int64_t aMaxPixels) {
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly)) {
    // A file that cannot be opened leaves the bitmap empty, as a failed decode does.
    aBitmap.Delete();
    return false;
  }
  return PNGToBitmap(file.readAll(), aBitmap, aMaxPixels);
}

void thSavePNGBitmap(const QString& aFileName, std::unique_ptr<TBitmap32>& aBitmap, bool bAlpha) {
  // Takes ownership: after the call aBitmap is null, so the caller must be done with it before
  // calling; a null aBitmap queues nothing.
  if (!aBitmap) return;
  // std::function needs a copyable callable, so the job holds the bitmap by shared_ptr.
  std::shared_ptr<TBitmap32> bitmap(aBitmap.release());
  // The job given to thProc holds copies of the name and flag and the shared bitmap; a failed save
  // is only logged.
  thProc([aFileName, bitmap, bAlpha]() {
    if (!SavePNG(aFileName, *bitmap, bAlpha))
      DebugLog(u"thSavePNGBitmap", QStringLiteral("Failed to save ") + aFileName);
  });
}
