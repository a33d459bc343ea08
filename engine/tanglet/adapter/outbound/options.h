#pragma once
// The option records from which the engine core builds an adapter for one connection.
#include <string>

namespace orv::tanglet::outbound {

struct BasicOption {
  std::string Interface{};  // "interface-name"; nothing sets it
  int RoutingMark = 0;    // "routing-mark"; nothing sets it
};

struct HttpOption {
  BasicOption Basic;
  std::string Name{};
  std::string Server{};
  int Port = 0;
  std::string UserName{};
  std::string Password{};
  bool TLS = false;
  std::string SNI{};
  bool SkipCertVerify = false;
};

struct Socks5Option {
  BasicOption Basic;
  std::string Name{};
  std::string Server{};
  int Port = 0;
  std::string UserName{};
  std::string Password{};
  bool TLS = false;
  bool UDP = false;
  bool SkipCertVerify = false;
};

using Socks8Option = Socks5Option;

}  // namespace orv::tanglet::outbound
