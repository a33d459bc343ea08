#pragma once
// The version-8 variant of the SOCKS family, which the service's gateways speak: the family's
// handshakes (socks5::ServerHandshake, socks5::ClientHandshake) with this version byte.
#include <cstdint>

namespace orv::tanglet::socks8 {

inline constexpr std::uint8_t Version = 8;

}  // namespace orv::tanglet::socks8
