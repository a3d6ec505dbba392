/*
 * Loads picture files into bitmaps under one process-wide recursive lock, and keeps reduced copies
 * in the Temp folder for pictures meant for a given display size. LoadPictureFileSized first reads
 * a copy named by PictureCacheFile as it is. Failing that, it loads the source through
 * LoadPictureFile and asks ReducedPictureSize whether a smaller copy is worth making. If so, it
 * draws the copy, returns it, and hands it to thSavePNGBitmap to be written by a background job.
 */
#include "graphics/picture_cache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <mutex>

#include "base/data_folders.h"
#include "base/debug_log.h"
#include "base/rounding.h"
#include "graphics/bitmap32.h"
#include "graphics/gr32_utils.h"
#include "graphics/picture_io.h"
#include "graphics/png_io.h"
#include "graphics/resamplers.h"

namespace {

// Created on first use; recursive because LoadPictureFileSized holds it while it calls
// LoadPictureFile, which takes it again.
std::recursive_mutex& PictureLock() {
  static std::recursive_mutex lock;
  return lock;
}

// Any fraction rounds up through the added 0.99999: 300 gives 2.34 + 0.99999, truncated to 3, so
// 384; 128 stays 128 and 0 gives 0.
int RoundUpTo128(int aValue) {
  return int(aValue / 128.0 + 0.99999) * 128;
}

// Grows a side by an eighth, by at least one pixel so small sizes cannot stall.
int Grow(int aValue) {
  // 400 gives 450; 1 gives 2 through the + 1.
  return std::max(Rnd(aValue * 1.125), aValue + 1);
}

bool IsInTempFolder(const QString& aFileName) {
  try {
    // Both folders end in a slash, so a sibling such as "Temp2" does not pass as lying in "Temp";
    // if TempFolder throws, the file counts as outside it.
    const QString temp = QDir::cleanPath(TempFolder()) + u'/';
    const QString folder = QDir::cleanPath(QFileInfo(aFileName).absolutePath()) + u'/';
    return folder.startsWith(temp);
  } catch (const std::exception&) {
    return false;
  }
}

} // namespace

QString PictureCacheName(const QString& aFileName, int aWidth, int aHeight) {
  const qsizetype slash = std::max(aFileName.lastIndexOf(u'/'), aFileName.lastIndexOf(u'\\'));
  qsizetype dot = aFileName.lastIndexOf(u'.');
  // A dot before the last separator belongs to a folder name, so a file without extension gets the
  // suffix at its end.
  if (dot <= slash) dot = aFileName.size();
  return aFileName.left(dot) +
         QStringLiteral("-%1x%2").arg(RoundUpTo128(aWidth)).arg(RoundUpTo128(aHeight)) +
         aFileName.mid(dot);
}

QString PictureCacheFile(const QString& aFileName, QSize aSize, bool bGray) {
  const QFileInfo source(aFileName);
  if (!source.isFile()) return {};
  QCryptographicHash hash(QCryptographicHash::Sha1);
  hash.addData(source.absoluteFilePath().toUtf8());
  hash.addData(QStringLiteral("|%1|%2|%3")
                   .arg(source.size())
                   .arg(source.lastModified().toMSecsSinceEpoch())
                   .arg(bGray ? 1 : 0)
                   .toUtf8());
  // The first 16 hex digits of the SHA-1, 64 bits, go into the file name as the key.
  const QString key = QString::fromLatin1(hash.result().toHex().left(16));
  const QString name = PictureCacheName(source.fileName(), aSize.width(), aSize.height());
  // Drops the extension again, leaving "ruze-384x256" to stand before the key and ".png".
  const QString base = QFileInfo(name).completeBaseName();
  return TempFile(base + u'-' + key + QStringLiteral(".png"));
}

QSize ReducedPictureSize(QSize aPicture, QSize aRequest) {
  int w = aRequest.width(), h = aRequest.height();
  const int pw = aPicture.width(), ph = aPicture.height();
  // No reduction for a picture without size, a request of one pixel or less on a side, or a
  // picture smaller than the request both ways.
  if (pw < 1 || ph < 1 || w <= 1 || h <= 1 || (pw < w && ph < h)) return {};
  // Both sides grow together, keeping the request's proportions, until each is at least 512: a
  // request of 320 x 240 becomes 513 x 385 here and 730 x 548 after the next loop.
  while (w < 512) {
    w = Grow(w);
    h = Grow(h);
  }
  while (h < 512) {
    w = Grow(w);
    h = Grow(h);
  }
  if (pw <= w && ph <= h) return {};
  // The longer side of the grown request is kept and the other follows the picture's proportions:
  // a 4000 x 2000 picture at 730 x 548 gives 730 x 365.
  const QSize reduced = h < w ? QSize(w, std::max(1, Rnd(double(w) / pw * ph)))
                              : QSize(std::max(1, Rnd(double(h) / ph * pw)), h);
  // A "reduced" copy as large as the picture would only cost time and disk.
  if (reduced.width() >= pw || reduced.height() >= ph) return {};
  return reduced;
}

bool LoadPictureFile(TBitmap32& aBitmap, const QString& aFileName, bool bGray, int64_t aMaxPixels) {
  // Held for the whole load, file reading included, so two loads never run at once.
  std::lock_guard guard(PictureLock());
  try {
    QString error;
    if (!ReadPictureFile(aFileName, aBitmap, aMaxPixels, &error)) {
      DebugLogFmt(u"LoadPictureFile", QStringLiteral("%1: %2"), aFileName, error);
      return false;
    }
    // Files in the Temp folder are taken as stored, without the white-to-alpha and grey steps.
    if (!IsInTempFolder(aFileName)) {
      BlackWhiteAlpha(aBitmap);
      if (bGray) GrayScale(aBitmap);
    }
    return true;
  } catch (const std::exception& e) {
    DebugLogFmt(u"LoadPictureFile", QStringLiteral("%1: %2"), aFileName,
                QString::fromUtf8(e.what()));
    // A half-processed bitmap is emptied, so false comes with an empty bitmap here as on a read
    // failure.
    aBitmap.Delete();
    return false;
  }
}

bool LoadPictureFileSized(TBitmap32& aBitmap, const QString& aFileName, QSize aSize, bool bGray,
                          int64_t aMaxPixels) {
  std::lock_guard guard(PictureLock());
  // Stays empty when the source is no file or the name cannot be made; the load then goes on with
  // no cache read or write.
  QString cacheFile;
  try {
    cacheFile = PictureCacheFile(aFileName, aSize, bGray);
  } catch (const std::exception& e) {
    DebugLog(u"LoadPictureFileSized", QString::fromUtf8(e.what())); // no cache, still load
  }
  // The copy is read with ReadPictureFile alone: it was made from a bitmap that had already passed
  // the white-to-alpha and grey steps.
  if (!cacheFile.isEmpty() && QFileInfo::exists(cacheFile)) {
    QString error;
    if (ReadPictureFile(cacheFile, aBitmap, aMaxPixels, &error)) return true;
    // A damaged copy is dropped so that this load writes a sound one.
    DebugLogFmt(u"LoadPictureFileSized", QStringLiteral("%1: %2"), cacheFile, error);
    QFile::remove(cacheFile);
  }
  if (!LoadPictureFile(aBitmap, aFileName, bGray, aMaxPixels)) return false;
  try {
    // An invalid size means the picture is returned at full size and nothing is cached.
    const QSize reduced = ReducedPictureSize(aBitmap.Size(), aSize);
    if (!reduced.isValid()) return true;
    auto copy = std::make_unique<TBitmap32>(reduced.width(), reduced.height());
    // Pixels the drawing leaves untouched keep clTransparentWhite32.
    copy->Clear(clTransparentWhite32);
    copy->SetDrawMode(aBitmap.DrawMode());
    copy->SetResampler(aBitmap.Resampler().Clone());
    // Drawn opaque so the alpha of the picture is carried over, not blended twice;
    // the box filter averages every pixel of a strong reduction.
    TBitmap32 source(aBitmap);
    source.SetDrawMode(dmOpaque);
    source.SetResamplerClassName(u"TDraftResampler");
    source.DrawTo(*copy, copy->BoundsRect());
    // The result goes into aBitmap before the save call, which releases copy and leaves it null.
    aBitmap = *copy;
    // The write is left to a job; until it is done, further loads of the same picture reduce it
    // again, and a copy that cannot be written only costs a log line.
    if (!cacheFile.isEmpty()) thSavePNGBitmap(cacheFile, copy, true);
  } catch (const std::exception& e) {
    // The full picture is still good to show.
    DebugLogFmt(u"LoadPictureFileSized", QStringLiteral("%1: %2"), aFileName,
                QString::fromUtf8(e.what()));
  }
  return true;
}
