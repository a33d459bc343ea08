/*
 * Enciphers and deciphers texts with an XOR key stream between two layers of base64. encode works
 * in one go; Encoder does the same in pieces, where add sends plain bytes through body and inner,
 * and finish flushes what is held and appends the two trailing parts. decode walks back from the
 * end: the last part gives the random part, that gives the time stamp, and both with the key give
 * the stream for the body.
 */
#include "TextCipher.h"

#include <array>
#include <cassert>
#include <cstdint>

#include <openssl/evp.h>

namespace orv::cipher {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// decode cuts the two trailing parts by this length, so the time stamp and the random part given
// to encode must each be 13 bytes.
constexpr std::size_t kPartLength = 13;

// Maps a byte to its six-bit value, with -1 for bytes outside the alphabet: "A" gives 0, "a" 26,
// "0" 52 and "/" 63.
constexpr std::array<int8_t, 256> makeValues() {
  std::array<int8_t, 256> v{};
  for (auto& x : v) x = -1;
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) v[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  return v;
}
constexpr auto kValues = makeValues();

// Without the cast, bytes above 127 would index below the table where char is signed.
int valueOf(char c) { return kValues[static_cast<unsigned char>(c)]; }

// Writes one byte fewer than the group has characters, which must be two to four. For "TWE=" chars
// is 3 and the values 19, 22 and 4 pack to 0x4D6100, of which the first two bytes, "Ma", are
// written. Places past chars are not read.
void appendGroup(std::string& out, const int (&v)[4], int chars) {
  uint32_t n = (uint32_t(v[0]) << 18) | (uint32_t(v[1]) << 12) | (uint32_t(chars > 2 ? v[2] : 0) << 6) |
               uint32_t(chars > 3 ? v[3] : 0);
  out.push_back(static_cast<char>(n >> 16));
  if (chars > 2) out.push_back(static_cast<char>((n >> 8) & 0xff));
  if (chars > 3) out.push_back(static_cast<char>(n & 0xff));
}

Base64Result decodeClient(std::string_view text) {
  Base64Result r;
  r.bytes.reserve(text.size() / 4 * 3 + 2);
  int v[4];
  int have = 0;
  for (char c : text) {
    int x = valueOf(c);
    if (x < 0) break;  // "=" and every character outside the alphabet end the text
    v[have++] = x;
    if (have == 4) {
      appendGroup(r.bytes, v, 4);
      have = 0;
    }
  }
  // A single character left over carries six bits, less than a byte, and is dropped.
  if (have >= 2) appendGroup(r.bytes, v, have);
  return r;
}

std::string illegalAt(std::size_t pos) { return "illegal base64 data at input byte " + std::to_string(pos); }

// Returns early on an error with the groups completed so far still in bytes. Error positions count
// the skipped line breaks too.
Base64Result decodeEngine(std::string_view text) {
  Base64Result r;
  r.bytes.reserve(text.size() / 4 * 3);
  int v[4];
  int have = 0;      // characters of the current group, padding included
  int padding = 0;   // "=" seen in the current group
  bool ended = false;  // a padded group closed the data: only line breaks may follow
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Tested before everything else, so a line break may stand inside a group, between two "=" and
    // after the end.
    if (c == '\r' || c == '\n') continue;
    if (ended) {
      r.error = illegalAt(i);
      return r;
    }
    if (c == '=') {
      // Padding may only fill the last one or two places of a group.
      if (have < 2) {
        r.error = illegalAt(i);
        return r;
      }
      ++padding;
      v[have++] = 0;
    } else {
      int x = valueOf(c);
      // Data after "=" in the same group is an error: "TQ=A" fails at byte 3.
      if (x < 0 || padding > 0) {
        r.error = illegalAt(i);
        return r;
      }
      v[have++] = x;
    }
    if (have == 4) {
      // The zeros stored for "=" only fill their places: "TQ==" has padding 2, so two characters
      // give the one byte "M".
      appendGroup(r.bytes, v, 4 - padding);
      ended = padding > 0;
      have = 0;
      padding = 0;
    }
  }
  // A group cut short, such as "TWF", is reported at the text's length, here 3, and gives no
  // bytes.
  if (have != 0) r.error = illegalAt(text.size());
  return r;
}

// Key streams and base64 run over texts of megabytes (the list files): no division and no
// growth per byte.
void xorInPlace(char* data, std::size_t size, std::string_view key) {
  // The key must not be empty, since its first character is read for the first byte. xorWithKey
  // checks this, and encode passes an MD5 text.
  const std::size_t k = key.size();
  std::size_t j = 0;
  for (std::size_t i = 0; i < size; ++i) {
    data[i] = static_cast<char>(data[i] ^ key[j]);
    if (++j == k) j = 0;
  }
}

// Writes the (size + 2) / 3 * 4 characters of the text.
void base64EncodeInto(std::string_view bytes, char* out) {
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t n = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) | uint8_t(bytes[i + 2]);
    *out++ = kAlphabet[n >> 18];
    *out++ = kAlphabet[(n >> 12) & 63];
    *out++ = kAlphabet[(n >> 6) & 63];
    *out++ = kAlphabet[n & 63];
  }
  std::size_t rest = bytes.size() - i;
  // One byte left gives two characters and "==", two give three and "=": "M" becomes "TQ==" and
  // "Ma" becomes "TWE=".
  if (rest > 0) {
    uint32_t n = uint32_t(uint8_t(bytes[i])) << 16;
    if (rest == 2) n |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    *out++ = kAlphabet[n >> 18];
    *out++ = kAlphabet[(n >> 12) & 63];
    *out++ = rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
    *out++ = '=';
  }
}

}  // namespace

std::string xorWithKey(std::string_view data, std::string_view key) {
  if (data.empty() || key.empty()) return {};
  std::string out(data);
  xorInPlace(out.data(), out.size(), key);
  return out;
}

std::string base64Encode(std::string_view bytes) {
  std::string out((bytes.size() + 2) / 3 * 4, '\0');
  base64EncodeInto(bytes, out.data());
  return out;
}

Base64Result base64Decode(std::string_view text, Reader reader) {
  return reader == Reader::engine ? decodeEngine(text) : decodeClient(text);
}

std::string md5Hex(std::string_view bytes, bool upper) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // Fetched once: an implicit fetch on every digest costs more than the digest of a short text.
  static EVP_MD* const fetched = EVP_MD_fetch(nullptr, "MD5", nullptr);
  // The fetched algorithm is kept for the life of the process; if the fetch gave null, EVP_md5()
  // takes its place.
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, fetched != nullptr ? fetched : EVP_md5(),
             nullptr);
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  out.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    out.push_back(digits[digest[i] >> 4]);
    out.push_back(digits[digest[i] & 15]);
  }
  return out;
}

std::string encode(std::string_view plain, std::string_view key, std::string_view timeStamp,
                   std::string_view randomPart) {
  std::string seed;
  seed.reserve(timeStamp.size() + randomPart.size() + key.size());
  seed.append(timeStamp).append(randomPart).append(key);
  // With trailing parts of 13 bytes, 3 plain bytes make a body of 4 characters, an inner text of
  // 30 bytes and a cipher text of 40 characters.
  const std::size_t bodySize = (plain.size() + 2) / 3 * 4;
  std::string inner(bodySize, '\0');
  base64EncodeInto(plain, inner.data());
  // The stream is the lower-case hexadecimal text of the digest, not its raw bytes, and it starts
  // again after 32 characters.
  if (bodySize > 0) xorInPlace(inner.data(), bodySize, md5Hex(seed));
  inner += xorWithKey(timeStamp, randomPart);
  inner += xorWithKey(randomPart, key);
  return base64Encode(inner);
}

// Works out once what does not depend on the plain text: the key stream, and the trailing parts
// that finish sends.
Encoder::Encoder(std::string_view key, std::string_view timeStamp, std::string_view randomPart) {
  std::string seed;
  seed.reserve(timeStamp.size() + randomPart.size() + key.size());
  seed.append(timeStamp).append(randomPart).append(key);
  keyStream_ = md5Hex(seed);
  parts_ = xorWithKey(timeStamp, randomPart) + xorWithKey(randomPart, key);
}

// Completes the held group first, then encodes whole threes straight from the input and holds the
// zero to two bytes left. With one byte held and five coming in, two complete the group, three are
// encoded and none stay. Holding back keeps "=" out of the middle of the text.
void Encoder::inner(std::string_view bytes, std::string& out) {
  std::size_t i = 0;
  while (innerHeld_ > 0 && i < bytes.size()) {
    inner_[innerHeld_++] = static_cast<unsigned char>(bytes[i++]);
    if (innerHeld_ < 3) continue;
    innerHeld_ = 0;
    const std::size_t at = out.size();
    out.resize(at + 4);
    base64EncodeInto(std::string_view(reinterpret_cast<const char*>(inner_), 3), out.data() + at);
  }
  const std::size_t whole = (bytes.size() - i) / 3 * 3;
  const std::size_t at = out.size();
  out.resize(at + whole / 3 * 4);
  base64EncodeInto(bytes.substr(i, whole), out.data() + at);
  for (i += whole; i < bytes.size(); ++i) inner_[innerHeld_++] = static_cast<unsigned char>(bytes[i]);
}

// Except for the last call, made by finish, the length must be a multiple of three, or padding
// would land inside the body. keyAt_ carries the place in the stream from one call to the next.
void Encoder::body(std::string_view plain, std::string& out) {
  std::string& chars = scratch_;
  chars.resize((plain.size() + 2) / 3 * 4);
  base64EncodeInto(plain, chars.data());
  for (char& c : chars) {
    c = static_cast<char>(c ^ keyStream_[keyAt_]);
    if (++keyAt_ == keyStream_.size()) keyAt_ = 0;
  }
  inner(chars, out);
}

// Groups the plain bytes as inner groups the enciphered ones, so the result does not depend on how
// the caller cuts the text.
void Encoder::add(std::string_view plain, std::string& out) {
  std::size_t i = 0;
  while (plainHeld_ > 0 && i < plain.size()) {
    plain_[plainHeld_++] = static_cast<unsigned char>(plain[i++]);
    if (plainHeld_ < 3) continue;
    plainHeld_ = 0;
    body(std::string_view(reinterpret_cast<const char*>(plain_), 3), out);
  }
  const std::size_t whole = (plain.size() - i) / 3 * 3;
  body(plain.substr(i, whole), out);
  for (i += whole; i < plain.size(); ++i) plain_[plainHeld_++] = static_cast<unsigned char>(plain[i]);
}

Encoder Encoder::ahead(std::size_t plainBytes) const {
  // A held byte would belong to a group whose other bytes the copy never sees, so both buffers
  // must be empty.
  assert(onBlock() && plainBytes % kBlockBytes == 0);
  // Only the place in the key stream moves: from 0, 9 bytes lead to 12, and 27 bytes to 36 % 32 =
  // 4.
  Encoder moved(*this);
  // Each three plain bytes are four characters of the inner text, each of which takes one
  // character of the key stream.
  moved.keyAt_ = (keyAt_ + plainBytes / 3 * 4 % keyStream_.size()) % keyStream_.size();
  return moved;
}

void Encoder::finish(std::string& out) {
  // The held plain bytes go first, because their characters stand before the trailing parts.
  if (plainHeld_ > 0) {
    body(std::string_view(reinterpret_cast<const char*>(plain_), std::size_t(plainHeld_)), out);
    plainHeld_ = 0;
  }
  // The parts bypass body: they are already XORed with their own keys and take nothing from the
  // key stream.
  inner(parts_, out);
  if (innerHeld_ > 0) {
    const std::size_t at = out.size();
    out.resize(at + 4);
    base64EncodeInto(std::string_view(reinterpret_cast<const char*>(inner_), std::size_t(innerHeld_)),
                     out.data() + at);
    innerHeld_ = 0;
  }
}

std::string decode(std::string_view text, std::string_view key, Reader reader, std::string* outerError) {
  Base64Result outer;
  if (reader == Reader::engine) {
    std::string plussed(text);
    for (char& c : plussed)
      if (c == ' ') c = '+';
    outer = decodeEngine(plussed);
    if (outerError != nullptr) *outerError = outer.error;
  } else {
    outer = decodeClient(text);
  }
  // A view into outer.bytes, which therefore must stay unchanged until the end.
  const std::string_view d = outer.bytes;
  // Fewer than 26 bytes cannot hold both trailing parts. Exactly 26 leave an empty body and so an
  // empty text.
  if (d.size() < 2 * kPartLength) return {};
  const std::size_t l = d.size();
  std::string randomPart = xorWithKey(d.substr(l - kPartLength), key);
  std::string timeStamp = xorWithKey(d.substr(l - 2 * kPartLength, kPartLength), randomPart);
  std::string seed = timeStamp + randomPart;
  seed.append(key);
  // An error in the inner base64 is not passed on; the caller gets the bytes read before it.
  return base64Decode(xorWithKey(d.substr(0, l - 2 * kPartLength), md5Hex(seed)), reader).bytes;
}

}  // namespace orv::cipher
