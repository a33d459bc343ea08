// URL-encoded text, as in query strings and form bodies. Besides surviving any input, what the
// decoder reads must come back unchanged after an independent re-encoding: a decoder that drops,
// merges or misreads bytes breaks that.
#include <string>

#include "FuzzCheck.h"
#include "lib/http/Form.h"

namespace {

// Every byte but letters and digits as %XX, so that nothing depends on the decoder's own choices.
std::string escape(std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto fields = orv::http::parseUrlEncoded(orv::fuzz::text(data, size));
  ORV_FUZZ_CHECK(fields.size() <= orv::http::kMaxFields);

  std::string again;
  for (const auto& [name, value] : fields) {
    if (!again.empty()) again.push_back('&');
    again += escape(name) + "=" + escape(value);
  }
  ORV_FUZZ_CHECK(orv::http::parseUrlEncoded(again) == fields);
  return 0;
}
