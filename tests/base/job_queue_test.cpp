/*
 * Tests the background job queue. thProc, thProcIdx and thProcArg queue jobs for worker threads,
 * thProcWait waits for the queued work, thProcBusy reports work still pending, and the worker
 * limit caps how many jobs run at once. Exceptions thrown by jobs are caught and written to
 * debug.log, so tests that inspect the log first move to a temporary folder holding that file. The
 * worker limit is shared by the process, so tests wait for earlier work before changing it and
 * then restore it. Finalization runs in a child process because it changes the queue for the rest
 * of the process.
 */
#include "base/job_queue.h"
#include "base/parallel_for.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// A one-shot gate a job can wait on.
class Gate {
public:
  // The flag is set under the lock before waking waiters, so a Wait that begins afterwards still
  // finds the gate open.
  void Open() {
    std::lock_guard guard(fLock);
    fOpen = true;
    fCv.notify_all();
  }
  void Wait() {
    std::unique_lock lock(fLock);
    // The predicate makes a spurious wakeup go back to waiting until Open has run.
    fCv.wait(lock, [this] { return fOpen; });
  }

private:
  std::mutex fLock;
  std::condition_variable fCv;
  bool fOpen = false;
};

QByteArray ReadFile(const QString& aPath) {
  QFile file(aPath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(JobQueue, RunsEveryJobAndSurvivesExceptions) {
  QTemporaryDir dir;
  const QString saved = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  QFile(dir.filePath(QStringLiteral("debug.log"))).open(QIODevice::WriteOnly);

  std::atomic<int> ran{0};
  // One counter per index, so a job that runs twice, or not at all, shows up as a count other than
  // 1.
  std::vector<std::atomic<int>> perIndex(200);
  for (int i = 0; i < 200; ++i) {
    // i % 50 == 7 holds for 7, 57, 107 and 157, giving four throwing jobs of each kind, which
    // matches the counts checked in the log below.
    if (i % 50 == 7) thProc([] { throw std::runtime_error("job failed"); });
    if (i % 50 == 8) thProc([] { throw 1; });
    thProcIdx(
        [&](int index) {
          ++perIndex[index];
          ++ran;
        },
        i);
  }
  int arg = 5;
  thProcArg([&](void* a) { ran += *static_cast<int*>(a); }, &arg);
  thProcWait(100);
  EXPECT_FALSE(thProcBusy());
  // 200 index jobs add 1 each and the argument job adds 5, giving 205; the throwing jobs add
  // nothing.
  EXPECT_EQ(ran, 205);
  for (auto& n : perIndex) EXPECT_EQ(n, 1);

  const QByteArray log = ReadFile(dir.filePath(QStringLiteral("debug.log")));
  QDir::setCurrent(saved);
  EXPECT_EQ(log.count("thProcArgThread.Arg.FProc.EXCEPTION job failed\r\n"), 4);
  EXPECT_EQ(log.count("thProcArgThread.Arg.FProc.EXCEPTION unknown exception\r\n"), 4);
  // Every BEGIN line written to the log has a matching END line.
  EXPECT_EQ(log.count(" BEGIN\r\n"), log.count(" END ("));
}

TEST(JobQueue, NewestWaitingJobRunsFirst) {
  thProcWait(); // no worker from an earlier test may take part
  const int limit = thProcWorkerLimit();
  // With a single worker held by the blocking job, the three jobs below must all wait in the queue
  // together.
  SetthProcWorkerLimit(1);
  Gate started, release;
  std::mutex lock;
  std::vector<int> order;
  thProc([&] {
    started.Open();
    release.Wait();
  });
  // Waiting here makes sure the blocking job has been taken before jobs 1 to 3 are queued, so it
  // plays no part in their order.
  started.Wait();
  for (int i = 1; i <= 3; ++i)
    thProcIdx(
        [&](int index) {
          std::lock_guard guard(lock);
          order.push_back(index);
        },
        i);
  EXPECT_TRUE(thProcBusy());
  release.Open();
  thProcWait();
  SetthProcWorkerLimit(limit);
  // Jobs queued as 1, 2, 3 run as 3, 2, 1: the last one queued runs first.
  EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
}

TEST(JobQueue, RunNowRunsOnTheCaller) {
  std::thread::id where;
  // With true, the job runs on the calling thread before thProc returns; the exception in the next
  // job is caught there and not raised to the caller.
  thProc([&] { where = std::this_thread::get_id(); }, true);
  EXPECT_EQ(where, std::this_thread::get_id());
  thProc([] { throw std::runtime_error("caught, not raised"); }, true);
}

TEST(JobQueue, WorkerLimitZeroHoldsJobsUntilRaised) {
  thProcWait();
  const int limit = thProcWorkerLimit();
  SetthProcWorkerLimit(0);
  std::atomic<bool> ran{false};
  thProc([&] { ran = true; });
  // With no worker allowed, thProcWait returns while the job is still queued, and raising the
  // limit lets it run.
  thProcWait(); // must not hang: nothing can run the job
  EXPECT_FALSE(ran);
  SetthProcWorkerLimit(limit);
  thProcWait();
  EXPECT_TRUE(ran);
}

// The end of the runtime cannot be undone, so it runs in a child process.
TEST(JobQueueDeathTest, FinalizeRunsQueuedJobsAndThenRunsOnCallers) {
  // The "threadsafe" style runs the child by starting the test program again rather than forking a
  // process that already has worker threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        QTemporaryDir dir;
        QDir::setCurrent(dir.path());
        QFile(dir.filePath(QStringLiteral("debug.log"))).open(QIODevice::WriteOnly);
        SetthProcWorkerLimit(1);
        std::atomic<int> ran{0};
        for (int i = 0; i < 20; ++i)
          thProc([&] {
            // With one worker and a short sleep per job, most of the 20 jobs are still queued when
            // FinalizeRuntime runs; ran == 20 afterwards shows that all of them were run.
            std::this_thread::sleep_for(2ms);
            ++ran;
          });
        FinalizeRuntime();
        FinalizeRuntime();
        bool ok = ran == 20 && IsProgramEnding() && !thProcBusy();
        std::thread::id where;
        thProc([&] { where = std::this_thread::get_id(); });
        ok = ok && where == std::this_thread::get_id();
        std::atomic<int> items{0};
        ok = ok && thWorkingFor(1000, [&](int) { ++items; }) == 0 &&
             thFor(1000, [&](int) { ++items; }) == 0 && items == 2000;
        const QByteArray log = ReadFile(dir.filePath(QStringLiteral("debug.log")));
        ok = ok && log.count("Units Finalization\r\n") == 1;
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
