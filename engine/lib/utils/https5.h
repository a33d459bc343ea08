#pragma once
// The engine's client for the service's web interface: one HTTP/1.1 exchange per call, over plain
// TCP (http://) or TLS (https://, certificate and host-name verification, SNI), with one time limit
// for the whole request, connection set-up included. No redirect is followed and the body is given
// whatever the status. Connections are closed after each answer; none is kept for reuse.
//
// Error texts never carry the URL: a URL may hold a session id.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/system/result.hpp>

#include "lib/ServiceConfig.h"

namespace orv::lib {
class Printer;
}

namespace orv::utils {

enum class WebError {
  bad_url = 1,
  unsupported_scheme,
  deadline_exceeded,  // the whole request's time limit passed
  unexpected_eof,     // the answer was cut short
  ip_version,         // the service is reached over IPv4 only
  no_address,         // the host name resolved to no IPv4 address
};
boost::system::error_code make_error_code(WebError e);

// Opens the TCP connection of one request. host is the URL's host as written (a name or an IP
// literal, IPv6 without brackets), port the URL's port or the scheme's default. The socket must use
// the awaiting coroutine's executor, and the dial must end promptly when cancelled: the request's
// time limit cancels it.
using DialFunction = std::function<boost::asio::awaitable<boost::system::result<boost::asio::ip::tcp::socket>>(
    std::string host, std::uint16_t port)>;

// The default dial: an IPv4 literal is connected to as it is; a name is looked up (IPv4 only) and
// its addresses are tried in turn.
boost::asio::awaitable<boost::system::result<boost::asio::ip::tcp::socket>> DialDirect(std::string host,
                                                                                     std::uint16_t port);

// What every request needs besides its URL: the trust store and the way to connect. Cheap to copy;
// copies share the TLS settings. Safe to use from any number of tasks at once.
class WebClient {
 public:
  // The trust store is the file ca_file of the settings when set (it then replaces the system's),
  // else the system's default store.
  static boost::system::result<WebClient> Make(const ServiceConfig& config, DialFunction dial = DialDirect);

  // The same trust store, another way to connect (for instance through a local SOCKS5 port).
  WebClient WithDial(DialFunction dial) const;

  const std::shared_ptr<boost::asio::ssl::context>& tls() const { return tls_; }
  const DialFunction& dial() const { return dial_; }

 private:
  WebClient(std::shared_ptr<boost::asio::ssl::context> tls, DialFunction dial);

  std::shared_ptr<boost::asio::ssl::context> tls_;
  DialFunction dial_;
};

// Where a URL sends its request.
struct WebTarget {
  bool tls = false;
  std::string host;        // for the dial, SNI and the certificate check; IPv6 without brackets
  std::uint16_t port = 0;  // the URL's, else 80 or 443
  std::string hostHeader;  // host[:port] as the URL writes them
  std::string path;        // path and query, "/" when the URL has no path
};

// Absolute http:// and https:// URLs only.
boost::system::result<WebTarget> ParseWebTarget(std::string_view url);

struct WebRequest {
  boost::beast::http::verb method = boost::beast::http::verb::get;
  std::string url;
  std::string userAgent;    // no User-Agent header when empty
  std::string contentType;  // no Content-Type header when empty
  std::string body;
  bool closeAfter = false;  // asks the server to close the connection after the answer
  std::chrono::steady_clock::duration timeout = std::chrono::seconds(10);
  bool bareLineFeeds = false;  // accept header lines that end with LF alone (plain HTTP)
};

using WebResponse = boost::beast::http::response<boost::beast::http::string_body>;

// Largest answer body taken in; a longer one fails the request.
inline constexpr std::uint64_t kMaxWebBody = 16 * 1024 * 1024;

// One request: the whole answer (status, headers, body) whatever its status, or the error.
boost::asio::awaitable<boost::system::result<WebResponse>> Fetch(WebClient client, WebRequest request);

// Field names to texts; each becomes one form field.
using FormFields = std::map<std::string, std::string>;

// A multipart/form-data POST with a fresh random boundary, User-Agent "NorVik", asking the server
// to close, 60 s for the whole request. Gives the body whatever the status, or nothing on any
// failure; failures are printed on standard output (through out, which must outlive the call).
boost::asio::awaitable<std::optional<std::string>> PostWithFormData(WebClient client, std::string url,
                                                                    FormFields fields, lib::Printer& out);

}  // namespace orv::utils

template <>
struct boost::system::is_error_code_enum<orv::utils::WebError> : std::true_type {};
