// TParteLoader: icons of design files for the design browser, rendered on up
// to four background workers and kept in the thumbnail cache
// (notice_thumbnails.h).
//
// What it promises:
// - LoadFilePreview answers at once: the cached icon when there is one for
//   the design as it is now, else it queues the design and says no. The
//   cache file is named from a hash of the design's full path, size and time
//   of change, so two designs of the same name in different folders never
//   share an icon and a changed design never gets its old icon; an icon file
//   older than its design is deleted and rendered again; icons are written
//   atomically, so a half-written icon is never read.
// - Requests are served last in first out (the cells painted last are the
//   ones on screen); a design already waiting or in hand is not queued again.
//   Inside a loading bracket (BeginLoading/EndLoading) no worker starts, so
//   one painting gathers its requests first.
// - OnIconReady is called on the worker's thread with the design's file
//   name; the owner brings it to its own thread. A design that cannot be
//   read is announced too, with no icon in the cache (the owner shows its
//   placeholder).
// - The destructor stops the workers and waits for the icons in hand.
#pragma once

#include "base/thumbnail_queue.h"
#include "notice/notice_thumbnails.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

class TParteLoader {
public:
  static constexpr int kIconSide = 300; // 200 x 300 upright, 300 x 200 landscape
  static constexpr int kMaxWorkers = 4;

  explicit TParteLoader(TThumbnailPictures aPictures = {});
  TParteLoader(const TParteLoader&) = delete;
  TParteLoader& operator=(const TParteLoader&) = delete;

  // The cache file of the design's icon (empty when the design does not exist).
  static QString IconCacheFile(const QString& aFileName);

  bool LoadFilePreview(const QString& aFileName, QImage& aIcon);
  void Request(const QString& aFileName) { fQueue.Request(aFileName); }
  void BeginLoading() { fQueue.BeginLoading(); }
  void EndLoading() { fQueue.EndLoading(); }
  bool IsLoading() const { return fQueue.IsLoading(); }
  // Forgets every waiting request (those in hand finish).
  void ClearRequests() { fQueue.ClearRequests(); }
  // Waits until nothing waits and no worker runs (or aMilliseconds passed);
  // true when idle.
  bool WaitIdle(int aMilliseconds) { return fQueue.WaitIdle(aMilliseconds); }
  int Waiting() const { return fQueue.Waiting(); }

  std::function<void(const QString& aFileName)> OnIconReady;

private:
  TThumbnailPictures fPictures;
  // Last: its destructor waits for the workers, which use the members above.
  TThumbnailQueue fQueue;
};
