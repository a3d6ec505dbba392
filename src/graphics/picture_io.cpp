/*
 * Tells PNG, JPEG and BMP apart by their first bytes and decodes them into TRawPicture pixel
 * arrays: PNG and JPEG through their own decoders, BMP through Qt's image reader. ReadPictureFile
 * checks the file's length against the pixel limit, reads it whole into memory and hands it to
 * DecodePicture. Its bitmap overload turns every exception into false with an emptied bitmap.
 */
#include "graphics/picture_io.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <cstring>

#include "graphics/bitmap32.h"
#include "graphics/jpeg_io.h"
#include "graphics/png_io.h"

TPictureKind PictureKindOf(QByteArrayView aData) {
  if (IsPNGData(aData)) return TPictureKind::PNG;
  if (IsJPEGData(aData)) return TPictureKind::JPEG;
  // Needs 26 bytes in all, so a shorter file starting with "BM" is Unknown.
  if (aData.size() >= 26 && aData[0] == 'B' && aData[1] == 'M') return TPictureKind::BMP;
  return TPictureKind::Unknown;
}

TRawPicture DecodeBMP(QByteArrayView aData, int64_t aMaxPixels) {
  // Checked again here since DecodeBMP can also be called on its own.
  if (PictureKindOf(aData) != TPictureKind::BMP) throw std::runtime_error("Not a BMP file");
  // QBuffer wants a QByteArray; fromRawData shares the caller's bytes without a copy.
  QByteArray bytes = QByteArray::fromRawData(aData.data(), aData.size());
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "bmp");
  // The size comes from the header, before any pixel is decoded.
  const QSize size = reader.size();
  if (!size.isValid()) throw std::runtime_error("Invalid BMP file: no picture size");
  if (size.width() > kMaxBMPSide || size.height() > kMaxBMPSide)
    throw PictureTooLargeError("BMP picture of " + std::to_string(size.width()) + " x " +
                               std::to_string(size.height()) + " pixels is too large");
  CheckPictureSize(size.width(), size.height(), aMaxPixels);
  // Qt's own allocation guard, in MB, set just above what the size check allows.
  reader.setAllocationLimit(int(std::min<int64_t>(aMaxPixels * 4 / (1024 * 1024) + 1, INT_MAX)));
  QImage image;
  if (!reader.read(&image))
    throw std::runtime_error("Invalid BMP file: " + reader.errorString().toStdString());
  // Pixels is sized from the decoded image, and this check holds it to the size CheckPictureSize
  // passed.
  if (image.size() != size) throw std::runtime_error("Invalid BMP file: size changed on reading");
  // ARGB32 words are 0xAARRGGBB with straight alpha, the layout of TRawPicture.
  image.convertTo(QImage::Format_ARGB32);
  TRawPicture result;
  result.Width = image.width();
  result.Height = image.height();
  result.Pixels.resize(size_t(result.Width) * size_t(result.Height));
  // Copied row by row through constScanLine, so the image's line length need not equal Width * 4.
  for (int y = 0; y < result.Height; ++y)
    std::memcpy(result.Pixels.data() + size_t(y) * size_t(result.Width), image.constScanLine(y),
                size_t(result.Width) * 4);
  return result;
}

TRawPicture DecodePicture(QByteArrayView aData, int64_t aMaxPixels) {
  switch (PictureKindOf(aData)) {
  case TPictureKind::PNG:
    return DecodePNG(aData, aMaxPixels);
  case TPictureKind::JPEG:
    return DecodeJPEG(aData, aMaxPixels);
  case TPictureKind::BMP:
    return DecodeBMP(aData, aMaxPixels);
  case TPictureKind::Unknown:
    break;
  }
  throw std::runtime_error("Unknown picture format");
}

TRawPicture ReadPictureFile(const QString& aFileName, int64_t aMaxPixels) {
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error("Cannot open picture " + aFileName.toStdString() + ": " +
                             file.errorString().toStdString());
  // No encoding of a picture within the limit comes near twice its raw size.
  const qint64 maxFileSize = aMaxPixels * 8 + (1 << 20);
  if (file.size() > maxFileSize)
    throw PictureTooLargeError("Picture file " + aFileName.toStdString() + " is too large");
  if (file.size() == 0)
    throw std::runtime_error("Picture file " + aFileName.toStdString() + " is empty");
  // Read, not mapped: a file shortened by another program while mapped would crash us.
  const QByteArray data = file.readAll();
  return DecodePicture(data, aMaxPixels);
}

bool ReadPictureFile(const QString& aFileName, TBitmap32& aBitmap, int64_t aMaxPixels,
                     QString* aError) {
  try {
    RawPictureToBitmap(ReadPictureFile(aFileName, aMaxPixels), aBitmap);
    return true;
  } catch (const std::exception& e) {
    aBitmap.Delete();
    if (aError) *aError = QString::fromUtf8(e.what());
    return false;
  }
}
