// TThumbnailQueue: small pictures made on a few background workers, the
// request made last served first (the cells painted last are those on
// screen). The design browser and the image browser share it; what a
// request makes is the owner's business (aMake).
//
// What it promises:
// - A name already waiting or in hand is not queued again.
// - Inside a loading bracket (BeginLoading/EndLoading) no worker starts, so
//   one painting gathers its requests first.
// - At most MaxWorkers run at once; aMake runs on a worker, exceptions it
//   throws are logged and the worker carries on.
// - OnReady is called on the worker's thread after each request, whether
//   aMake succeeded or not; the owner brings it to its own thread.
// - The destructor forgets the waiting requests and waits for those in hand.
#pragma once

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <functional>
#include <mutex>

class TThumbnailQueue {
public:
  TThumbnailQueue(int aMaxWorkers, std::function<void(const QString&)> aMake,
                  QString aLogSection = QStringLiteral("ThumbnailQueue"));
  ~TThumbnailQueue();
  TThumbnailQueue(const TThumbnailQueue&) = delete;
  TThumbnailQueue& operator=(const TThumbnailQueue&) = delete;

  void Request(const QString& aName);
  void BeginLoading();
  void EndLoading();
  bool IsLoading() const;
  // Forgets every waiting request (those in hand finish).
  void ClearRequests();
  // Waits until nothing waits and no worker runs (or aMilliseconds passed);
  // true when idle.
  bool WaitIdle(int aMilliseconds);
  int Waiting() const;
  int MaxWorkers() const { return fMaxWorkers; }
  // The most workers that ran at once so far.
  int PeakWorkers() const;

  std::function<void(const QString& aName)> OnReady;

private:
  void StartWorkers();
  void Work();

  const int fMaxWorkers;
  const std::function<void(const QString&)> fMake;
  const QString fLogSection;
  mutable std::mutex fLock;
  std::condition_variable fIdle;
  QStringList fRequestList; // the last is served first
  QStringList fProcessList;
  int fThreadsCount = 0;
  int fPeakThreads = 0;
  int fLoadingIndex = 0;
  bool fStopping = false;
};
