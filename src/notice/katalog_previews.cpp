// Pictures of catalogue pages (see katalog_previews.h).
#include "notice/katalog_previews.h"

#include "base/date_utils.h"
#include "base/rounding.h"
#include "catalog/kaleno_katalog.h"
#include "document/kaleno_drawer.h"
#include "graphics/bitmap32.h"
#include "graphics/png_io.h"
#include "notice/katalog_page_values.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

// Walks page numbers from 1 to Count() and skips any number for which PageNumber returns null. The
// result can therefore be shorter than Count(), and each copy's Number keeps the catalogue's
// numbering rather than its index in the vector.
std::vector<TKatalogPageCopy> CopyKatalogPages(const TKalenoKatalog& aKatalog) {
  std::vector<TKatalogPageCopy> result;
  for (int number = 1; number <= aKatalog.Count(); ++number)
    if (const TKalenoKatalogPage* page = aKatalog.PageNumber(number))
      result.push_back(
          {number, page->PageData(), page->Modified(), KatalogInfoForPage(aKatalog, *page)});
  return result;
}

QImage RenderKatalogPagePicture(const TKatalogPageCopy& aPage, TKatalogMirror aMirror,
                                const TThumbnailPictures& aPictures, int aWidth) {
  TKalenoDrawer drawer;
  try {
    // A page whose data throws while loading gives a null picture instead of an exception. Add
    // drops null pictures, so Get renders such a page again on every call.
    LoadKatalogPageData(drawer, aPage.Data, aPage.Number, aMirror);
  } catch (const std::exception&) {
    return {};
  }
  if (aPictures)
    drawer.FOnImageBuffer = [&aPictures](TCustomRuzozaDrawer* aSender, TDrawObject* aItem,
                                         const QString& aImageName, TBitmap32& aBuffer) {
      // Width and height are taken as absolute values and rounded, so an item with a negative
      // extent still asks for a positive size. A call without an item asks for an empty QSize.
      const QSize size =
          aItem ? QSize(Rnd(std::abs(aItem->Width)), Rnd(std::abs(aItem->Height))) : QSize();
      aPictures(aImageName, size, aSender->fGrayScale, aBuffer);
    };
  // The values object is attached to the drawer only for this exchange. It loads the page's stored
  // variables, adds the catalogue info and writes them back, then it is detached. The text objects
  // are refreshed last so they show the filled-in values.
  TNoticeValues values;
  values.SetPainter(&drawer);
  values.SetKatalog(aPage.Info);
  values.LoadStoredValues(drawer.FStoredVariables);
  values.StoreValues();
  values.SetPainter(nullptr);
  drawer.UpdateTextObjects();

  TBitmap32 sheet;
  drawer.InitOutputPrinting();
  // Widths below 8 are raised to 8; for example, aWidth 0 renders a sheet 8 pixels wide. Rendering
  // must sit between InitOutputPrinting and FinishOutputPrinting.
  const bool rendered = drawer.RenderSheetTo(sheet, std::max(8, aWidth), clWhite32, true);
  drawer.FinishOutputPrinting();
  drawer.FOnImageBuffer = nullptr;
  // copy() gives a deep copy, so the returned picture shares no data with the local sheet.
  return rendered ? sheet.Image().copy() : QImage();
}

TKatalogPreviewCache::TKatalogPreviewCache(QString aFolder, QString aKatalogFile, int aLimit)
    : fFolder(std::move(aFolder)), fLimit(std::max(1, aLimit)) {
  // The key is the first 12 hex digits of the MD5 of the lower-cased file name. The same catalogue
  // named with different letter case therefore maps to the same preview files.
  fKatalogKey = QString::fromLatin1(
      QCryptographicHash::hash(aKatalogFile.toLower().toUtf8(), QCryptographicHash::Md5)
          .toHex()
          .left(12));
  // Appends a trailing slash so FileFor can join the folder and the name directly.
  if (!fFolder.isEmpty() && !fFolder.endsWith(u'/')) fFolder += u'/';
}

QString TKatalogPreviewCache::FileFor(const TKatalogPageCopy& aPage, TKatalogMirror aMirror) const {
  if (fFolder.isEmpty()) return {};
  // A time of change of 0 or less gives the stamp "0" instead of a date.
  const QString stamp =
      aPage.Modified > 0
          ? DayNumberToDateTime(aPage.Modified).toString(QStringLiteral("yyyyMMddHHmmss"))
          : QStringLiteral("0");
  // The data's hash too: a page changed within the same second is another page.
  const QString data = QString::fromLatin1(
      QCryptographicHash::hash(aPage.Data, QCryptographicHash::Md5).toHex().left(8));
  // Key and stamp are joined without a separator, and the page number is padded to three digits.
  // For example, mirror 1 and page 7 end in "_m1_page_007.png".
  return fFolder + QStringLiteral("printPreview_%1%2_%3_m%4_page_%5.png")
                       .arg(fKatalogKey, stamp, data)
                       .arg(int(aMirror))
                       .arg(aPage.Number, 3, 10, QLatin1Char('0'));
}

QImage TKatalogPreviewCache::Find(const TKatalogPageCopy& aPage, TKatalogMirror aMirror) {
  const QString file = FileFor(aPage, aMirror);
  // Without a folder the memory key is "page/mirror", for example "7/1", so in-memory caching
  // still works with no files.
  const QString key =
      file.isEmpty() ? QStringLiteral("%1/%2").arg(aPage.Number).arg(int(aMirror)) : file;
  {
    std::lock_guard lock(fLock);
    for (const TEntry& e : fEntries)
      if (e.Key == key) return e.Picture;
  }
  // The lock is released during the file check and PNG load, so a slow disk read does not block
  // other threads' lookups.
  if (file.isEmpty() || !QFileInfo(file).isFile()) return {};
  TBitmap32 stored;
  if (!LoadPNG(file, stored)) return {};
  QImage picture = stored.Image().copy();
  std::lock_guard lock(fLock);
  fEntries.push_back({key, picture});
  while (int(fEntries.size()) > fLimit) fEntries.pop_front();
  return picture;
}

void TKatalogPreviewCache::Add(const TKatalogPageCopy& aPage, TKatalogMirror aMirror,
                               const QImage& aPicture) {
  if (aPicture.isNull()) return;
  const QString file = FileFor(aPage, aMirror);
  const QString key =
      file.isEmpty() ? QStringLiteral("%1/%2").arg(aPage.Number).arg(int(aMirror)) : file;
  {
    std::lock_guard lock(fLock);
    fEntries.push_back({key, aPicture});
    while (int(fEntries.size()) > fLimit) fEntries.pop_front();
  }
  if (!file.isEmpty()) {
    TBitmap32 picture;
    picture.AssignImage(aPicture);
    // mkpath creates the folder, including its parents, the first time a preview is saved.
    QDir().mkpath(fFolder);
    SavePNG(file, picture, false);
  }
}

QImage TKatalogPreviewCache::Get(const TKatalogPageCopy& aPage, TKatalogMirror aMirror,
                                 const TThumbnailPictures& aPictures, int aWidth) {
  // Memory and file are checked first. Only a miss renders, and the result, null or not, is handed
  // to Add.
  QImage picture = Find(aPage, aMirror);
  if (!picture.isNull()) return picture;
  picture = RenderKatalogPagePicture(aPage, aMirror, aPictures, aWidth);
  Add(aPage, aMirror, picture);
  return picture;
}

int TKatalogPreviewCache::InMemory() const {
  std::lock_guard lock(fLock);
  return int(fEntries.size());
}
