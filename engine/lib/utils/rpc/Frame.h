#pragma once
// The gateways' frame: a 12-byte header (magic, version, message type, serialize type, sequence
// number), a 4-byte body length and the body (service path, method, metadata, payload), every
// integer big-endian.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/utils/rpc/RpcError.h"

namespace orv::rpc {

inline constexpr std::uint8_t kMagic = 0x08;
inline constexpr std::size_t kHeaderSize = 16;  // with the body length
// Neither a frame's body nor a decompressed payload may grow past this: a peer must not be able to
// make the engine allocate without bound.
inline constexpr std::size_t kMaxFrameSize = 16 * 1024 * 1024;

struct FrameHeader {
  std::uint8_t messageType = 0;
  std::uint8_t serializeType = 0;
  std::uint64_t seq = 0;
  std::uint32_t bodyLength = 0;

  bool isAnswer() const { return (messageType & 0x80) != 0; }
  bool isError() const { return (messageType & 0x03) == 1; }
  int compression() const { return (messageType >> 2) & 0x07; }
};

struct Frame {
  FrameHeader header;
  std::string servicePath;
  std::string method;
  std::vector<std::pair<std::string, std::string>> metadata;
  std::string payload;  // decompressed

  const std::string* meta(std::string_view key) const;
};

// A request as the engine sends it: no metadata, no compression, MessagePack payload.
std::string encodeRequest(std::uint64_t seq, std::string_view servicePath, std::string_view method,
                          std::string_view payload);

// The first 16 bytes of a frame.
Result<FrameHeader> parseHeader(const std::uint8_t* bytes);

Result<Frame> parseBody(const FrameHeader& header, std::string_view body);

// Gzip inflate, refusing output beyond limit.
Result<std::string> gunzip(std::string_view data, std::size_t limit = kMaxFrameSize);

}  // namespace orv::rpc
