/*
 * Turns requests into frame bytes and received bytes back into frames. Reading takes two steps:
 * parseHeader checks the fixed 16 bytes and bounds the body length, then the caller reads that
 * many bytes and hands them to parseBody, which splits the fields and inflates the payload if
 * needed. Malformed input comes back as a transport error.
 */
#include "lib/utils/rpc/Frame.h"

#include <stdexcept>

#include <zlib.h>

namespace orv::rpc {
namespace {

// Writes the low size bytes of v, highest first: 0x0102 with size 4 gives 00 00 01 02.
void putBig(std::string& out, std::uint64_t v, int size) {
  for (int shift = (size - 1) * 8; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
}

std::uint64_t readBig(const std::uint8_t* p, int size) {
  std::uint64_t v = 0;
  for (int i = 0; i < size; ++i) v = (v << 8) | p[i];
  return v;
}

void putText(std::string& out, std::string_view text) {
  putBig(out, text.size(), 4);
  out.append(text);
}

RpcError malformed(std::string text) { return {RpcError::Kind::transport, std::move(text)}; }

// Takes a 4-byte length and that many bytes from the front of rest.
bool takeText(std::string_view& rest, std::string_view& into) {
  // On failure rest may already have lost its length prefix, so callers give up on the whole body.
  if (rest.size() < 4) return false;
  const auto n = readBig(reinterpret_cast<const std::uint8_t*>(rest.data()), 4);
  rest.remove_prefix(4);
  if (rest.size() < n) return false;
  into = rest.substr(0, n);
  rest.remove_prefix(n);
  return true;
}

}  // namespace

// The hook boost::system::result finds by argument type when value() is asked of a failed result.
// Only the text survives in the exception, not the kind.
void throw_exception_from_error(const RpcError& e, const boost::source_location&) {
  throw std::runtime_error(e.text);
}

// The first match wins. The pointer leads into this frame's metadata and lasts only as long as
// that does.
const std::string* Frame::meta(std::string_view key) const {
  for (const auto& [k, v] : metadata)
    if (k == key) return &v;
  return nullptr;
}

std::string encodeRequest(std::uint64_t seq, std::string_view servicePath, std::string_view method,
                          std::string_view payload) {
  std::string out;
  // The 16 is four 4-byte lengths: path, method, metadata and payload. A 5-byte path, 3-byte
  // method and 10-byte payload give a body of 34 and a frame of 50 bytes.
  const std::size_t bodyLength = 16 + servicePath.size() + method.size() + payload.size();
  out.reserve(kHeaderSize + bodyLength);
  out.push_back(static_cast<char>(kMagic));
  out.push_back(0x00);  // version
  out.push_back(0x00);  // request, no heartbeat, not one-way, not compressed, normal status
  out.push_back(0x30);  // MessagePack
  putBig(out, seq, 8);
  putBig(out, bodyLength, 4);
  putText(out, servicePath);
  putText(out, method);
  putBig(out, 0, 4);  // no metadata
  putText(out, payload);
  return out;
}

// The caller must supply all 16 bytes; the version in p[1] is not checked.
Result<FrameHeader> parseHeader(const std::uint8_t* p) {
  if (p[0] != kMagic) return malformed("wrong magic number: " + std::to_string(p[0]));
  FrameHeader h;
  h.messageType = p[2];
  h.serializeType = p[3];
  h.seq = readBig(p + 4, 8);
  h.bodyLength = static_cast<std::uint32_t>(readBig(p + 12, 4));
  if (h.bodyLength > kMaxFrameSize) return malformed("frame of " + std::to_string(h.bodyLength) + " bytes is too large");
  return h;
}

Result<Frame> parseBody(const FrameHeader& header, std::string_view body) {
  Frame f;
  f.header = header;
  std::string_view rest = body, path, method, meta;
  if (!takeText(rest, path) || !takeText(rest, method) || !takeText(rest, meta) || rest.size() < 4)
    return malformed("unexpected EOF");
  // The views point into body; assigning them to strings copies, so the caller may reuse its
  // buffer afterwards.
  f.servicePath = path;
  f.method = method;
  while (!meta.empty()) {
    std::string_view key, value;
    if (!takeText(meta, key) || !takeText(meta, value))
      return malformed("wrong metadata lines. some keys or values are missing");
    f.metadata.emplace_back(key, value);
  }
  rest.remove_prefix(4);  // the payload length; the payload is whatever follows
  // Message type 0x84, for example, is an answer with compression (0x84 >> 2) & 7 = 1, gzip.
  switch (header.compression()) {
    case 0:
      f.payload = rest;
      break;
    case 1: {
      auto inflated = gunzip(rest);
      if (!inflated) return inflated.error();
      f.payload = std::move(*inflated);
      break;
    }
    default:
      return malformed("unsupported compressor");
  }
  return f;
}

Result<std::string> gunzip(std::string_view data, std::size_t limit) {
  if (data.empty()) return std::string{};
  z_stream z{};
  // Adding 16 to the window bits makes zlib expect a gzip wrapper.
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return malformed("gzip: cannot start inflating");
  std::string out;
  char chunk[16384];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) {
      inflateEnd(&z);
      // Each round offers a full output chunk, so Z_BUF_ERROR here means the input ran out before
      // the stream's end.
      return malformed(rc == Z_BUF_ERROR ? "gzip: unexpected EOF" : "gzip: invalid data");
    }
    out.append(chunk, sizeof chunk - z.avail_out);
    // Checked after every chunk, so the output overshoots the limit by at most 16 KiB before it is
    // refused.
    if (out.size() > limit) {
      inflateEnd(&z);
      return malformed("gzip: payload larger than " + std::to_string(limit) + " bytes");
    }
  }
  inflateEnd(&z);
  return out;
}

}  // namespace orv::rpc
