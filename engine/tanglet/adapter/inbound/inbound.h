#pragma once
// Connection records made from finished handshakes.
#include <memory>
#include <string_view>

#include "tanglet/constant/ConnContext.h"
#include "tanglet/transport/socks5/addr.h"

namespace orv::tanglet::inbound {

// A SOCKS CONNECT: kind 4 or 5, the target from a SOCKS address, the client connection.
std::shared_ptr<constant::ConnContext> NewSocket(const socks5::Addr& target, std::shared_ptr<net::Conn> conn,
                                                 constant::Type kind);

// An HTTP CONNECT to the request target (host:port, a bare host meaning port 80).
std::shared_ptr<constant::ConnContext> NewHTTPS(std::string_view requestTarget, std::shared_ptr<net::Conn> conn);

// An upstream connection of the HTTP listener's client: the target, the local client's
// connection (for the addresses) and the pipe end that goes into the record.
std::shared_ptr<constant::ConnContext> NewHTTP(const socks5::Addr& target, const net::Conn& source,
                                               std::shared_ptr<net::Conn> pipeEnd);

}  // namespace orv::tanglet::inbound
