#pragma once
// The version-6 variant of the SOCKS family, listener side only: the family's handshake with
// this version byte.
#include <cstdint>

namespace orv::tanglet::socks6 {

inline constexpr std::uint8_t Version = 6;

}  // namespace orv::tanglet::socks6
