#pragma once
// The system resolver's IPv4 answers, for every part of the engine that looks a name up.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/address_v4.hpp>
#include <boost/system/error_code.hpp>
#include <boost/system/result.hpp>

namespace orv::tanglet::net {

enum class LookupError {
  no_address = 1,  // the name has no IPv4 address ("couldn't find ip")
};
boost::system::error_code make_error_code(LookupError e);

// The resolver's own failure code as an error ("getaddrinfo" category, gai_strerror's text).
boost::system::error_code ResolverError(int code);

// The IPv4 addresses of a name, each once, in the resolver's order. The C library runs the lookup
// on a thread of its own (getaddrinfo_a), so a lookup that hangs holds up neither an I/O thread nor
// the other lookups. It ends with the answer, at the time limit when one is given
// (boost::asio::error::timed_out), or when the wait is cancelled (operation_aborted); a lookup given
// up on is abandoned and frees what it holds when the C library is done with it.
boost::asio::awaitable<boost::system::result<std::vector<boost::asio::ip::address_v4>>> LookupIPv4(
    std::string host, std::optional<std::chrono::steady_clock::duration> limit = std::nullopt);

}  // namespace orv::tanglet::net

template <>
struct boost::system::is_error_code_enum<orv::tanglet::net::LookupError> : std::true_type {};
