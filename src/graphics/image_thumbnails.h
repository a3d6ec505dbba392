// Thumbnails of picture files for the image browser, kept in a cache folder
// as raw pixels behind a small header (quick to read back: no decoding).
//
// What it promises:
// - A thumbnail's longer side is kImageThumbnailSide pixels, the shorter one
//   in proportion (at least 1); a picture that cannot be read gets a light
//   cyan 96 x 128 placeholder, so it is not read again and again.
// - The cache file is named from a hash of the picture's full path, its size
//   and its time of change: a picture edited or replaced gets a new thumbnail,
//   two pictures of one name in different folders never share one. Cache
//   files are written atomically, so a half-written one is never read; one
//   that cannot be read, or whose pixels fail their check sum, is deleted
//   and made again.
// - A picture lying in the cache folder itself is its own thumbnail.
// - TImageThumbnails answers at once from the cache and otherwise queues the
//   picture for at most kImageThumbnailWorkers background workers, the
//   request made last first (TThumbnailQueue); OnReady comes on a worker.
// Everything here may run on any thread.
#pragma once

#include "base/thumbnail_queue.h"

#include <QImage>
#include <QString>

#include <functional>

inline constexpr int kImageThumbnailSide = 160;
inline constexpr int kImageThumbnailWorkers = 3;
inline constexpr quint32 kUnreadableThumbnailColor = 0xFFE0FFFF;

// The folder of the cached thumbnails (created when missing; empty when it
// cannot be made).
QString ImageThumbnailFolder();
// The thumbnail file of aPicture; empty when the picture does not exist.
QString ImageThumbnailFile(const QString& aPicture);
// The size of the thumbnail of a picture of aSize.
QSize ImageThumbnailSize(QSize aSize);
// The thumbnail made from the picture file (the placeholder when it cannot
// be read). JPEG pictures are decoded at a reduced scale straight away.
QImage MakeImageThumbnail(const QString& aPicture);
// Makes the thumbnail and writes it to its cache file unless it is there;
// false when the file cannot be written.
bool StoreImageThumbnail(const QString& aPicture);

class TImageThumbnails {
public:
  TImageThumbnails();

  // The cached thumbnail; false (and the picture queued) when there is none yet.
  bool Load(const QString& aPicture, QImage& aThumbnail);
  TThumbnailQueue& Queue() { return fQueue; }

  std::function<void(const QString& aPicture)> OnReady;

private:
  TThumbnailQueue fQueue;
};
