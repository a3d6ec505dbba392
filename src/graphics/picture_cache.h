// Loading picture files for display, with a disk cache of reduced copies.
//
// LoadPictureFile reads a PNG, JPEG or BMP file (recognised by content) into a bitmap;
// unless the file lies in the data folder's "Temp" folder, a picture with an opaque
// white background has that white made transparent (BlackWhiteAlpha) and, when asked,
// the picture is turned grey.
//
// LoadPictureFileSized serves pictures meant to be shown at about a given size. Large
// pictures are decoded once: the reduced copy (at least 512 pixels either way, never
// larger than the picture) is stored as a PNG in "Temp" by a background job and read
// instead of the original afterwards. A cached copy belongs to exactly one source: its
// name carries a hash of the source's full path, size and modification time and of the
// grey flag, so two files called IMG_0001.JPG in different folders, or a picture
// edited since, never get each other's copy. Copies are written atomically; one that
// cannot be read is deleted and the source is loaded instead.
//
// Both loads hold the process-wide picture lock (re-entrant) for their whole run and
// never throw: failure is false with an emptied bitmap.
#pragma once

#include <QSize>
#include <QString>

#include "graphics/raw_picture.h"

class TBitmap32;

bool LoadPictureFile(TBitmap32& aBitmap, const QString& aFileName, bool bGray,
                     int64_t aMaxPixels = kMaxPicturePixels);

bool LoadPictureFileSized(TBitmap32& aBitmap, const QString& aFileName, QSize aSize, bool bGray,
                          int64_t aMaxPixels = kMaxPicturePixels);

// aFileName with its extension replaced by "-<w>x<h>" and the extension again, each
// side rounded up to a multiple of 128 ("ruze.jpg", 300 x 200 -> "ruze-384x256.jpg").
QString PictureCacheName(const QString& aFileName, int aWidth, int aHeight);

// The file in the Temp folder that holds (or will hold) the reduced copy of aFileName
// for a display size: "<name>-<w>x<h>-<hash>.png". Empty when the source does not exist.
// Throws std::runtime_error when the Temp folder cannot be created.
QString PictureCacheFile(const QString& aFileName, QSize aSize, bool bGray);

// The size a picture of aPicture is reduced to when it is requested at aRequest, or an
// invalid QSize when it is returned as it is.
QSize ReducedPictureSize(QSize aPicture, QSize aRequest);
