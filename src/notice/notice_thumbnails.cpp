/*
 * Renders a notice document into a picture as it would print and keeps that picture as a PNG file
 * so it is rendered once per version of the document. NoticeThumbnail loads the document into a
 * TKalenoDrawer and takes its description. It then tries the cache file named by
 * NoticeThumbnailCacheFile. When that file is missing or cannot be read, RenderSheet runs
 * PrepareNoticeForPrint to install the picture lookup and fill stored values through
 * TNoticeValues, renders the sheet and the result is saved. An exception anywhere gives an empty
 * result.
 */
#include "notice/notice_thumbnails.h"

#include "base/data_folders.h"
#include "base/debug_log.h"
#include "base/rounding.h"
#include "document/kaleno_drawer.h"
#include "graphics/bitmap32.h"
#include "graphics/png_io.h"
#include "notice/notice_values.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

void PrepareNoticeForPrint(TCustomRuzozaDrawer& aDrawer, const TThumbnailPictures& aPictures) {
  // Without a lookup the drawer's image callback is left as it was.
  if (aPictures)
    aDrawer.FOnImageBuffer = [aPictures](TCustomRuzozaDrawer* aSender, TDrawObject* aItem,
                                         const QString& aImageName, TBitmap32& aBuffer) {
      // Absolute sizes are used, so an item with a negative width or height still asks for a
      // positive size; with no item the invalid QSize asks for the picture unsized.
      const QSize size =
          aItem ? QSize(Rnd(std::abs(aItem->Width)), Rnd(std::abs(aItem->Height))) : QSize();
      aPictures(aImageName, size, aSender->fGrayScale, aBuffer);
    };
  // The values stored in the document fill its placeholders, as in the editor.
  TNoticeValues values;
  // StoreValues returns at once without a painter, so the drawer is attached first and detached at
  // the end, leaving the local TNoticeValues with no pointer to it.
  values.SetPainter(&aDrawer);
  values.LoadStoredValues(aDrawer.FStoredVariables);
  values.StoreValues();
  values.SetPainter(nullptr);
}

namespace {

// The sheet with its longer side aSide long, as printed.
QImage RenderSheet(TKalenoDrawer& aDrawer, int aSide, const TThumbnailPictures& aPictures) {
  const int w = aDrawer.InnerWidth(), h = aDrawer.InnerHeight();
  if (w < 1 || h < 1) return {};
  // The longer side gets aSide and the width follows the proportions: inner 100×200 with aSide 300
  // gives width Rnd(300·100/200) = 150; 200×100 gives 300. std::max keeps at least one pixel.
  const int width = std::max(1, w >= h ? aSide : int(Rnd(double(aSide) * w / h)));
  PrepareNoticeForPrint(aDrawer, aPictures);

  TBitmap32 sheet;
  aDrawer.InitOutputPrinting();
  const bool rendered = aDrawer.RenderSheetTo(sheet, width, clWhite32, true);
  aDrawer.FinishOutputPrinting();
  // The callback holds a copy of aPictures; it is cleared once the sheet is drawn.
  aDrawer.FOnImageBuffer = nullptr;
  // QImage::copy makes a deep copy, so the returned image does not share pixels with the local
  // bitmap.
  return rendered ? sheet.Image().copy() : QImage();
}

} // namespace

QString NoticeThumbnailCacheFile(const QString& aFileName, int aSide) {
  const QFileInfo info(aFileName);
  if (!info.isFile()) return {};
  const QString folder = AppDataSubfolder(u"Nahledy");
  if (folder.isEmpty()) return {};
  // Path, size, modification time in milliseconds and side all enter the key, so a changed
  // document or another size gives another SHA-1 and another file.
  const QString key = QStringLiteral("%1|%2|%3|%4")
                          .arg(info.absoluteFilePath())
                          .arg(info.size())
                          .arg(info.lastModified().toMSecsSinceEpoch())
                          .arg(aSide);
  return folder +
         QString::fromLatin1(
             QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex()) +
         QStringLiteral(".png");
}

TNoticeThumbnail NoticeThumbnail(const QString& aFileName, int aSide,
                                 const TThumbnailPictures& aPictures) {
  TNoticeThumbnail result;
  try {
    TKalenoDrawer drawer;
    // The document is loaded even when the cache holds the picture, because the description comes
    // from it.
    if (!drawer.LoadFromFile(aFileName)) return result;
    result.Description = drawer.FDescription.trimmed();
    const QString cache = NoticeThumbnailCacheFile(aFileName, aSide);
    TBitmap32 stored;
    // A cache file that fails to load falls through to rendering, and the new render overwrites
    // it.
    if (!cache.isEmpty() && QFileInfo(cache).isFile() && LoadPNG(cache, stored)) {
      result.Picture = stored.Image().copy();
      return result;
    }
    result.Picture = RenderSheet(drawer, aSide, aPictures);
    if (!result.Picture.isNull() && !cache.isEmpty()) {
      TBitmap32 picture;
      picture.AssignImage(result.Picture);
      // A failed save is not reported; the rendered picture is still returned.
      SavePNG(cache, picture, false);
    }
  } catch (...) {
    DebugLogCurrentException(u"NoticeThumbnail.EXCEPTION");
    // Both picture and description are reset, so a partly filled result never leaves.
    result = {};
  }
  return result;
}
