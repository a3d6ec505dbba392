/*
 * Implements two parallel loop pools and the sequential loop; every item runs through RunRange,
 * which catches and counts exceptions per item. TForPool serves one loop at a time through index
 * counters guarded by its mutex, with the caller taking single items and workers taking chunks.
 * TWorkingPool keeps a list of shared duties, each with its own atomic counters, so several loops
 * can run at once and any idle worker joins any duty that still has items. Both pools are
 * function-local statics made by EnsureLoopPools and stopped by StopLoopPools, after which loops
 * run on their callers.
 */
#include "base/parallel_for.h"

#include "base/debug_log.h"
#include "base/job_queue.h"
#include "base/runtime_pools.h"
#include "base/worker_threads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Runs items aFirst .. aLast - 1; the result is the number that raised.
int RunRange(const TthForProc& aProc, int aFirst, int aLast, QStringView aSection) noexcept {
  int failures = 0;
  for (int i = aFirst; i < aLast; ++i) {
    try {
      aProc(i);
    } catch (...) {
      DebugLogCurrentException(aSection);
      ++failures;
    }
  }
  return failures;
}

int RunSequential(int aCount, const TthForProc& aProc, QStringView aSection) {
  return RunRange(aProc, 0, aCount, aSection);
}

// ---- thFor: up to 8 long-lived threads, one loop at a time ----------------

constexpr int kForThreadTarget = 8;

class TForPool {
public:
  ~TForPool() { Stop(); }

  int Run(int aCount, const TthForProc& aProc) {
    // The pool holds the state of one loop only, so a second loop, whether from another thread or
    // from inside an item, runs on its caller instead of waiting.
    if (fBusy.exchange(true)) return RunSequential(aCount, aProc, u"thFor.EXCEPTION");
    std::unique_lock lock(fLock);
    // After Stop the pool is disabled; fBusy is released first so later callers reach the same
    // check.
    if (!fEnabled) {
      lock.unlock();
      fBusy = false;
      return RunSequential(aCount, aProc, u"thFor.EXCEPTION");
    }
    // Threads are only added, up to the smaller of the count and 8, and stay until Stop. A new
    // thread blocks on fLock until this caller unlocks or waits.
    const int wanted = std::min(aCount, kForThreadTarget);
    while (int(fThreads.size()) < wanted && StartThreadLocked()) {
    }
    // Example: 1000 items give 1000 / 36 = 27 per worker chunk; 20 items give max(1, 0) = 1; at
    // most 8 items always use 1.
    fChunk = aCount > kForThreadTarget ? std::max(1, aCount / (kForThreadTarget * 4 + 4)) : 1;
    fProc = &aProc;
    fWorkIndex = 0;
    fWorkDone = 0;
    fWorkCount = aCount;
    fFailures = 0;
    // All loop fields are set under the lock before the wake-up, so a worker never sees a half-set
    // loop.
    fStart.notify_all();
    // The caller takes single items, so the tail of the loop finishes quickly.
    while (fWorkDone < fWorkCount) {
      if (fWorkIndex < fWorkCount) {
        const int index = fWorkIndex++;
        lock.unlock();
        const int failures = RunRange(aProc, index, index + 1, u"thFor.EXCEPTION");
        lock.lock();
        fFailures += failures;
        ++fWorkDone;
      } else {
        // Only reached when every item is handed out but some chunk is still running; the worker
        // that counts the last item notifies fDone.
        fDone.wait(lock);
      }
    }
    const int failures = fFailures;
    // Cleared so idle workers treat the pool as empty; aProc belongs to the caller and is gone
    // once Run returns.
    fProc = nullptr;
    fWorkCount = 0;
    lock.unlock();
    fBusy = false;
    return failures;
  }

  int ThreadCount() {
    std::lock_guard guard(fLock);
    return int(fThreads.size());
  }

  void Stop() {
    std::vector<std::thread> threads;
    {
      std::lock_guard guard(fLock);
      fEnabled = false;
      fStart.notify_all();
      // The threads are taken out under the lock but joined outside it, since each worker needs
      // fLock to notice fEnabled is false and leave.
      threads.swap(fThreads);
    }
    for (auto& t : threads)
      if (t.joinable()) t.join();
  }

private:
  // A failed thread start is logged and reported as false; Run then goes on with fewer threads,
  // and with none the caller runs every item itself.
  bool StartThreadLocked() {
    try {
      fThreads.emplace_back([this] { WorkerMain(); });
      return true;
    } catch (...) {
      DebugLogCurrentException(u"ForWorkThread.Execute");
      return false;
    }
  }

  void WorkerMain() {
    std::unique_lock lock(fLock);
    while (fEnabled) {
      if (!fProc || fWorkIndex >= fWorkCount) {
        fStart.wait(lock);
        continue;
      }
      const int first = fWorkIndex;
      const int count = std::min(fChunk, fWorkCount - first);
      fWorkIndex += count;
      // The reference stays usable: the caller cannot leave Run before fWorkDone counts this
      // chunk.
      const TthForProc& proc = *fProc;
      lock.unlock();
      const int failures = RunRange(proc, first, first + count, u"thFor.EXCEPTION");
      lock.lock();
      fFailures += failures;
      fWorkDone += count;
      if (fWorkDone >= fWorkCount) fDone.notify_all();
    }
  }

  std::atomic<bool> fBusy{false};
  std::mutex fLock;
  std::condition_variable fStart;
  std::condition_variable fDone;
  std::vector<std::thread> fThreads;
  bool fEnabled = true;
  const TthForProc* fProc = nullptr;
  int fWorkIndex = 0;
  int fWorkDone = 0;
  int fWorkCount = 0;
  int fChunk = 1;
  int fFailures = 0;
};

// ---- thWorkingFor: a shared pool of up to 64 threads, many loops at once ----

constexpr int kMaxWorkingThreads = 64;
constexpr int kIdleWaitsBeforeExit = 1024;

struct TWorkingDuty {
  quint32 thGUID = 0;
  int thCount = 0;
  int thChunk = 1;
  const TthForProc* thFunction = nullptr;
  // The counters live on cache lines of their own: the loop reads the fields
  // above for every item while other threads bump the counters.
  alignas(64) std::atomic<qint64> thNext{0}; // next item to hand out
  alignas(64) std::atomic<int> thDone{0};
  // Summed by every thread that runs a chunk; Run returns it as the loop's failure count.
  std::atomic<int> thFailures{0};
  std::mutex doneLock;
  std::condition_variable Handle;

  // A relaxed read may be stale; that only makes a worker skip a duty or try one that is finished,
  // and Work checks again with fetch_add.
  bool HasWork() const { return thNext.load(std::memory_order_relaxed) < thCount; }

  // Runs chunks of this duty until none is left to hand out.
  void Work() {
    const int count = thCount, chunk = thChunk;
    const TthForProc& proc = *thFunction;
    for (;;) {
      // Threads that find the duty exhausted still push thNext past thCount; the 64-bit counter
      // keeps these overshoots from wrapping.
      const qint64 first = thNext.fetch_add(chunk);
      if (first >= count) return;
      // The last chunk is cut at the count: with 5000 items and chunks of 9, the chunk at 4995
      // ends at 5000 and counts 5 items.
      const int last = int(std::min<qint64>(first + chunk, count));
      const int failures = RunRange(proc, int(first), last, u"thWorkingFor.EXCEPTION");
      if (failures) thFailures += failures;
      const int n = last - int(first);
      // Every item is counted exactly once, so exactly one thread sees the total reach the count;
      // notifying under doneLock keeps WaitDone from missing it between its check and its sleep.
      if (thDone.fetch_add(n) + n == count) {
        std::lock_guard guard(doneLock);
        Handle.notify_all();
      }
    }
  }

  void WaitDone() {
    std::unique_lock lock(doneLock);
    Handle.wait(lock, [this] { return thDone.load() >= thCount; });
  }
};

class TWorkingPool {
public:
  ~TWorkingPool() { Stop(); }

  int Run(int aCount, const TthForProc& aProc) {
    // Shared ownership keeps the duty's counters alive for a worker that picked it up just before
    // the caller removed it from the list.
    auto duty = std::make_shared<TWorkingDuty>();
    duty->thGUID = fDutyCounter++;
    duty->thCount = aCount;
    // Large loops (per-pixel ones) hand out runs of items, so that taking an
    // item does not cost more than the item itself.
    duty->thChunk = aCount >= 1024 ? std::min(4096, aCount / 512) : 1;
    duty->thFunction = &aProc;
    TWorkerSlots finished;
    {
      std::lock_guard guard(fLock);
      fDuties.push_back(duty);
      ReapFinishedWorkers(fThreads, finished);
      // At most 4 threads are started per loop, never beyond 64 or the item count; threads already
      // idle also take the duty. After Stop none start and the caller runs every chunk itself.
      for (int started = 0;
           started < 4 && fEnabled && fRunning < kMaxWorkingThreads && fRunning < aCount; ++started)
        if (!StartThreadLocked()) break;
      fWake.notify_all();
    }
    JoinWorkers(finished);
    // The caller works on its own duty, then waits for chunks other threads still run.
    duty->Work();
    duty->WaitDone();
    {
      std::lock_guard guard(fLock);
      fDuties.remove(duty);
    }
    return duty->thFailures;
  }

  int ThreadCount() {
    std::lock_guard guard(fLock);
    return fRunning;
  }

  // Disables the pool for at most 1.6 s while its threads end.
  void Pause() {
    TWorkerSlots finished;
    {
      std::unique_lock lock(fLock);
      if (fStopped) return;
      fEnabled = false;
      fWake.notify_all();
      // Threads that have not ended within 1.6 s stay in fThreads and, with fEnabled set again, go
      // on serving duties.
      fIdle.wait_for(lock, 1600ms, [this] { return fRunning == 0; });
      ReapFinishedWorkers(fThreads, finished);
      fEnabled = true;
    }
    JoinWorkers(finished);
  }

  void Stop() {
    TWorkerSlots all;
    {
      std::unique_lock lock(fLock);
      fStopped = true;
      fEnabled = false;
      fWake.notify_all();
      // Unlike Pause, Stop waits without a limit, and fStopped makes any later Pause return at
      // once.
      fIdle.wait(lock, [this] { return fRunning == 0; });
      all.swap(fThreads);
    }
    JoinWorkers(all);
  }

private:
  bool StartThreadLocked() {
    ++fRunning;
    const auto run = [this](TWorkerSlot& aSlot) { WorkerMain(aSlot); };
    if (StartWorker(fThreads, run, u"WorkingThread.Execute")) return true;
    --fRunning;
    return false;
  }

  std::shared_ptr<TWorkingDuty> FindWorkLocked() const {
    for (const auto& duty : fDuties)
      if (duty->HasWork()) return duty;
    return nullptr;
  }

  void WorkerMain(TWorkerSlot& aSlot) {
    std::unique_lock lock(fLock);
    int idleWaits = 0;
    // A worker checks these only between duties, so a chunk it has started always finishes.
    while (fEnabled && !IsProgramEnding()) {
      if (auto duty = FindWorkLocked()) {
        lock.unlock();
        duty->Work();
        duty.reset();
        lock.lock();
        idleWaits = 0;
        continue;
      }
      // About 1024 waits of 48 ms, roughly 49 s without work, end the thread.
      if (++idleWaits > kIdleWaitsBeforeExit) break;
      fWake.wait_for(lock, 48ms);
    }
    --fRunning;
    // Marked under the lock so a later ReapFinishedWorkers in Run or Pause can pick up this slot.
    aSlot.finished = true;
    fIdle.notify_all();
  }

  std::mutex fLock;
  std::condition_variable fWake;
  std::condition_variable fIdle;
  std::list<std::shared_ptr<TWorkingDuty>> fDuties;
  TWorkerSlots fThreads;
  std::atomic<quint32> fDutyCounter{1};
  int fRunning = 0;
  bool fEnabled = true;
  bool fStopped = false;
};

TForPool& ForPool() {
  static TForPool pool;
  return pool;
}

TWorkingPool& WorkingPool() {
  static TWorkingPool pool;
  return pool;
}

unsigned Processors() {
  // hardware_concurrency may report 0; the count is raised to at least 1.
  static const unsigned count = std::max(1u, std::thread::hardware_concurrency());
  return count;
}

} // namespace

void EnsureLoopPools() {
  ForPool();
  WorkingPool();
}

void StopLoopPools() {
  ForPool().Stop();
  WorkingPool().Stop();
}

int thFor(int aCount, const TthForProc& aProc) {
  if (aCount <= 0) return 0;
  // With one processor a pool brings no gain, so such loops run on the caller; thWorkingFor has no
  // such check.
  if (aCount == 1 || Processors() <= 1 || IsProgramEnding())
    return RunSequential(aCount, aProc, u"thFor.EXCEPTION");
  return ForPool().Run(aCount, aProc);
}

int thWorkingFor(int aCount, const TthForProc& aProc) {
  if (aCount <= 0) return 0;
  // At the end the pool is gone; the caller still runs every item, so no
  // result is left half done.
  if (IsProgramEnding()) return RunSequential(aCount, aProc, u"thWorkingFor.EXCEPTION");
  return WorkingPool().Run(aCount, aProc);
}

int thForSequential(int aCount, const TthForProc& aProc) {
  return RunSequential(aCount, aProc, u"thForSequential.EXCEPTION");
}

void thWorkingStop() {
  WorkingPool().Pause();
}

int thForThreadCount() {
  return ForPool().ThreadCount();
}

int thWorkingThreadCount() {
  return WorkingPool().ThreadCount();
}

void ReverseList(QStringList& aList) {
  std::reverse(aList.begin(), aList.end());
}
