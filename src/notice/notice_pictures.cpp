// The pictures of a notice without widgets (see notice_pictures.h).
#include "notice/notice_pictures.h"

#include "base/content_install.h"
#include "base/debug_log.h"
#include "base/rounding.h"
#include "base/text_utils.h"
#include "document/draw_object.h"
#include "document/image_object.h"
#include "document/ruzoza_drawer.h"
#include "graphics/bitmap32.h"
#include "graphics/hsl_color.h"
#include "graphics/picture_cache.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRectF>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

// ---- which items are the pictures ---------------------------------------------------

namespace {

// Leading and trailing blanks are ignored, so " %KATALOG.IMAGE01%" still counts as a placeholder.
bool IsPlaceholderName(const QString& aName) {
  const QStringView name = TrimBlanks(aName);
  return name.startsWith(u'%');
}

// Placeholder names stand for variables, not files, so they are never treated as picture names to
// look up.
bool HasPictureName(const TDrawObject& aItem) {
  return IsNotBlank(aItem.ImageName) && !IsPlaceholderName(aItem.ImageName);
}

// Upper first among items of equal standing: highest ZOrder, then the top.
bool DrawnBefore(const TDrawObject* a, const TDrawObject* b) {
  // A higher ZOrder decides first.
  if (a->ZOrder != b->ZOrder) return a->ZOrder > b->ZOrder;
  // With equal ZOrder, the smaller y counts as upper. The comparison is strict, so an exact tie
  // keeps the item already chosen.
  return a->DrawRectangle().y() < b->DrawRectangle().y();
}

} // namespace

// Slot 6 is reached through NoticePhotoNumber. Any number outside 1..6 yields an empty string. For
// example, 3 gives "obrazek3".
QString PictureSlotName(int aNumber) {
  switch (aNumber) {
  case 1:
    return QStringLiteral("symbol");
  case 2:
  case 3:
  case 4:
  case 5:
    return QStringLiteral("obrazek%1").arg(aNumber);
  case NoticePhotoNumber:
    return QStringLiteral("foto");
  default:
    return {};
  }
}

int PictureSlotOf(const TDrawObject& aItem) {
  // A caption excludes the item even when it carries a slot name such as "symbol". Layer 0 and
  // negative layers are excluded as well.
  if (aItem.LayerIndex < 1 || IsNotBlank(aItem.PrimaryCaption) ||
      IsNotBlank(aItem.SecondaryCaption))
    return 0;
  // Trimming and the case-insensitive comparison make " Symbol" bind to slot 1.
  const QString name = aItem.Name.trimmed();
  if (name.isEmpty()) return 0;
  for (int n = 1; n <= NoticePictureSlotCount; ++n)
    if (name.compare(PictureSlotName(n), Qt::CaseInsensitive) == 0) return n;
  return 0;
}

// This guard also keeps 0 out: without it, every unbound item (slot 0) would match.
TDrawObject* FindImageObject(const TCustomRuzozaDrawer& aDrawer, int aNumber) {
  if (aNumber < 1 || aNumber > NoticePictureSlotCount) return nullptr;
  TDrawObject* result = nullptr;
  for (TDrawObject* item : aDrawer.DrawList())
    if (PictureSlotOf(*item) == aNumber && (!result || DrawnBefore(item, result))) result = item;
  return result;
}

TDrawObject* AddPhotoSlot(TCustomRuzozaDrawer& aDrawer) {
  // The max(1, ...) keeps sizes positive for an empty sheet. For an inner size of 700 x 1000:
  // height 135, width 108, margins 56 and 80, candidate x values 296, 56 and 536, and a step of
  // 20.
  const double sheetWidth = std::max(1, aDrawer.InnerWidth());
  const double sheetHeight = std::max(1, aDrawer.InnerHeight());
  const double height = std::round(sheetHeight * 0.135);
  const double width = std::round(height * 0.8);
  const double marginX = std::round(sheetWidth * 0.08), marginY = std::round(sheetHeight * 0.08);
  // Only visible items above layer 1 block a place. They are normalized so that negative widths or
  // heights still give correct overlaps.
  std::vector<QRectF> taken;
  for (const TDrawObject* item : aDrawer.DrawList())
    if (item->LayerIndex > 1 && item->Visible)
      taken.push_back(QRectF(item->X, item->Y, item->Width, item->Height).normalized());
  // QRectF::intersects needs an overlap of non-zero area, so a place that only touches an item's
  // edge still counts as free.
  auto isFree = [&](const QRectF& aPlace) {
    return std::none_of(taken.begin(), taken.end(),
                        [&](const QRectF& r) { return r.intersects(aPlace); });
  };
  // This is the fallback when no row has a free place.
  QPointF place(marginX, marginY);
  const double xs[] = {std::round((sheetWidth - width) / 2), marginX, sheetWidth - marginX - width};
  const double step = std::max(1.0, std::round(sheetHeight * 0.02));
  bool found = false;
  // Rows are tried from the top, and within each row the middle first. The break only leaves the
  // inner loop, which is why found also ends the outer one. With the sizes above, y runs 80, 100,
  // .. 780, since 780 + 135 <= 920.
  for (double y = marginY; !found && y + height <= sheetHeight - marginY; y += step)
    for (double x : xs)
      if (isFree(QRectF(x, y, width, height))) {
        place = QPointF(x, y);
        found = true;
        break;
      }
  // The drawer creates the item and owns it.
  auto* item = aDrawer.Add<TImageObject>();
  item->Name = PictureSlotName(NoticePhotoNumber);
  item->LayerIndex = 3;
  // An empty ImageName keeps the new slot out of MissingPictures. InSize 0 means it is not
  // mirrored, and its black colour reads as TintNone on the tint slider.
  item->ImageName.clear();
  item->PrimaryCaption.clear();
  item->SecondaryCaption.clear();
  item->Color = clBlack32;
  item->Angle = 0;
  item->InSize = 0;
  item->OutSize = 0;
  item->ZOrder = 5;
  // The bounds are set last, after all other properties.
  item->SetBounds(place.x(), place.y(), width, height);
  return item;
}

std::vector<TMissingPicture> MissingPictures(const TCustomRuzozaDrawer& aDrawer,
                                             TNoticePictureFiles& aFiles) {
  std::vector<TMissingPicture> result;
  for (TDrawObject* item : aDrawer.DrawList()) {
    // Blank and placeholder names are skipped.
    if (!HasPictureName(*item)) continue;
    // The document's own copy shows wherever the document goes.
    if (const int at = aDrawer.FPictureStore.IndexOf(item->ImageName);
        at >= 0 && aDrawer.FPictureStore.CanShow(at))
      continue;
    // GetImageFileName caches each answer, so calling this repeatedly for the same names is cheap.
    // An item without a slot name is listed with Number 0.
    if (aFiles.GetImageFileName(item->ImageName).isEmpty())
      result.push_back({item, item->ImageName.trimmed(), PictureSlotOf(*item)});
  }
  return result;
}

// ---- the controls of a picture panel ------------------------------------------------

bool IsPictureMirrored(const TDrawObject& aItem) {
  // Any positive InSize counts as mirrored.
  return aItem.InSize > 0;
}

void TogglePictureMirror(TDrawObject& aItem) {
  // The value is normalized to 1 or 0, so an InSize of 3 toggles to 0.
  aItem.InSize = IsPictureMirrored(aItem) ? 0 : 1;
}

int PictureAlpha(const TDrawObject& aItem) {
  return int(AlphaComponent(aItem.Color));
}

void SetPictureAlpha(TDrawObject& aItem, int aAlpha) {
  // Clamping comes before the uint8_t cast. Without it, 300 would wrap to 44; with it, 300 becomes
  // 255 and -5 becomes 0.
  aItem.Color = SetAlpha(aItem.Color, uint8_t(std::clamp(aAlpha, 0, 255)));
}

THsl255 ColorToHsl(TColor32 aColor) {
  const THsl hsl = RgbToHsl(aColor);
  // Each component is scaled to 0..255 and rounded. The % 256 keeps the hue inside the slider's
  // range.
  return {Rnd(hsl.H * 255) % 256, Rnd(hsl.S * 255), Rnd(hsl.L * 255)};
}

TColor32 HslToColor(THsl255 aHsl, uint8_t aAlpha) {
  const double h = std::clamp(aHsl.H, 0, 255) / 256.0; // 256 steps round the circle
  const double s = std::clamp(aHsl.S, 0, 255) / 255.0, l = std::clamp(aHsl.L, 0, 255) / 255.0;
  const auto channel = hsl_detail::HueToChannel;
  double r = l, g = l, b = l;
  // At zero saturation all three channels equal the lightness. For example, L = 128 gives the grey
  // (128, 128, 128).
  if (s > 0) {
    // p and q bound each channel, and the three channels are taken a third of a turn apart on the
    // hue circle.
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    const double p = 2 * l - q;
    r = channel(p, q, h + 1.0 / 3);
    g = channel(p, q, h);
    b = channel(p, q, h - 1.0 / 3);
  }
  return Color32(uint8_t(Rnd(r * 255)), uint8_t(Rnd(g * 255)), uint8_t(Rnd(b * 255)), aAlpha);
}

int TintSliderValue(TColor32 aColor) {
  const int r = int(RedComponent(aColor)), g = int(GreenComponent(aColor)),
            b = int(BlueComponent(aColor));
  // This test comes before the black-and-white one, so (0, 0, 1), whose sum is 1, passes on. Black
  // (0, 0, 0), and also (255, 1, 0) with a sum of 256, give TintNone.
  if ((r + g + b) % 256 == 0 || (r == 192 && g == 192 && b == 192)) return TintNone;
  // The mask drops the alpha byte, so transparency does not affect the match.
  if ((aColor & 0x00FFFFFFu) == 0x000001u) return TintBlackWhite;
  return ColorToHsl(aColor).H;
}

TColor32 TintColorForSlider(int aValue, TColor32 aCurrent) {
  const uint8_t alpha = AlphaComponent(aCurrent);
  // Black has a sum of 0, so TintSliderValue reads it back as TintNone.
  if (aValue < 0) return SetAlpha(clBlack32, alpha);
  // This colour reads back as TintBlackWhite.
  if (aValue == 0) return SetAlpha(0x000001u, alpha);
  // Values above 255 are capped. For example, 128 gives HslToColor({128, 200, 100}).
  return HslToColor({std::min(aValue, 255), 200, 100}, alpha);
}

int PictureStep(double aPaperHeight, double aDrawerPixelHeight) {
  // !(x > 0) also rejects NaN. For example, a paper height of 2970 over 594 pixels gives a step of
  // 50.
  if (!(aDrawerPixelHeight > 0) || !std::isfinite(aPaperHeight)) return 10;
  // The clamp keeps the step at least 1 and keeps the int conversion within range.
  return int(std::clamp<long long>(Rnd(aPaperHeight / aDrawerPixelHeight * 10), 1, 100000));
}

void ResizePicture(TDrawObject& aItem, int aDirection, int aStep) {
  // Only the sign of aDirection matters; zero changes nothing.
  if (aDirection == 0) return;
  // Width always changes by 10, whatever aStep is.
  const double dw = aDirection > 0 ? 10 : -10;
  const double dh = aDirection > 0 ? aStep : -aStep;
  // A picture never shrinks below one unit; it could not be picked again.
  const double width = std::max(1.0, aItem.Width + dw), height = std::max(1.0, aItem.Height + dh);
  // The shift uses the size after clamping, so the centre stays put. A 5-wide item that shrinks
  // becomes 1 wide and moves right by 2.
  aItem.X -= (width - aItem.Width) / 2;
  aItem.Y -= (height - aItem.Height) / 2;
  aItem.Width = width;
  aItem.Height = height;
}

void MoveItemByTag(TDrawObject& aItem, int aTag, int aStep) {
  // Any other tag leaves the item where it is. Y grows downward, which is why tag 8 subtracts.
  switch (aTag) {
  case 8:
    aItem.Y -= aStep;
    break;
  case 2:
    aItem.Y += aStep;
    break;
  case 4:
    aItem.X -= aStep;
    break;
  case 6:
    aItem.X += aStep;
    break;
  default:
    break;
  }
}

// ---- picture names to files ------------------------------------------------------------

namespace {

QString FolderPath(const QString& aFolder) {
  const QString folder = aFolder.trimmed();
  if (folder.isEmpty()) return {};
  // For example, "C:\Obrazky\" becomes "C:/Obrazky". An empty result lets callers skip the folder.
  return QDir::cleanPath(QDir::fromNativeSeparators(folder));
}

bool IsPictureFile(const QString& aName) {
  const QString suffix = QFileInfo(aName).suffix().toLower();
  // The suffix is compared in lower case. Only these four extensions count as pictures.
  return suffix == u"png" || suffix == u"bmp" || suffix == u"jpeg" || suffix == u"jpg";
}

QStringList ListPictures(const QString& aFolder) {
  QStringList result;
  // A missing folder, or one that is not a folder, yields an empty list.
  if (aFolder.isEmpty() || !QFileInfo(aFolder).isDir()) return result;
  QDirIterator it(aFolder, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    if (IsPictureFile(file)) result << file;
  }
  // Sorting makes the list independent of directory order, so UpdateImageCache's comparison only
  // notices real changes.
  result.sort(Qt::CaseInsensitive);
  return result;
}

} // namespace

void TNoticePictureFiles::SetImageSourcePath(const QString& aFolder) {
  std::lock_guard lock(fLock);
  fImageSourcePath = FolderPath(aFolder);
}

QString TNoticePictureFiles::GetImageSourcePath() const {
  std::lock_guard lock(fLock);
  return fImageSourcePath;
}

void TNoticePictureFiles::SetRootFolder(const QString& aFolder) {
  std::lock_guard lock(fLock);
  fRootFolder = FolderPath(aFolder);
}

QString TNoticePictureFiles::GetRootFolder() const {
  std::lock_guard lock(fLock);
  return fRootFolder;
}

QString TNoticePictureFiles::GetBundledFolder() const {
  std::lock_guard lock(fLock);
  return fBundledFolder;
}

void TNoticePictureFiles::SetBundledFolder(const QString& aFolder) {
  std::lock_guard lock(fLock);
  fBundledFolder = FolderPath(aFolder);
}

void TNoticePictureFiles::SetAlterFilePaths(const QStringList& aFolders) {
  std::lock_guard lock(fLock);
  fAlterFilePaths.clear();
  for (const QString& folder : aFolders)
    if (const QString path = FolderPath(folder); !path.isEmpty()) fAlterFilePaths << path;
  fAlterFileNames.clear();
}

bool TNoticePictureFiles::UpdateImageCache() {
  DebugLog(u"ParteForm", u"UpdateImageCache");
  std::lock_guard lock(fLock);
  QStringList images = ListPictures(fBundledFolder);
  QSet<QString> listed;
  // File names are compared in lower case, so a file in the pictures folder whose name matches a
  // bundled picture in any letter case is left out.
  for (const QString& file : images) listed.insert(QFileInfo(file).fileName().toLower());
  for (const QString& file : ListPictures(fImageSourcePath))
    if (!listed.contains(QFileInfo(file).fileName().toLower())) images << file;
  // The folder indexes are cleared even when the list is unchanged, so the next lookups rescan the
  // folders.
  fIndexes.clear();
  if (images == fImages) return false;
  fImages = images;
  // New pictures may be the ones searched for in vain before.
  for (auto it = fImageFiles.begin(); it != fImageFiles.end();)
    it = it.value().isEmpty() ? fImageFiles.erase(it) : std::next(it);
  return true;
}

QStringList TNoticePictureFiles::Images() const {
  std::lock_guard lock(fLock);
  return fImages;
}

QStringList TNoticePictureFiles::NameParts(const QString& aFileName) {
  QStringList parts;
  for (const QString& part :
       aFileName.trimmed().split(QRegularExpression(QStringLiteral("[\\\\/]")))) {
    if (part.isEmpty() || part == u".") continue;
    if (part == u"..") return {};
    parts << part;
  }
  return parts;
}

TNoticePictureFiles::TFolderIndex& TNoticePictureFiles::Index(const QString& aFolder,
                                                              bool bRecursive) {
  // The "|r" or "|" suffix keeps recursive and flat scans of the same folder apart. The caller
  // must hold fLock, since fIndexes is shared.
  TFolderIndex& index =
      fIndexes[aFolder + (bRecursive ? QStringLiteral("|r") : QStringLiteral("|"))];
  if (index.Scanned) return index;
  // The index is marked as scanned before the folder check, so a missing folder is not probed
  // again until UpdateImageCache clears fIndexes.
  index.Scanned = true;
  if (!QFileInfo(aFolder).isDir()) return index;
  QDirIterator it(aFolder, QDir::Files,
                  bRecursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
  while (it.hasNext()) {
    const QString file = it.next();
    const QString name = it.fileName();
    // One name can occur in several subfolders; every path is kept in iteration order.
    index.ByName[name] << file;
    index.ByLowerName[name.toLower()] << file;
  }
  return index;
}

QString TNoticePictureFiles::FindInFolder(const QString& aFolder, const QStringList& aParts,
                                          bool bRecursive) {
  // An unset folder yields nothing.
  if (aFolder.isEmpty() || aParts.isEmpty()) return {};
  // The name as a path below the folder ("Krize\kriz.png").
  if (aParts.size() > 1) {
    const QString direct = aFolder + u'/' + aParts.join(u'/');
    // This tries the exact path below the folder before falling back to the index.
    if (QFileInfo(direct).isFile()) return direct;
  }
  TFolderIndex& index = Index(aFolder, bRecursive);
  const QString& name = aParts.last();
  auto pick = [&](const QStringList& aFiles) -> QString {
    if (aFiles.isEmpty()) return {};
    // Prefer the file whose folders match the name's folders.
    if (aParts.size() > 1) {
      // The leading "/" keeps "Krize/kriz.png" from matching ".../xKrize/kriz.png".
      const QString tail = u'/' + aParts.join(u'/');
      for (const QString& file : aFiles)
        if (file.endsWith(tail, Qt::CaseInsensitive)) return file;
    }
    return aFiles.first();
  };
  // An exact-case match is tried first, then the lower-case index.
  if (QString found = pick(index.ByName.value(name)); !found.isEmpty()) return found;
  return pick(index.ByLowerName.value(name.toLower()));
}

QString TNoticePictureFiles::Resolve(const QStringList& aParts) {
  // The order matters: the pictures folder, then the root folder, then the bundled folder. Called
  // under fLock.
  const QStringList folders = {fImageSourcePath, fRootFolder, fBundledFolder};
  QStringList png = aParts;
  // contains() is used rather than a suffix test. "kriz.jpg" becomes "kriz.png", and "a.b.jpg"
  // becomes "a.b.png".
  const bool tryPng = !aParts.last().contains(QStringLiteral(".png"), Qt::CaseInsensitive);
  if (tryPng) png.last() = QFileInfo(aParts.last()).completeBaseName() + QStringLiteral(".png");
  // All three folders are tried with the stored name before any is tried with the .png variant.
  for (const QString& folder : folders)
    if (QString found = FindInFolder(folder, aParts, true); !found.isEmpty()) return found;
  if (tryPng)
    for (const QString& folder : folders)
      if (QString found = FindInFolder(folder, png, true); !found.isEmpty()) return found;

  const QString key = aParts.join(u'/').toLower();
  // A remembered find is reused only while the file still exists; a stale entry is erased.
  if (auto it = fAlterFileNames.find(key); it != fAlterFileNames.end()) {
    if (QFileInfo(it.value()).isFile()) return it.value();
    fAlterFileNames.erase(it);
  }
  // Only successful finds are remembered, and the .png variant is not tried in the alternative
  // folders.
  for (const QString& folder : fAlterFilePaths) {
    if (!QFileInfo(folder).isDir()) continue;
    DebugLog(u"ParteForm", QStringLiteral("GetImageFileName: searching %1").arg(folder));
    // Short paths are drive roots and the like: their subfolders are not searched.
    if (QString found = FindInFolder(folder, aParts, folder.size() > 16); !found.isEmpty()) {
      fAlterFileNames.insert(key, found);
      return found;
    }
  }
  return {};
}

QString TNoticePictureFiles::GetImageFileName(const QString& aFileName) {
  const QString name = aFileName.trimmed();
  if (name.isEmpty()) return {};
  const QStringList parts = NameParts(name);
  // A refused name is not cached.
  if (parts.isEmpty()) {
    DebugLog(u"ParteForm", QStringLiteral("GetImageFileName: %1 refused").arg(name));
    return {};
  }
  const QString asPath = QDir::fromNativeSeparators(name);
  // An existing absolute path is returned without the lock or the cache. If it is missing, the
  // search goes on by parts, so "C:\Obrazky\kriz.png" from another system can still be found
  // through its file part.
  if (name.startsWith(u'/') || QDir::isAbsolutePath(asPath))
    if (QFileInfo(asPath).isFile()) return asPath;

  std::lock_guard lock(fLock);
  // The cache key is lower case, so names that differ only in letter case share one entry.
  const QString key = name.toLower();
  if (auto it = fImageFiles.constFind(key); it != fImageFiles.constEnd()) {
    // A cached file that has gone is looked for again.
    if (it.value().isEmpty() || QFileInfo(it.value()).isFile()) return it.value();
  }
  const QString found = Resolve(parts);
  // Both finds and failures are cached. A failure stays cached until UpdateImageCache sees the
  // picture list change.
  fImageFiles.insert(key, found);
  if (found.isEmpty())
    DebugLog(u"ParteForm", QStringLiteral("GetImageFileName: %1 FAILED").arg(name));
  else
    DebugLog(u"ParteForm", QStringLiteral("GetImageFileName: %1 found as %2").arg(name, found));
  return found;
}

TNoticePictureFiles::TFileStamp TNoticePictureFiles::StampOf(const QString& aFile) {
  const QFileInfo info(aFile);
  // A missing file gets the default stamp (size -1, null time).
  if (!info.isFile()) return {};
  return {info.size(), info.lastModified()};
}

bool TNoticePictureFiles::LoadPicture(const QString& aImageName, QSize aSize, bool bGray,
                                      TBitmap32& aBitmap) {
  // The bitmap is emptied first, so every failing return leaves it empty.
  aBitmap.SetSize(0, 0);
  const QString file = GetImageFileName(aImageName);
  if (file.isEmpty()) return false;
  const TFileStamp stamp = StampOf(file);
  {
    std::lock_guard lock(fLock);
    // A failure is skipped only while the file's size and time are unchanged; a changed file is
    // tried again.
    if (auto it = fFailedLoads.constFind(file); it != fFailedLoads.constEnd()) {
      if (it.value() == stamp) return false;
      fFailedLoads.remove(file);
    }
  }
  DebugLog(u"ParteForm", QStringLiteral("Loading file %1").arg(file));
  // The lock is not held while the file loads, so other threads can resolve names in the meantime.
  const bool loaded = aSize.isValid() && !aSize.isEmpty()
                          ? LoadPictureFileSized(aBitmap, file, aSize, bGray)
                          : LoadPictureFile(aBitmap, file, bGray);
  // A load that reports success but leaves the bitmap empty is treated as a failure.
  if (loaded && !aBitmap.Empty()) return true;
  aBitmap.SetSize(0, 0);
  std::lock_guard lock(fLock);
  // The stamp recorded is the one taken before loading.
  fFailedLoads.insert(file, stamp);
  DebugLog(u"ParteForm", QStringLiteral("PainterGetImage: %1 cannot be read").arg(file));
  return false;
}

bool DocumentCarriesPicture(const TCustomRuzozaDrawer& aDrawer, TNoticePictureFiles& aFiles,
                            const QString& aImageName) {
  // A picture held in the document's own picture store counts as carried.
  if (aDrawer.FPictureStore.IndexOf(aImageName) >= 0) return true;
  const QString file = aFiles.GetImageFileName(aImageName);
  // A name that resolves to no file counts as carried too.
  return file.isEmpty() || !IsBundledContentFile(file);
}
