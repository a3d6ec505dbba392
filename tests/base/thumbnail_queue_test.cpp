// The worker queue of thumbnails: the request made last is served first, at
// most the given number of workers run, and a loading bracket holds them.
#include "base/thumbnail_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

TEST(ThumbnailQueue, LastRequestFirstAndNoMoreWorkersThanAllowed) {
  std::mutex lock;
  QStringList order;
  std::atomic<int> running{0}, most{0};
  TThumbnailQueue queue(3, [&](const QString& aName) {
    const int now = ++running;
    int seen = most.load();
    while (now > seen && !most.compare_exchange_weak(seen, now)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    {
      std::lock_guard g(lock);
      order << aName;
    }
    --running;
  });
  queue.BeginLoading(); // gathers every request before a worker starts
  for (int i = 0; i < 30; ++i) queue.Request(QString::number(i));
  queue.Request(QStringLiteral("5")); // already waiting: not queued twice
  EXPECT_EQ(queue.Waiting(), 30);
  queue.EndLoading();
  ASSERT_TRUE(queue.WaitIdle(10000));
  EXPECT_EQ(order.size(), 30);
  EXPECT_LE(most.load(), 3);
  EXPECT_EQ(queue.PeakWorkers(), 3);
  // The three workers start with the last three requests.
  EXPECT_TRUE(order.indexOf(QStringLiteral("29")) < 3);
  EXPECT_TRUE(order.indexOf(QStringLiteral("0")) >= 27);
}

TEST(ThumbnailQueue, AThrowingJobIsReportedAndTheWorkerGoesOn) {
  std::atomic<int> ready{0};
  TThumbnailQueue queue(1, [](const QString& aName) {
    if (aName == u"bad") throw std::runtime_error("broken picture");
  });
  queue.OnReady = [&](const QString&) { ++ready; };
  queue.Request(QStringLiteral("good"));
  queue.Request(QStringLiteral("bad"));
  queue.Request(QStringLiteral("other"));
  ASSERT_TRUE(queue.WaitIdle(10000));
  EXPECT_EQ(ready.load(), 3);
}
