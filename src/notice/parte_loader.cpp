// Icons of design files (see parte_loader.h).
#include "notice/parte_loader.h"

#include "graphics/bitmap32.h"
#include "graphics/png_io.h"

#include <QFile>
#include <QFileInfo>

// The worker renders only when no cache file exists yet, so a design already rendered is not drawn
// again. The lambda reaches fPictures through this, which works because fPictures is declared
// before fQueue.
TParteLoader::TParteLoader(TThumbnailPictures aPictures)
    : fPictures(std::move(aPictures)), fQueue(
                                           kMaxWorkers,
                                           [this](const QString& aFile) {
                                             const QString cache = IconCacheFile(aFile);
                                             if (!cache.isEmpty() && !QFileInfo::exists(cache))
                                               NoticeThumbnail(aFile, kIconSide, fPictures);
                                           },
                                           QStringLiteral("ParteLoader.ProcessRequests")) {
  // The queue's callback forwards through OnIconReady at each call, so the owner can set or
  // replace the handler after construction.
  fQueue.OnReady = [this](const QString& aFile) {
    if (OnIconReady) OnIconReady(aFile);
  };
}

QString TParteLoader::IconCacheFile(const QString& aFileName) {
  return NoticeThumbnailCacheFile(aFileName, kIconSide);
}

bool TParteLoader::LoadFilePreview(const QString& aFileName, QImage& aIcon) {
  const QFileInfo design(aFileName);
  if (!design.isFile()) return false;
  const QString cache = IconCacheFile(aFileName);
  const QFileInfo icon(cache);
  if (!cache.isEmpty() && icon.isFile()) {
    TBitmap32 stored;
    // The cached icon counts only when it is not older than the design and reads as a PNG. It is
    // converted to RGB32, dropping alpha.
    if (icon.lastModified() >= design.lastModified() && LoadPNG(cache, stored)) {
      aIcon = stored.Image().convertToFormat(QImage::Format_RGB32);
      return true;
    }
    // After removal, control falls through to Request, so the design is queued for a new icon.
    QFile::remove(cache); // broken or older than its design: rendered again
  }
  Request(aFileName);
  return false;
}
