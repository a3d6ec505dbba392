// Worker threads that end on their own, as the job queue and the shared loop
// pool keep them. Each worker has a slot in its pool's list; before it returns
// it marks the slot finished under the pool's lock. Whoever holds that lock
// next moves the finished slots out and joins them once the lock is released.
#pragma once

#include "base/debug_log.h"

#include <QStringView>

#include <list>
#include <thread>

struct TWorkerSlot {
  std::thread thread;
  bool finished = false;
};
using TWorkerSlots = std::list<TWorkerSlot>;

// Appends a slot and runs aMain(slot) on a new thread. When no thread can be
// made the slot is removed again, the error is logged under aSection and the
// result is false.
template <typename Main> bool StartWorker(TWorkerSlots& aSlots, Main aMain, QStringView aSection) {
  TWorkerSlot& slot = aSlots.emplace_back();
  try {
    slot.thread = std::thread([&slot, aMain] { aMain(slot); });
    return true;
  } catch (...) {
    aSlots.pop_back();
    DebugLogCurrentException(aSection);
    return false;
  }
}

// Moves the finished slots of aSlots to the end of aFinished.
inline void ReapFinishedWorkers(TWorkerSlots& aSlots, TWorkerSlots& aFinished) {
  for (auto it = aSlots.begin(); it != aSlots.end();) {
    auto next = std::next(it);
    if (it->finished) aFinished.splice(aFinished.end(), aSlots, it);
    it = next;
  }
}

inline void JoinWorkers(TWorkerSlots& aSlots) {
  for (TWorkerSlot& slot : aSlots)
    if (slot.thread.joinable()) slot.thread.join();
}
