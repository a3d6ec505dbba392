// The background job queue and the end of the program's runtime.
//
// thProc and its relatives queue a job and return at once; worker threads
// (at most the worker limit, by default the number of processors + 1) take
// jobs and run them. Jobs run in no guaranteed order: the newest first while
// few wait, a random one when four or more wait. A job owns what it captures
// and must not touch user-interface objects. No exception leaves a job: it is
// logged under "thProcArgThread.Arg.FProc.EXCEPTION" and the worker goes on.
// Idle workers end after four empty looks 128 ms apart.
//
// FinalizeRuntime marks the program as ending: jobs queued from then on run at
// once on the caller, the jobs still waiting are run by the workers before
// they end (nothing queued is lost), parallel loops stop using their pools,
// and "Units Finalization" is logged. It runs by itself when the process ends
// if the program did not call it.
#pragma once

#include <functional>

using TthProcFunction = std::function<void()>;
using TthProcArgFunction = std::function<void(void*)>;
using TthProcIdxFunction = std::function<void(int)>;

// Queues aProc(aArg); runs it at once on the calling thread (errors logged,
// not raised) when bRunNow is set or the program is ending.
void thProcArg(TthProcArgFunction aProc, void* aArg, bool bRunNow = false);
void thProc(TthProcFunction aProc, bool bRunNow = false);
void thProcIdx(TthProcIdxFunction aProc, int aIndex, bool bRunNow = false);

// True when a queue worker is running or a job is waiting.
bool thProcBusy();
// Returns once thProcBusy() is false (it waits as long as that takes);
// aMilliseconds is accepted for callers that name how long they expect.
void thProcWait(int aMilliseconds = 0);

// Most queue workers running at once; 0 stops new workers.
int thProcWorkerLimit();
void SetthProcWorkerLimit(int aLimit);

bool IsProgramEnding();
// Idempotent; waits for the queued jobs and the pool threads to finish.
void FinalizeRuntime();
