// Icons of design files (see parte_loader.h).
#include "notice/parte_loader.h"

#include "base/debug_log.h"
#include "base/job_queue.h"
#include "graphics/bitmap32.h"
#include "graphics/png_io.h"

#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <thread>

TParteLoader::TParteLoader(TThumbnailPictures aPictures) : fPictures(std::move(aPictures)) {}

TParteLoader::~TParteLoader() {
  std::unique_lock lock(fLock);
  fStopping = true;
  fRequestList.clear();
  fIdle.wait(lock, [this] { return fThreadsCount == 0; });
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
    if (icon.lastModified() >= design.lastModified() && LoadPNG(cache, stored)) {
      aIcon = stored.Image().convertToFormat(QImage::Format_RGB32);
      return true;
    }
    QFile::remove(cache); // broken or older than its design: rendered again
  }
  Request(aFileName);
  return false;
}

void TParteLoader::Request(const QString& aFileName) {
  {
    std::lock_guard lock(fLock);
    if (fStopping || fRequestList.contains(aFileName) || fProcessList.contains(aFileName)) return;
    fRequestList.append(aFileName);
  }
  StartWorkers();
}

void TParteLoader::BeginLoading() {
  std::lock_guard lock(fLock);
  ++fLoadingIndex;
}

void TParteLoader::EndLoading() {
  {
    std::lock_guard lock(fLock);
    if (fLoadingIndex > 0) --fLoadingIndex;
  }
  StartWorkers();
}

bool TParteLoader::IsLoading() const {
  std::lock_guard lock(fLock);
  return fLoadingIndex > 0;
}

void TParteLoader::ClearRequests() {
  std::lock_guard lock(fLock);
  fRequestList.clear();
}

int TParteLoader::Waiting() const {
  std::lock_guard lock(fLock);
  return int(fRequestList.size() + fProcessList.size());
}

bool TParteLoader::WaitIdle(int aMilliseconds) {
  std::unique_lock lock(fLock);
  return fIdle.wait_for(lock, std::chrono::milliseconds(aMilliseconds), [this] {
    return fThreadsCount == 0 && (fRequestList.isEmpty() || fLoadingIndex > 0);
  });
}

void TParteLoader::StartWorkers() {
  std::lock_guard lock(fLock);
  if (fLoadingIndex > 0 || fStopping) return;
  while (fThreadsCount < kMaxWorkers && fThreadsCount < fRequestList.size()) {
    ++fThreadsCount;
    // The destructor waits for every worker, so they may use this loader.
    std::thread([this] { Work(); }).detach();
  }
}

void TParteLoader::Work() {
  for (;;) {
    QString file;
    {
      std::lock_guard lock(fLock);
      if (fStopping || fRequestList.isEmpty() || IsProgramEnding()) {
        --fThreadsCount;
        fIdle.notify_all();
        return;
      }
      file = fRequestList.takeLast();
      fProcessList.append(file);
    }
    try {
      DebugLog(u"ParteLoader.ProcessRequests", file);
      const QString cache = IconCacheFile(file);
      if (!cache.isEmpty() && !QFileInfo::exists(cache))
        NoticeThumbnail(file, kIconSide, fPictures);
    } catch (...) {
      DebugLogCurrentException(u"ParteLoader.ProcessRequests.EXCEPTION");
    }
    {
      std::lock_guard lock(fLock);
      fProcessList.removeOne(file);
    }
    if (OnIconReady) OnIconReady(file);
  }
}
