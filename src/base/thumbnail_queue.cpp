/*
 * Turns requested names into thumbnails through fMake on detached workers, at most fMaxWorkers at
 * once, with all shared state under fLock. Each worker takes the newest waiting name, keeps it in
 * fProcessList while fMake runs, calls OnReady and repeats until nothing waits. BeginLoading and
 * EndLoading nest a counter that holds back new workers, and fIdle is signalled when a worker
 * exits, for WaitIdle and the destructor.
 */
#include "base/thumbnail_queue.h"

#include "base/debug_log.h"
#include "base/job_queue.h"

#include <algorithm>
#include <chrono>
#include <thread>

TThumbnailQueue::TThumbnailQueue(int aMaxWorkers, std::function<void(const QString&)> aMake,
                                 QString aLogSection)
    : fMaxWorkers(std::max(1, aMaxWorkers)), fMake(std::move(aMake)),
      fLogSection(std::move(aLogSection)) {}

TThumbnailQueue::~TThumbnailQueue() {
  std::unique_lock lock(fLock);
  fStopping = true;
  fRequestList.clear();
  // Cleared requests make each worker exit after its current name; the wait then outlasts every
  // running fMake and OnReady.
  fIdle.wait(lock, [this] { return fThreadsCount == 0; });
}

void TThumbnailQueue::Request(const QString& aName) {
  {
    std::lock_guard lock(fLock);
    // A name already waiting or in progress is ignored.
    if (fStopping || fRequestList.contains(aName) || fProcessList.contains(aName)) return;
    fRequestList.append(aName);
  }
  StartWorkers();
}

void TThumbnailQueue::BeginLoading() {
  std::lock_guard lock(fLock);
  ++fLoadingIndex;
}

void TThumbnailQueue::EndLoading() {
  {
    std::lock_guard lock(fLock);
    if (fLoadingIndex > 0) --fLoadingIndex;
  }
  StartWorkers();
}

bool TThumbnailQueue::IsLoading() const {
  std::lock_guard lock(fLock);
  return fLoadingIndex > 0;
}

void TThumbnailQueue::ClearRequests() {
  std::lock_guard lock(fLock);
  fRequestList.clear();
}

int TThumbnailQueue::Waiting() const {
  std::lock_guard lock(fLock);
  return int(fRequestList.size() + fProcessList.size());
}

int TThumbnailQueue::PeakWorkers() const {
  std::lock_guard lock(fLock);
  return fPeakThreads;
}

bool TThumbnailQueue::WaitIdle(int aMilliseconds) {
  std::unique_lock lock(fLock);
  // Also true when requests wait while loading holds back new workers; false after the timeout.
  return fIdle.wait_for(lock, std::chrono::milliseconds(aMilliseconds), [this] {
    return fThreadsCount == 0 && (fRequestList.isEmpty() || fLoadingIndex > 0);
  });
}

void TThumbnailQueue::StartWorkers() {
  std::lock_guard lock(fLock);
  if (fLoadingIndex > 0 || fStopping) return;
  // One worker per waiting request up to the limit: with a limit of 4 and 2 requests, 2 start.
  while (fThreadsCount < fMaxWorkers && fThreadsCount < fRequestList.size()) {
    ++fThreadsCount;
    fPeakThreads = std::max(fPeakThreads, fThreadsCount);
    // The destructor waits for every worker, so they may use this queue.
    std::thread([this] { Work(); }).detach();
  }
}

void TThumbnailQueue::Work() {
  for (;;) {
    QString name;
    {
      std::lock_guard lock(fLock);
      if (fStopping || fRequestList.isEmpty() || IsProgramEnding()) {
        --fThreadsCount;
        fIdle.notify_all();
        return;
      }
      // takeLast serves the most recent request first; running workers keep taking names even
      // while loading.
      name = fRequestList.takeLast();
      fProcessList.append(name);
    }
    try {
      DebugLog(fLogSection, name);
      fMake(name);
    } catch (...) {
      DebugLogCurrentException(fLogSection + QStringLiteral(".EXCEPTION"));
    }
    {
      std::lock_guard lock(fLock);
      // Removed before OnReady, so OnReady may request the same name again.
      fProcessList.removeOne(name);
    }
    if (OnReady) OnReady(name);
  }
}
