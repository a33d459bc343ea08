#pragma once
// Both programs run for days and do their timed work on several threads. The C library's
// allocator keeps what a burst of work freed in the arena of each thread that touched it, so the
// resident size creeps up by the pages each thread first used, long after the objects are gone.
// Called when a timed job has finished, this hands the whole free pages of every arena back to
// the system; objects still alive are untouched.
namespace orv {

void returnFreeMemory();

}  // namespace orv
