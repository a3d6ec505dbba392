// Pictures with more pixels than the program takes (kMaxPicturePixels): their
// size from the file's header, the reason in the user's words, and a reduced
// copy at the largest size within the limit.
//
// PictureFileSize reads only the header (PNG, JPEG, BMP by content), so it is
// cheap enough for every picture a window lists. ReducePictureFile never holds
// the full picture: a PNG is read row by row and each row added into the rows
// of the reduced picture (every source pixel counts once, in the reduced pixel
// it falls into); a JPEG is decoded at the largest of the decoder's own scales
// (1/8 steps) that fits the limit. Interlaced PNGs and BMPs cannot be reduced
// this way and give an error. Alpha is averaged as it is stored (straight).
#pragma once

#include "graphics/raw_picture.h"

#include <QSize>
#include <QString>

// The size the file's header announces; an invalid QSize when the file is no
// picture the program reads or cannot be opened.
QSize PictureFileSize(const QString& aFileName);

// Whether the picture has more pixels than aMaxPixels (or a side the readers
// refuse); aSize receives the header's size when given.
bool PictureFileTooLarge(const QString& aFileName, int64_t aMaxPixels = kMaxPicturePixels,
                         QSize* aSize = nullptr);

// The largest size of aSize's proportions with at most aMaxPixels pixels and
// sides of at least 1; aSize itself when it fits.
QSize ReducedPictureSize(QSize aSize, int64_t aMaxPixels = kMaxPicturePixels);

// The picture at ReducedPictureSize (JPEG: the decoder's scale at or below it).
// Throws std::runtime_error with an English message when it cannot be done.
TRawPicture ReducePictureFile(const QString& aFileName, int64_t aMaxPixels = kMaxPicturePixels);

// "Obrázek „a.png“ má 20 000 × 20 000 bodů (400 milionů); program pracuje
// nejvýše se 100 miliony bodů." for the user.
QString PictureTooLargeText(const QString& aName, QSize aSize,
                            int64_t aMaxPixels = kMaxPicturePixels);
// The question that offers the reduction: the reason and the size it would get.
QString ReducePictureQuestion(const QString& aName, QSize aSize,
                              int64_t aMaxPixels = kMaxPicturePixels);
// Why a picture file cannot be read, in Czech: missing, too large, or not a
// picture the program reads (aName is how the file is named to the user).
QString PictureReadProblemText(const QString& aFileName, const QString& aName);
