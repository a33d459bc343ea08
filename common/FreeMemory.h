#pragma once
// Both programs run for days and do their timed work on several threads. The C library's
// allocator keeps what a burst of work freed in the arena of each thread that touched it, so the
// resident size creeps up by the pages each thread first used, long after the objects are gone.
// Called when a timed job has finished, this hands back to the system the whole pages inside
// every arena's free blocks and the main heap's unused end; objects still alive are untouched.
// The unused end of a thread's own arena stays (the allocator gives it back by itself once it
// passes its trim threshold, 128 KiB until large blocks have been freed), so what is left moves
// up and down within about that much per arena.
namespace orv {

void returnFreeMemory();

}  // namespace orv
