// Internal link between the job queue and the loop pools: the queue makes the
// pools before itself (so they outlive it) and FinalizeRuntime stops them.
#pragma once

void EnsureLoopPools();
// Disables both loop pools and joins their threads; loops run on their callers
// from then on.
void StopLoopPools();
