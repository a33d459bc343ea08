/*
 * Appends MessagePack values to one growing string. The caller writes a map or array header first
 * and then exactly the announced number of entries, since nothing here checks the count.
 */
#include "lib/utils/rpc/MsgPackWriter.h"

namespace orv::rpc {

void MsgPackWriter::bigEndian(std::uint64_t value, int size) {
  for (int shift = (size - 1) * 8; shift >= 0; shift -= 8) byte(static_cast<std::uint8_t>(value >> shift));
}

// Maps and arrays share one layout: a fix form up to 15 entries, then a 16-bit count under `wide`
// and a 32-bit count under the code after it.
void MsgPackWriter::countHeader(std::size_t n, std::uint8_t fix, std::uint8_t wide) {
  // Three entries in a map give 0x83; sixteen give de 00 10.
  if (n <= 15) {
    byte(static_cast<std::uint8_t>(fix + n));
  } else if (n <= 0xffff) {
    byte(wide), bigEndian(n, 2);
  } else {
    byte(static_cast<std::uint8_t>(wide + 1)), bigEndian(n, 4);
  }
}

void MsgPackWriter::mapHeader(std::size_t n) { countHeader(n, 0x80, 0xde); }

void MsgPackWriter::arrayHeader(std::size_t n) { countHeader(n, 0x90, 0xdc); }

void MsgPackWriter::str(std::string_view text) {
  // The length counts bytes, not characters: 31 fits the one-byte form as 0xbf, 32 becomes d9 20.
  const std::size_t n = text.size();
  if (n < 32) {
    byte(static_cast<std::uint8_t>(0xa0 + n));
  } else if (n < 256) {
    byte(0xd9), bigEndian(n, 1);
  } else if (n <= 0xffff) {
    byte(0xda), bigEndian(n, 2);
  } else {
    byte(0xdb), bigEndian(n, 4);
  }
  out_.append(text);
}

void MsgPackWriter::integer(std::int64_t v) {
  if (v >= 0) {
    const auto u = static_cast<std::uint64_t>(v);
    // 127 is the single byte 7f, while 200 needs cc c8.
    if (u <= 127) byte(static_cast<std::uint8_t>(u));
    else if (u <= 0xff) byte(0xcc), bigEndian(u, 1);
    else if (u <= 0xffff) byte(0xcd), bigEndian(u, 2);
    else if (u <= 0xffffffffu) byte(0xce), bigEndian(u, 4);
    else byte(0xcf), bigEndian(u, 8);
    return;
  }
  // The cast keeps the two's complement bits, so the low bytes are the narrower signed value: -200
  // becomes d1 ff 38, and -1 is the single byte ff.
  const auto u = static_cast<std::uint64_t>(v);
  if (v >= -32) byte(static_cast<std::uint8_t>(v));
  else if (v >= INT8_MIN) byte(0xd0), bigEndian(u, 1);
  else if (v >= INT16_MIN) byte(0xd1), bigEndian(u, 2);
  else if (v >= INT32_MIN) byte(0xd2), bigEndian(u, 4);
  else byte(0xd3), bigEndian(u, 8);
}

void MsgPackWriter::int64(std::int64_t v) {
  byte(0xd3);
  bigEndian(static_cast<std::uint64_t>(v), 8);
}

void MsgPackWriter::boolean(bool v) { byte(v ? 0xc3 : 0xc2); }

}  // namespace orv::rpc
