#pragma once
// A bounded pool of equal-sized relay buffers. Get never waits (an empty pool makes a buffer) and
// Put never waits (a full pool drops the buffer), so the pool caps idle memory, never throughput.
#include <cstddef>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace orv::lib {

class LeakyBuf {
 public:
  using Buffer = std::unique_ptr<std::byte[]>;

  LeakyBuf(std::size_t bufSize, std::size_t maxIdle) : bufSize_(bufSize), maxIdle_(maxIdle) {}

  // A buffer of bufSize() bytes, handed back to the pool when the lease ends.
  class Lease {
   public:
    Lease(LeakyBuf& pool, Buffer buffer) : pool_(&pool), buffer_(std::move(buffer)) {}
    Lease(Lease&& other) noexcept = default;
    Lease& operator=(Lease&&) = delete;
    ~Lease() { if (buffer_) pool_->Put(std::move(buffer_)); }
    std::span<std::byte> bytes() const { return {buffer_.get(), pool_->bufSize()}; }

   private:
    LeakyBuf* pool_;
    Buffer buffer_;
  };

  Lease Get();
  std::size_t bufSize() const { return bufSize_; }
  std::size_t idle() const;

 private:
  void Put(Buffer buffer);

  const std::size_t bufSize_;
  const std::size_t maxIdle_;
  mutable std::mutex mutex_;
  std::vector<Buffer> freeList_;
};

}  // namespace orv::lib
