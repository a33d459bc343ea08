// A gateway's answer as the RPC client reads it off the connection: the 16-byte frame header, the
// body it announces (gzip undone when flagged), and the MessagePack payload decoded both as a
// single answer and as a batch answer.
#include "FuzzCheck.h"
#include "Proxy/AuthRecords.h"
#include "lib/utils/rpc/Frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < orv::rpc::kHeaderSize) return 0;
  const auto header = orv::rpc::parseHeader(data);
  if (!header) return 0;
  const std::string_view rest = orv::fuzz::text(data + orv::rpc::kHeaderSize, size - orv::rpc::kHeaderSize);
  if (rest.size() < header->bodyLength) return 0;  // the client waits for the whole body
  const auto frame = orv::rpc::parseBody(*header, rest.substr(0, header->bodyLength));
  if (!frame) return 0;
  ORV_FUZZ_CHECK(frame->payload.size() <= orv::rpc::kMaxFrameSize);
  orv::proxy::decodeResponse(*frame);
  orv::proxy::decodeBatchResponse(*frame);
  return 0;
}
