/*
 * Finds a picture file's size from its header, words the reason for refusing a picture in Czech,
 * and makes a copy reduced to the pixel limit without decoding the full picture. ReducePictureFile
 * picks the reader by the first 64 bytes. PNG rows are streamed through libpng callbacks that
 * share a TPngStream and fed to a TRowReducer, which averages them into the target size. A JPEG is
 * decoded by turbojpeg at one of its scales and, when none fits, passed through the same reducer.
 * ReducedPictureSize sets the target for both and for the question put to the user.
 */
#include "graphics/picture_reduce.h"

#include "graphics/jpeg_io.h"
#include "graphics/picture_io.h"
#include "graphics/png_io.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Sides above this are refused before they are cast to int, and the product of two sides stays
// inside 64 bits.
constexpr int64_t kMaxSide = (int64_t(1) << 29) - 1;

// Empty when the file cannot be opened; callers pad the result to 26 bytes before asking
// PictureKindOf.
QByteArray FileStart(const QString& aFileName, qint64 aBytes) {
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.read(aBytes);
}

// Adds the rows of a large picture into the rows of the reduced one: source
// column x falls into reduced column x * w / W, row y into y * h / H.
class TRowReducer {
public:
  // fColumn maps each source column to its target column and fColumnCount counts how many fall
  // into each: from 1000 columns to 300, columns 0 to 3 go to target 0 (3 * 300 / 1000 = 0) and 4
  // to 6 to target 1.
  TRowReducer(int aWidth, int aHeight, QSize aTarget)
      : fWidth(aWidth), fHeight(aHeight), fTarget(aTarget), fColumn(size_t(aWidth)),
        fColumnCount(size_t(aTarget.width()), 0), fSums(size_t(aTarget.width()) * 4, 0) {
    fResult.Width = aTarget.width();
    fResult.Height = aTarget.height();
    fResult.Pixels.resize(size_t(aTarget.width()) * size_t(aTarget.height()));
    for (int x = 0; x < aWidth; ++x) {
      fColumn[size_t(x)] = int(int64_t(x) * aTarget.width() / aWidth);
      ++fColumnCount[size_t(fColumn[size_t(x)])];
    }
  }

  // One source row of 0xAARRGGBB words, rows in order from the top.
  void AddRow(const uint32_t* aRow) {
    // Row y belongs to target row y * target height / height, the rule used for columns; rows come
    // in order, so target rows only move down, and while the target is no taller than the picture,
    // each gets at least one source row.
    const int target = int(int64_t(fRow) * fTarget.height() / fHeight);
    // A new target row writes out the finished one before its sums are reused.
    if (target != fCurrent) Flush();
    fCurrent = target;
    for (int x = 0; x < fWidth; ++x) {
      uint64_t* sum = fSums.data() + size_t(fColumn[size_t(x)]) * 4;
      const uint32_t p = aRow[x];
      sum[0] += p & 0xFF, sum[1] += (p >> 8) & 0xFF, sum[2] += (p >> 16) & 0xFF, sum[3] += p >> 24;
    }
    ++fRows;
    ++fRow;
  }

  TRawPicture Finish() {
    // Fewer rows than the header announced leave the picture incomplete; the last target row is
    // written only after this check.
    if (fRow != fHeight) throw std::runtime_error("Picture ended early");
    Flush();
    return std::move(fResult);
  }

private:
  void Flush() {
    if (fRows == 0) return;
    uint32_t* out = fResult.Pixels.data() + size_t(fCurrent) * size_t(fTarget.width());
    for (int x = 0; x < fTarget.width(); ++x) {
      // n is the number of source pixels in this target pixel; each channel is their rounded mean
      // (sum + n / 2) / n: 4 pixels with red 10, 10, 11, 11 give (42 + 2) / 4 = 11.
      const uint64_t n = uint64_t(fColumnCount[size_t(x)]) * uint64_t(fRows);
      uint64_t* sum = fSums.data() + size_t(x) * 4;
      uint32_t p = 0;
      // Each channel, alpha included, is averaged on its own, so colours are not weighted by
      // alpha.
      for (int c = 0; c < 4; ++c) p |= uint32_t(n ? (sum[c] + n / 2) / n : 0) << (8 * c);
      out[x] = p;
      // Sums are zeroed as they are written, ready for the next target row.
      std::fill_n(sum, 4, 0);
    }
    fRows = 0;
  }

  int fWidth, fHeight;
  QSize fTarget;
  std::vector<int> fColumn, fColumnCount;
  // Four running sums per target column, in the order of the word's bytes: B, G, R, A.
  std::vector<uint64_t> fSums;
  TRawPicture fResult;
  // fRow counts every row added, fRows those in the current target row, and fCurrent is that
  // target row.
  int fRow = 0, fRows = 0, fCurrent = 0;
};

// Reached by the libpng callbacks through the io and error pointers; it holds only pointers to
// objects owned by ReducePng and a C buffer for the message, so nothing in it needs a destructor
// when libpng jumps.
struct TPngStream {
  QFile* File = nullptr;
  TRowReducer* Reducer = nullptr;
  int64_t MaxPixels = 0;
  // Points to ReducePng's unique_ptr, which takes ownership of the reducer made once the header is
  // read.
  std::unique_ptr<TRowReducer>* Made = nullptr;
  std::vector<uint32_t>* Row = nullptr;
  char Message[256] = {};
};

// A short read raises a libpng error, which ends in PngError and a jump back to StreamPng's
// setjmp.
void PngRead(png_structp aPng, png_bytep aOut, png_size_t aLength) {
  auto* state = static_cast<TPngStream*>(png_get_io_ptr(aPng));
  if (state->File->read(reinterpret_cast<char*>(aOut), qint64(aLength)) != qint64(aLength))
    png_error(aPng, "Unexpected end of data");
}

// Keeps the message for ReducePng's exception, then leaves through longjmp, since a libpng error
// handler must not return.
void PngError(png_structp aPng, png_const_charp aMessage) {
  auto* state = static_cast<TPngStream*>(png_get_error_ptr(aPng));
  std::snprintf(state->Message, sizeof state->Message, "%s", aMessage);
  png_longjmp(aPng, 1);
}

// Warnings are dropped; only errors stop the read.
void PngWarning(png_structp, png_const_charp) {}

// Sets up the reducer once the header is known (C++ work outside the frame
// that libpng's errors jump back into). False for a picture it cannot take.
bool PrepareReducer(TPngStream& aState, png_uint_32 aWidth, png_uint_32 aHeight, bool bInterlaced) {
  // Interlaced rows arrive in passes, not top to bottom as TRowReducer needs; the side limit is
  // checked before the casts to int below.
  if (bInterlaced || aWidth < 1 || aHeight < 1 || aWidth > kMaxSide || aHeight > kMaxSide) {
    std::snprintf(aState.Message, sizeof aState.Message, "%s",
                  bInterlaced ? "Interlaced PNG cannot be reduced" : "Invalid PNG size");
    return false;
  }
  try {
    // The target follows the pixel limit: this is the MaxPixels overload of ReducedPictureSize,
    // not the display-size one.
    const QSize target = ReducedPictureSize(QSize(int(aWidth), int(aHeight)), aState.MaxPixels);
    *aState.Made = std::make_unique<TRowReducer>(int(aWidth), int(aHeight), target);
    aState.Reducer = aState.Made->get();
    aState.Row->resize(size_t(aWidth));
    return true;
  } catch (const std::exception& e) {
    std::snprintf(aState.Message, sizeof aState.Message, "%s", e.what());
    return false;
  }
}

bool AddRow(TPngStream& aState) {
  try {
    aState.Reducer->AddRow(aState.Row->data());
    return true;
  } catch (const std::exception& e) {
    std::snprintf(aState.Message, sizeof aState.Message, "%s", e.what());
    return false;
  }
}

// Reads the PNG row by row into the reducer. No C++ object lives in this
// frame, since a libpng error jumps back into it.
bool StreamPng(TPngStream& aState) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &aState, PngError, PngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // setjmp returns nonzero when a libpng error jumps back; both structs are freed and false is
  // returned with the message in aState.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return false;
  }
  png_set_read_fn(png, &aState, PngRead);
  png_read_info(png, info);
  // Every colour type and depth as 8-bit B, G, R, A bytes: 0xAARRGGBB words.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_bgr(png);
  png_read_update_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info),
                    height = png_get_image_height(png, info);
  // After the transforms a row must be exactly four bytes a pixel, the size of the row buffer
  // PrepareReducer made.
  if (!PrepareReducer(aState, width, height,
                      png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) ||
      png_get_rowbytes(png, info) != size_t(width) * 4) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  for (png_uint_32 y = 0; y < height; ++y) {
    // Each row is decoded into the one buffer and added at once, so memory holds one source row
    // besides the reduced picture.
    png_read_row(png, reinterpret_cast<png_bytep>(aState.Row->data()), nullptr);
    if (!AddRow(aState)) {
      png_destroy_read_struct(&png, &info, nullptr);
      return false;
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

TRawPicture ReducePng(const QString& aFileName, int64_t aMaxPixels) {
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("Cannot open picture");
  std::unique_ptr<TRowReducer> reducer;
  std::vector<uint32_t> row;
  TPngStream state;
  state.File = &file;
  state.MaxPixels = aMaxPixels;
  state.Made = &reducer;
  state.Row = &row;
  // The message comes from PngError or PrepareReducer; when libpng cannot create its read struct
  // it stays empty.
  if (!StreamPng(state) || !reducer)
    throw std::runtime_error(std::string("PNG cannot be reduced: ") + state.Message);
  return reducer->Finish();
}

struct TjCloser {
  void operator()(void* aHandle) const { tjDestroy(aHandle); }
};

TRawPicture ReduceJpeg(const QString& aFileName, int64_t aMaxPixels) {
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("Cannot open picture");
  // The whole compressed file is read into memory; only the decoded pixels are kept at a reduced
  // scale.
  const QByteArray bytes = file.readAll();
  std::unique_ptr<void, TjCloser> handle(tjInitDecompress());
  if (!handle) throw std::runtime_error("Cannot create JPEG decoder");
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
  const auto size = static_cast<unsigned long>(bytes.size());
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(handle.get(), data, size, &width, &height, &subsampling, &colorspace))
    throw std::runtime_error("Invalid JPEG file");
  int count = 0;
  const tjscalingfactor* factors = tjGetScalingFactors(&count);
  // The largest scale within the limit, else the smallest one, reduced further below.
  int w = 0, h = 0, sw = width, sh = height;
  for (int i = 0; factors && i < count; ++i) {
    // Scales above 1 would enlarge the picture and are skipped.
    if (factors[i].num > factors[i].denom) continue;
    const int fw = TJSCALED(width, factors[i]), fh = TJSCALED(height, factors[i]);
    // w, h become the scale with the most pixels within the limit, sw, sh the one with the fewest:
    // at a limit of 100 000 000, a 20000 x 15000 JPEG gets 1/2, 10000 x 7500, since 5/8 would give
    // 12500 x 9375.
    if (int64_t(fw) * fh <= aMaxPixels && int64_t(fw) * fh > int64_t(w) * h) w = fw, h = fh;
    if (int64_t(fw) * fh < int64_t(sw) * sh) sw = fw, sh = fh;
  }
  // No scale fits: the smallest one is decoded and then averaged down by TRowReducer to the size
  // ReducedPictureSize gives.
  const bool further = w < 1 || h < 1;
  if (further) w = sw, h = sh;
  // A buffer of more than 2^28 pixels, 1 GiB, is not allocated.
  if (int64_t(w) * h > int64_t(1) << 28) throw std::runtime_error("JPEG too large to reduce");
  TRawPicture result;
  result.Pixels.resize(size_t(w) * size_t(h));
  const int rc = tjDecompress2(handle.get(), data, size,
                               reinterpret_cast<unsigned char*>(result.Pixels.data()), w, w * 4, h,
                               TJPF_BGRA, 0);
  // Only a fatal error stops the reduction; after a warning the decoded pixels are kept.
  if (rc != 0 && tjGetErrorCode(handle.get()) == TJERR_FATAL)
    throw std::runtime_error("Invalid JPEG file");
  result.Width = w;
  result.Height = h;
  if (!further) return result;
  TRowReducer reducer(w, h, ReducedPictureSize(QSize(w, h), aMaxPixels));
  for (int y = 0; y < h; ++y) reducer.AddRow(result.Pixels.data() + size_t(y) * size_t(w));
  return reducer.Finish();
}

QString Number(int64_t aValue) {
  // Czech digit grouping for the numbers in the messages below.
  return QLocale(QLocale::Czech, QLocale::CzechRepublic).toString(qlonglong(aValue));
}

// "400 milionů" for counts of whole millions, "12,5 milionu" otherwise.
QString Millions(int64_t aPixels) {
  const QLocale czech(QLocale::Czech, QLocale::CzechRepublic);
  // Whole millions take the Czech noun form for the count: 1 milion, 2 to 4 miliony, other counts
  // milionů, so 400 000 000 gives "400 milionů".
  if (aPixels % 1'000'000 == 0) {
    const int64_t m = aPixels / 1'000'000;
    const QString word = m == 1             ? QStringLiteral("milion")
                         : m >= 2 && m <= 4 ? QStringLiteral("miliony")
                                            : QStringLiteral("milionů");
    return czech.toString(qlonglong(m)) + u' ' + word;
  }
  // Other counts are shown in millions with one decimal and a decimal comma: 12 500 000 gives
  // "12,5 milionu".
  return czech.toString(double(aPixels) / 1e6, 'f', 1) + QStringLiteral(" milionu");
}

} // namespace

QSize PictureFileSize(const QString& aFileName) {
  const QByteArray start = FileStart(aFileName, 64);
  const char* format = nullptr;
  // Padded to the 26 bytes PictureKindOf wants for BMP; QImageReader then judges the header
  // itself.
  switch (PictureKindOf(start.leftJustified(26, '\0'))) {
  case TPictureKind::PNG:
    format = "png";
    break;
  case TPictureKind::JPEG:
    format = "jpeg";
    break;
  case TPictureKind::BMP:
    format = "bmp";
    break;
  case TPictureKind::Unknown:
    return {};
  }
  QImageReader reader(aFileName, format);
  // The format found from the first bytes is used, not one Qt would choose, so the reader agrees
  // with the program's decoders.
  reader.setDecideFormatFromContent(false);
  const QSize size = reader.size();
  // Zero sides count as no size.
  return size.isValid() && !size.isEmpty() ? size : QSize();
}

bool PictureFileTooLarge(const QString& aFileName, int64_t aMaxPixels, QSize* aSize) {
  const QSize size = PictureFileSize(aFileName);
  if (aSize) *aSize = size;
  // A file without a readable size is not reported as too large; PictureReadProblemText then calls
  // it damaged.
  if (!size.isValid()) return false;
  // The same side cap as DecodeBMP, which refuses such a BMP whatever its pixel count.
  if (PictureKindOf(FileStart(aFileName, 64).leftJustified(26, '\0')) == TPictureKind::BMP &&
      std::max(size.width(), size.height()) > kMaxBMPSide)
    return true;
  return int64_t(size.width()) * size.height() > aMaxPixels;
}

QSize ReducedPictureSize(QSize aSize, int64_t aMaxPixels) {
  if (aSize.width() < 1 || aSize.height() < 1) return {};
  const int64_t w = aSize.width(), h = aSize.height();
  // Example: 20000 x 20000 at a limit of 100 000 000 gives s = 0.5 and 10000 x 10000.
  if (w * h <= aMaxPixels) return aSize;
  const double s = std::sqrt(double(aMaxPixels) / double(w * h));
  int64_t rw = int64_t(std::floor(w * s)), rh = int64_t(std::floor(h * s));
  // A strip keeps its one pixel across and takes what the limit leaves.
  if (rh < 1) rh = 1, rw = std::min(w, aMaxPixels);
  if (rw < 1) rw = 1, rh = std::min(h, aMaxPixels);
  // The square root in doubles may land a pixel above the limit.
  while (rw * rh > aMaxPixels) {
    // Takes a pixel off the side longer than the picture's proportions ask for (rw / rh >= w / h),
    // never below 1.
    if ((rw * h >= rh * w && rw > 1) || rh == 1)
      --rw;
    else
      --rh;
  }
  return QSize(int(rw), int(rh));
}

TRawPicture ReducePictureFile(const QString& aFileName, int64_t aMaxPixels) {
  switch (PictureKindOf(FileStart(aFileName, 64).leftJustified(26, '\0'))) {
  case TPictureKind::PNG:
    return ReducePng(aFileName, aMaxPixels);
  case TPictureKind::JPEG:
    return ReduceJpeg(aFileName, aMaxPixels);
  case TPictureKind::BMP:
    // BMP has no row-by-row reader here, so it is refused.
    throw std::runtime_error("BMP pictures cannot be reduced");
  case TPictureKind::Unknown:
    break;
  }
  throw std::runtime_error("Unknown picture format");
}

QString PictureTooLargeText(const QString& aName, QSize aSize, int64_t aMaxPixels) {
  const int64_t pixels = int64_t(aSize.width()) * aSize.height();
  const QString has =
      QStringLiteral("Obrázek „%1“ má %2 × %3 bodů, tedy %4 bodů.")
          .arg(aName, Number(aSize.width()), Number(aSize.height()), Millions(pixels));
  // Within the pixel limit, the BMP side cap is what is left to exceed, and the text names it
  // instead of the limit.
  if (pixels <= aMaxPixels)
    return has +
           QStringLiteral(" Obrázek BMP může mít stranu nejvýše %1 bodů.").arg(Number(kMaxBMPSide));
  return has + QStringLiteral(" Program zpracuje nejvýše %1 bodů.").arg(Millions(aMaxPixels));
}

QString ReducePictureQuestion(const QString& aName, QSize aSize, int64_t aMaxPixels) {
  // The size offered is the exact one from ReducedPictureSize; a JPEG reduced at a decoder scale
  // may come out smaller.
  const QSize reduced = ReducedPictureSize(aSize, aMaxPixels);
  return PictureTooLargeText(aName, aSize, aMaxPixels) +
         QStringLiteral("\n\nZmenšit ho na %1 × %2 bodů? Původní soubor zůstane beze změny.")
             .arg(Number(reduced.width()), Number(reduced.height()));
}

QString PictureReadProblemText(const QString& aFileName, const QString& aName) {
  // Checked in order: missing file, then a header that is too large, else damaged or of a format
  // not read.
  if (!QFileInfo(aFileName).isFile()) return QStringLiteral("Soubor „%1“ neexistuje.").arg(aName);
  QSize size;
  if (PictureFileTooLarge(aFileName, kMaxPicturePixels, &size))
    return PictureTooLargeText(aName, size);
  return QStringLiteral("Obrázek „%1“ nelze načíst: soubor je poškozený nebo to není obrázek "
                        "PNG, JPEG ani BMP.")
      .arg(aName);
}
