// JPEG encoding and decoding of 32-bit pixel buffers (TurboJPEG).
//
// EncodeJPEG compresses the colour of 0xAARRGGBB words at a quality of 1 ... 100
// (4:2:0 chroma, as photographs and printed notices need no more); alpha is ignored,
// callers flatten transparent pictures first. DecodeJPEG reads the header, checks the
// size against a pixel limit and only then decodes into opaque 0xFFRRGGBB words.
// Both throw std::runtime_error with the codec's message on bad input.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSize>
#include <QString>

#include "graphics/raw_picture.h"

bool IsJPEGData(QByteArrayView aData);

// aStride is the distance between rows in pixel words (>= aWidth).
QByteArray EncodeJPEG(const uint32_t* aBits, int aWidth, int aHeight, qsizetype aStride,
                      int aQuality);

TRawPicture DecodeJPEG(QByteArrayView aData, int64_t aMaxPixels = kMaxPicturePixels);

// --- TBitmap32 level --------------------------------------------------------------

class TBitmap32;

// Writes the bitmap as a JPEG file that tries to stay below a byte bound.
//
// The bound is aMaxKB KiB for 0 < aMaxKB < 4096, aMaxKB bytes from 4096 up, and 65535
// bytes for aMaxKB <= 0. With aMaxWidth and aMaxHeight both positive the picture is
// shrunk in steps of 0.92 until it fits them. Transparent parts are laid over white.
// The first attempt uses aQuality (clamped to 1 ... 100); while the result is not below
// the bound the quality drops by 20, as long as it stays above 20; the last attempt is
// kept even when still too large. Only the chosen encoding is written, atomically.
//
// Returns whether the file exists and is not empty; aFileSize (optional) receives its
// size. Throws "Empty image!" for an empty bitmap and "Failed to delete file <name>!"
// when an existing target cannot be replaced; every other failure returns false.
bool SaveJPEG(const TBitmap32& aBitmap, const QString& aFileName, int aQuality, int aMaxKB,
              int aMaxHeight, int aMaxWidth, qint64* aFileSize = nullptr);

// The byte bound SaveJPEG aims at for a given aMaxKB.
qint64 JPEGByteBound(int aMaxKB);
// The size SaveJPEG writes for a picture of aSize and the given maxima.
QSize JPEGOutputSize(QSize aSize, int aMaxHeight, int aMaxWidth);
