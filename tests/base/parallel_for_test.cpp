/*
 * Exercises thFor and thWorkingFor through one table, so each property is checked for both loops.
 * Every index in [0, count) must run once, and an item that throws is counted rather than stopping
 * the loop. Work must spread over several threads, and nested and concurrent loops must complete.
 * The working pool must stop and then start again on the next call. thForSequential, ReverseList
 * and ForEachItem get smaller checks at the end.
 */
#include "base/parallel_for.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

using Loop = int (*)(int, const TthForProc&);

struct LoopCase {
  const char* name;
  Loop loop;
};

const LoopCase kLoops[] = {{"thFor", &thFor}, {"thWorkingFor", &thWorkingFor}};

} // namespace

TEST(ParallelFor, EveryIndexRunsExactlyOnce) {
  for (const auto& l : kLoops)
    for (int count : {-3, 0, 1, 2, 8, 9, 20, 1000, 1023, 1024, 250000}) {
      SCOPED_TRACE(std::string(l.name) + " " + std::to_string(count));
      // Negative counts give an empty vector. at() throws for any index outside it, and that
      // exception would be counted as a failure, making the return value non-zero.
      std::vector<std::atomic<int>> hits(std::max(count, 0));
      EXPECT_EQ(l.loop(count, [&](int i) { ++hits.at(i); }), 0);
      for (int i = 0; i < count; ++i) ASSERT_EQ(hits[i], 1) << "index " << i;
    }
}

TEST(ParallelFor, FailingItemsAreCountedAndTheLoopGoesOn) {
  for (const auto& l : kLoops) {
    SCOPED_TRACE(l.name);
    std::atomic<int> ran{0};
    // Multiples of 7 below 700 give 100 failures (0 through 693). The condition i % 100 == 1
    // matches 7 indices, but 301 is already a multiple of 7, so only 6 more fail, 106 in all.
    const int failures = l.loop(700, [&](int i) {
      if (i % 7 == 0) throw std::runtime_error("bad item");
      if (i % 100 == 1) throw 5;
      ++ran;
    });
    EXPECT_EQ(failures, 100 + 6); // 301 is a multiple of 7
    EXPECT_EQ(ran, 700 - 106);
    std::atomic<int> again{0};
    EXPECT_EQ(l.loop(50, [&](int) { ++again; }), 0);
    EXPECT_EQ(again, 50);
  }
  // Indices 7, 8 and 9 throw, so the sequential loop returns 3.
  EXPECT_EQ(thForSequential(10,
                            [](int i) {
                              if (i > 6) throw std::runtime_error("x");
                            }),
            3);
}

TEST(ParallelFor, ItemsRunOnSeveralThreads) {
  // With one processor all items may run on a single thread, so the test is skipped there.
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one processor";
  for (const auto& l : kLoops) {
    SCOPED_TRACE(l.name);
    std::mutex lock;
    std::set<std::thread::id> threads;
    l.loop(64, [&](int) {
      std::this_thread::sleep_for(2ms);
      std::lock_guard guard(lock);
      threads.insert(std::this_thread::get_id());
    });
    EXPECT_GT(threads.size(), 1u);
  }
}

TEST(ParallelFor, NestedThForRunsOnItsCaller) {
  std::atomic<int> inner{0}, foreign{0};
  // A thFor started inside a thFor item must run all its items on that item's thread. So foreign
  // must stay 0 while inner reaches 16 x 10.
  thFor(16, [&](int) {
    const auto outer = std::this_thread::get_id();
    thFor(10, [&](int) {
      ++inner;
      if (std::this_thread::get_id() != outer) ++foreign;
    });
  });
  EXPECT_EQ(inner, 160);
  EXPECT_EQ(foreign, 0);
}

TEST(ParallelFor, WorkingForServesNestedAndConcurrentLoops) {
  // Per caller the expected sum is 1000*780*500 + 40*124750 = 394,990,000.
  std::atomic<long long> sum{0};
  std::vector<std::thread> callers;
  for (int c = 0; c < 4; ++c)
    callers.emplace_back([&] {
      // Four outside threads each nest one working loop inside another at the same time. The pool
      // is therefore entered from several caller threads and again from inside running items.
      thWorkingFor(40, [&](int i) { thWorkingFor(500, [&](int j) { sum += i * 1000 + j; }); });
    });
  for (auto& t : callers) t.join();
  // 4 callers x sum over i < 40, j < 500 of (1000 i + j)
  EXPECT_EQ(sum, 4LL * (1000LL * 780 * 500 + 40LL * 124750));
}

TEST(ParallelFor, WorkingStopEndsThePoolAndItComesBack) {
  // Running a loop first gives thWorkingStop a pool to end. The thread count must then be zero,
  // yet the next loop must still run all 100 items.
  thWorkingFor(100, [](int) { std::this_thread::sleep_for(100us); });
  thWorkingStop();
  EXPECT_EQ(thWorkingThreadCount(), 0);
  std::atomic<int> ran{0};
  thWorkingFor(100, [&](int) { ++ran; });
  EXPECT_EQ(ran, 100);
}

TEST(ParallelFor, ReverseAndForEach) {
  for (const QStringList& list :
       {QStringList{}, QStringList{"a"}, QStringList{"a", "b", "c", "d"}}) {
    QStringList reversed = list;
    ReverseList(reversed);
    ASSERT_EQ(reversed.size(), list.size());
    for (qsizetype i = 0; i < list.size(); ++i) EXPECT_EQ(reversed[i], list[list.size() - 1 - i]);
  }
  std::vector<int> items = {1, 2, 3, 4};
  int total = 0;
  // The item with value 2 throws and ForEachItem goes on with the rest, so total is 1 + 3 + 4 = 8.
  ForEachItem(items, [&](int& v) {
    if (v == 2) throw std::runtime_error("skip");
    total += v;
  });
  EXPECT_EQ(total, 8);
}
