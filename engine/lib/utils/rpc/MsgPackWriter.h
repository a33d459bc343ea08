#pragma once
// The gateways read our requests byte for byte, so requests are written by hand rather than by a
// general encoder: plain integers take their shortest form, 64-bit fields always take int 64.
#include <cstdint>
#include <string>
#include <string_view>

namespace orv::rpc {

class MsgPackWriter {
 public:
  void mapHeader(std::size_t entries);
  void arrayHeader(std::size_t entries);
  void str(std::string_view text);
  void integer(std::int64_t value);  // shortest form
  void int64(std::int64_t value);    // always 0xd3 and eight bytes
  void boolean(bool value);

  const std::string& bytes() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  void byte(std::uint8_t b) { out_.push_back(static_cast<char>(b)); }
  void bigEndian(std::uint64_t value, int size);
  void countHeader(std::size_t entries, std::uint8_t fix, std::uint8_t wide);

  std::string out_;
};

}  // namespace orv::rpc
