// PNG encoding and decoding of 32-bit pixel buffers.
//
// The encoder writes 8-bit RGB or RGBA PNGs tuned for speed (fastest zlib level, one
// cheap row filter): pictures of the program are written often (undo snapshots,
// pictures embedded in documents, cached reduced copies) and read rarely. Alpha is
// written exactly as stored in the pixel words.
//
// The decoder accepts every PNG colour type and bit depth and returns straight
// 0xAARRGGBB words; it checks the header size against a pixel limit before it
// allocates the picture. Both throw std::runtime_error with an English message on
// bad input; nothing is left half-written.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

#include "graphics/raw_picture.h"

// True when aData starts with the PNG signature.
bool IsPNGData(QByteArrayView aData);

// aStride is the distance between rows in pixel words (>= aWidth).
QByteArray EncodePNG(const uint32_t* aBits, int aWidth, int aHeight, qsizetype aStride,
                     bool bAlpha);

TRawPicture DecodePNG(QByteArrayView aData, int64_t aMaxPixels = kMaxPicturePixels);

// Decodes every row of the PNG and keeps none, so a picture can be checked for
// damage without the memory of its pixels. Throws like DecodePNG.
void VerifyPNG(QByteArrayView aData, int64_t aMaxPixels = kMaxPicturePixels);

// --- TBitmap32 level --------------------------------------------------------------
//
// These never throw: failure is the result false (and an emptied bitmap for readers).
// Files are written atomically under a temporary name beside the target.

class TBitmap32;

// Writes the bitmap's colour (and, with bAlpha, its alpha) as a PNG file; true when
// the file exists afterwards.
bool SavePNG(const QString& aFileName, const TBitmap32& aBitmap, bool bAlpha);
// The same into memory (undo snapshots, pictures embedded in documents).
bool BitmapToPNG(QByteArray& aPng, const TBitmap32& aBitmap, bool bAlpha);
// Reads a PNG with its transparency into aBitmap (outer colour opaque white). False
// for a missing, unreadable or oversized file; the bitmap is then empty.
bool LoadPNG(const QString& aFileName, TBitmap32& aBitmap, int64_t aMaxPixels = kMaxPicturePixels);
bool PNGToBitmap(QByteArrayView aPng, TBitmap32& aBitmap, int64_t aMaxPixels = kMaxPicturePixels);
// DecodePNG straight into the bitmap's own pixels (no second copy of a large
// picture); throws like DecodePNG and leaves the bitmap empty then.
void DecodePNGToBitmap(QByteArrayView aData, TBitmap32& aBitmap,
                       int64_t aMaxPixels = kMaxPicturePixels);

// Saves in the background: takes the bitmap (the caller's pointer becomes null), queues
// the save on the job queue and frees the bitmap afterwards. Errors go to the debug log.
void thSavePNGBitmap(const QString& aFileName, std::unique_ptr<TBitmap32>& aBitmap, bool bAlpha);

// Copies decoded pixels into a bitmap (outer colour opaque white).
void RawPictureToBitmap(const TRawPicture& aPicture, TBitmap32& aBitmap);
// Writes aData to aFileName through a temporary file beside it; false on any error.
bool WriteFileAtomically(const QString& aFileName, QByteArrayView aData);
