// Parallel loops over item indices 0 .. aCount - 1.
//
// Both loops run the procedure on pool threads and on the calling thread and
// return only when every item has finished, so the procedure may use the
// caller's data; it must be safe to run for different items at the same time.
// An exception raised by one item is logged ("thFor.EXCEPTION",
// "thWorkingFor.EXCEPTION") and the loop goes on; the result is the number of
// items that raised, so a caller that cares can tell a partial result.
//
// thFor: a pool of up to 8 long-lived threads, one loop at a time. A loop
// started while another runs (or from inside an item) runs sequentially on its
// caller. Workers take chunks of aCount / 36 items, the caller single items.
//
// thWorkingFor: a pool of up to 64 threads shared by any number of loops at
// once (each caller also works on its own loop). Idle workers end after about
// 49 seconds. Items are handed out in small chunks for large counts so that
// per-pixel loops do not pay for one hand-out per pixel.
//
// When the program is ending (FinalizeRuntime) every loop runs on its caller.
#pragma once

#include <QStringList>

#include <functional>

using TthForProc = std::function<void(int aIndex)>;

int thFor(int aCount, const TthForProc& aProc);
int thWorkingFor(int aCount, const TthForProc& aProc);
// Runs 0 .. aCount - 1 in order on the calling thread; errors of an item are
// logged ("thForSequential.EXCEPTION") and the loop goes on.
int thForSequential(int aCount, const TthForProc& aProc);

// Disables the worker pool, waits up to 1.6 s for its threads to end, and
// enables it again.
void thWorkingStop();

// Threads of the pools that are alive now (for tests and diagnostics).
int thForThreadCount();
int thWorkingThreadCount();

// Calls aProc for every item of aList in order on the calling thread; errors
// are logged per item as in thForSequential and the loop goes on.
template <typename List, typename Proc> void ForEachItem(List& aList, Proc&& aProc) {
  thForSequential(static_cast<int>(aList.size()),
                  [&](int i) { aProc(aList[static_cast<decltype(aList.size())>(i)]); });
}

// Reverses the order of aList.
void ReverseList(QStringList& aList);
