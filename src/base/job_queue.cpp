#include "base/job_queue.h"

#include "base/debug_log.h"
#include "base/runtime_pools.h"
#include "base/worker_threads.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <random>
#include <thread>

namespace {

using namespace std::chrono_literals;

constinit std::atomic<bool> gEnding{false};
constinit std::atomic<int> gWorkerSerial{0};

struct TthProcArg {
  TthProcArgFunction FProc;
  void* FArg = nullptr;
};

void RunJob(const TthProcArg& aJob) noexcept {
  try {
    aJob.FProc(aJob.FArg);
  } catch (...) {
    DebugLogCurrentException(u"thProcArgThread.Arg.FProc.EXCEPTION");
  }
}

class TJobQueue {
public:
  // The loop pools are made first so that they outlive the queue: a job still
  // running at the end may use them.
  TJobQueue() { EnsureLoopPools(); }
  ~TJobQueue() {
    gEnding = true;
    Finish();
  }

  void Add(TthProcArg aJob) {
    TWorkerSlots done;
    {
      std::unique_lock lock(fLock);
      if (gEnding) {
        // The end came after the caller looked: nobody may be left to run it.
        lock.unlock();
        RunJob(aJob);
        return;
      }
      fExists = true;
      fJobs.push_front(std::move(aJob));
      ReapFinishedWorkers(fThreads, done);
      StartWorkerLocked();
      fWake.notify_one();
    }
    JoinWorkers(done);
  }

  bool Busy() {
    std::lock_guard guard(fLock);
    return BusyLocked();
  }

  void Wait() {
    std::unique_lock lock(fLock);
    fIdle.wait(lock, [this] { return !BusyLocked() || Stalled(); });
  }

  int Limit() {
    std::lock_guard guard(fLock);
    return fLimit;
  }

  void SetLimit(int aLimit) {
    std::lock_guard guard(fLock);
    fLimit = std::max(0, aLimit);
    while (!fJobs.empty() && fRunning < std::min<int>(fLimit, int(fJobs.size())) &&
           StartWorkerLocked()) {
    }
    fWake.notify_all();
    fIdle.notify_all();
  }

  // Runs what is still queued (here and on the workers) and joins every worker.
  void Finish() {
    TWorkerSlots all;
    std::unique_lock lock(fLock);
    for (;;) {
      fWake.notify_all();
      if (!fJobs.empty()) {
        TthProcArg job = std::move(fJobs.front());
        fJobs.pop_front();
        lock.unlock();
        RunJob(job);
        lock.lock();
        continue;
      }
      if (fRunning == 0) break;
      fIdle.wait(lock);
    }
    all.swap(fThreads);
    lock.unlock();
    JoinWorkers(all);
  }

private:
  bool BusyLocked() const { return fExists && (fRunning > 0 || !fJobs.empty()); }
  // Jobs wait but no worker may run them: waiting for them would never end.
  bool Stalled() const { return fRunning == 0 && fLimit <= 0 && !gEnding; }

  bool StartWorkerLocked() {
    if (fRunning >= fLimit || gEnding) return false;
    ++fRunning; // raised before the worker runs, so a burst of jobs cannot overshoot
    const auto run = [this](TWorkerSlot& aSlot) { WorkerMain(aSlot); };
    if (StartWorker(fThreads, run, u"thProcArgThread.Execute")) return true;
    --fRunning;
    return false;
  }

  void WorkerMain(TWorkerSlot& aSlot) {
    const int serial = ++gWorkerSerial;
    int ran = 0;
    DebugLogFmt(u"thProcArgThread.Execute", QStringLiteral("%1 BEGIN"), serial);
    std::unique_lock lock(fLock);
    int emptyLooks = 0;
    // Once the program is ending the workers still empty the queue, so that a
    // queued save is not lost.
    while (fLimit > 0 || gEnding) {
      if (fJobs.empty()) {
        if (gEnding || ++emptyLooks >= 4) break;
        fWake.wait_for(lock, 128ms);
        continue;
      }
      auto at = fJobs.begin();
      if (fJobs.size() >= 4)
        at += std::uniform_int_distribution<std::size_t>(0, fJobs.size() - 1)(fRandom);
      TthProcArg job = std::move(*at);
      fJobs.erase(at);
      lock.unlock();
      RunJob(job);
      job = {};
      ++ran;
      emptyLooks = 0;
      lock.lock();
    }
    // Logged while still counted as running, so thProcWait sees a finished log.
    lock.unlock();
    DebugLogFmt(u"thProcArgThread.Execute", QStringLiteral("%1 END (%2)"), serial, ran);
    lock.lock();
    --fRunning;
    aSlot.finished = true;
    // A job queued while this worker was leaving found it still counted.
    if (!fJobs.empty()) StartWorkerLocked();
    fIdle.notify_all();
  }

  std::mutex fLock;
  std::condition_variable fWake;
  std::condition_variable fIdle;
  std::deque<TthProcArg> fJobs;
  TWorkerSlots fThreads;
  std::mt19937 fRandom{std::random_device{}()};
  int fRunning = 0;
  int fLimit = int(std::max(1u, std::thread::hardware_concurrency())) + 1;
  bool fExists = false;
};

TJobQueue& Queue() {
  static TJobQueue queue;
  return queue;
}

} // namespace

void thProcArg(TthProcArgFunction aProc, void* aArg, bool bRunNow) {
  TthProcArg job{std::move(aProc), aArg};
  if (!job.FProc) return;
  if (bRunNow || gEnding) {
    RunJob(job);
    return;
  }
  Queue().Add(std::move(job));
}

void thProc(TthProcFunction aProc, bool bRunNow) {
  if (!aProc) return;
  thProcArg([proc = std::move(aProc)](void*) { proc(); }, nullptr, bRunNow);
}

void thProcIdx(TthProcIdxFunction aProc, int aIndex, bool bRunNow) {
  if (!aProc) return;
  thProcArg([proc = std::move(aProc), aIndex](void*) { proc(aIndex); }, nullptr, bRunNow);
}

bool thProcBusy() {
  return Queue().Busy();
}

void thProcWait(int /*aMilliseconds*/) {
  Queue().Wait();
}

int thProcWorkerLimit() {
  return Queue().Limit();
}

void SetthProcWorkerLimit(int aLimit) {
  Queue().SetLimit(aLimit);
}

bool IsProgramEnding() {
  return gEnding.load();
}

void FinalizeRuntime() {
  if (gEnding.exchange(true)) return;
  Queue().Finish();
  StopLoopPools();
  DebugLog(u"Units", u"Finalization");
}
