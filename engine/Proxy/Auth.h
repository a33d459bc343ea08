#pragma once
// The process-wide authentication object: the account, the gateway addresses and the UDP socket
// towards the client's report port. Its lock is taken last and alone: never hold another lock
// while waiting for it, and never hold it across a suspension.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include <boost/asio/ip/udp.hpp>

namespace orv::proxy {

struct Auth {
  mutable std::mutex mutex;
  std::string User;
  std::string Password;   // never logged
  std::string Uuid;
  std::string SessionId;  // the web session id: a credential, never logged
  std::string InnerIp;
  std::string ProxyServer;  // default gateway, "host:6000"
  std::int64_t UdpPort = 0;
  std::unique_ptr<boost::asio::ip::udp::socket> UdpConn;  // connected to 127.0.0.1:UdpPort
};

}  // namespace orv::proxy
