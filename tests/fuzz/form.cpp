// Posted form bodies. The first line of the input is the request's Content-Type, the rest its body,
// so one input reaches the media-type choice, the boundary parameter and both body parsers.
#include "FuzzCheck.h"
#include "lib/http/Form.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto [contentType, body] = orv::fuzz::firstLine(orv::fuzz::text(data, size));
  const auto fields = orv::http::parseFormBody(contentType, body);
  ORV_FUZZ_CHECK(fields.size() <= orv::http::kMaxFields);

  const std::string boundary = orv::http::multipartBoundary(contentType);
  if (!boundary.empty()) {
    // A multipart value is a slice of the body between two delimiters, never anything made up.
    for (const auto& [name, value] : fields) ORV_FUZZ_CHECK(body.find(value) != std::string_view::npos);
  }
  return 0;
}
