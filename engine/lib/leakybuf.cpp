/*
 * Hands out buffers from a mutex-guarded free list, the latest returned first, and allocates
 * outside the lock when the list is empty.
 */
#include "lib/leakybuf.h"

namespace orv::lib {

LeakyBuf::Lease LeakyBuf::Get() {
  {
    std::lock_guard lock(mutex_);
    if (!freeList_.empty()) {
      Buffer buffer = std::move(freeList_.back());
      freeList_.pop_back();
      return Lease(*this, std::move(buffer));
    }
  }
  // The bytes are left uninitialised, and reused buffers keep old contents, so write before
  // reading.
  return Lease(*this, std::make_unique_for_overwrite<std::byte[]>(bufSize_));
}

void LeakyBuf::Put(Buffer buffer) {
  std::lock_guard lock(mutex_);
  if (freeList_.size() < maxIdle_) freeList_.push_back(std::move(buffer));
}

std::size_t LeakyBuf::idle() const {
  std::lock_guard lock(mutex_);
  return freeList_.size();
}

}  // namespace orv::lib
