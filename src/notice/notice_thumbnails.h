// Small pictures of notice documents for the lists that offer samples,
// templates and designs to choose from.
//
// A thumbnail is the sheet as printed - the values stored in the document
// filled in, pictures found by the given lookup, else taken from the
// document itself - with its longer side aSide pixels long. Rendered
// thumbnails are kept as PNG files in the data folder's "Nahledy" folder,
// named after the document's path, size and time of change, so a document is
// rendered once until it changes. Everything here may run on any thread; the
// lookup must too.
#pragma once

#include <QImage>
#include <QString>

#include <functional>

class TBitmap32;
class TCustomRuzozaDrawer;

// Loads the picture a name in a document stands for (sized when aSize is
// valid); false when none is found.
using TThumbnailPictures =
    std::function<bool(const QString& aImageName, QSize aSize, bool bGray, TBitmap32& aBitmap)>;

// Readies a loaded document to be drawn as printed: its pictures are looked up
// through aPictures (when given) and its stored values fill its placeholders.
void PrepareNoticeForPrint(TCustomRuzozaDrawer& aDrawer, const TThumbnailPictures& aPictures);

// What a list shows of a document: its picture and its description ("Vzor
// parte - Josef Dvořák"). Both empty when the document cannot be read.
struct TNoticeThumbnail {
  QImage Picture;
  QString Description;
};

// The cache file of a document's thumbnail; empty when the document does not
// exist or the cache folder cannot be made.
QString NoticeThumbnailCacheFile(const QString& aFileName, int aSide);

// The document read and its picture taken from the cache, rendered and stored
// there when missing.
TNoticeThumbnail NoticeThumbnail(const QString& aFileName, int aSide,
                                 const TThumbnailPictures& aPictures);
