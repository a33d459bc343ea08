// The text cipher's decoders, both base64 readers. Any text must decipher without a fault; and
// any bytes, enciphered with a time stamp and random part taken from the input, must decipher
// back to themselves with either reader.
#include <string>

#include "FuzzCheck.h"
#include "TextCipher.h"

namespace {

using orv::cipher::Reader;

constexpr std::string_view kKey = "fuzz.cipher.k";
constexpr std::size_t kPartLength = 13;

// kPartLength characters of the alphabet, chosen by the input's first bytes (cycled when short).
std::string part(std::string_view input, std::string_view alphabet, std::size_t offset) {
  std::string out(kPartLength, alphabet[0]);
  for (std::size_t i = 0; i < kPartLength && !input.empty(); ++i)
    out[i] = alphabet[static_cast<unsigned char>(input[(offset + i) % input.size()]) % alphabet.size()];
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = orv::fuzz::text(data, size);

  std::string outerError;
  orv::cipher::decode(input, kKey, Reader::engine, &outerError);
  orv::cipher::decode(input, kKey, Reader::client);
  for (Reader reader : {Reader::engine, Reader::client}) {
    const auto decoded = orv::cipher::base64Decode(input, reader);
    ORV_FUZZ_CHECK(decoded.bytes.size() <= input.size() / 4 * 3 + 2);
  }

  const std::string timeStamp = part(input, "0123456789", 0);
  const std::string randomPart = part(input, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", kPartLength);
  const std::string text = orv::cipher::encode(input, kKey, timeStamp, randomPart);
  ORV_FUZZ_CHECK(orv::cipher::decode(text, kKey, Reader::engine) == input);
  ORV_FUZZ_CHECK(orv::cipher::decode(text, kKey, Reader::client) == input);
  return 0;
}
