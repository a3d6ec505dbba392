// Reading picture files by their content.
//
// A file is recognised by its first bytes, not by its name: PNG, JPEG and BMP are
// read, whatever extension they carry (a ".png" that really holds a JPEG loads as the
// JPEG it is). Every reader checks the size in the header against a pixel limit before
// it decodes; BMP pictures are further held to sides of at most 14999 pixels.
// Decoded pixels are straight 0xAARRGGBB words; JPEG and BMP pictures are opaque
// unless a BMP carries its own alpha.
#pragma once

#include <QByteArrayView>
#include <QString>

#include "graphics/raw_picture.h"

class TBitmap32;

enum class TPictureKind { Unknown, PNG, JPEG, BMP };

inline constexpr int kMaxBMPSide = 14999;

TPictureKind PictureKindOf(QByteArrayView aData);

// Decodes any supported picture; throws std::runtime_error (PictureTooLargeError for
// one above the limit) with an English message.
TRawPicture DecodePicture(QByteArrayView aData, int64_t aMaxPixels = kMaxPicturePixels);
TRawPicture DecodeBMP(QByteArrayView aData, int64_t aMaxPixels = kMaxPicturePixels);

// Reads a picture file; throws as DecodePicture, and for a file that cannot be read.
TRawPicture ReadPictureFile(const QString& aFileName, int64_t aMaxPixels = kMaxPicturePixels);

// The same into a bitmap; false (bitmap emptied, reason in aError when given) on any
// failure.
bool ReadPictureFile(const QString& aFileName, TBitmap32& aBitmap,
                     int64_t aMaxPixels = kMaxPicturePixels, QString* aError = nullptr);
