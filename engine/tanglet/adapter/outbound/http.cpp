/*
 * Opens a tunnel through an HTTP gateway. StreamConn sends a CONNECT for the metadata's target
 * over the connection it is given, reads the head of the answer, and either wraps that same
 * connection for the caller or returns an error. A 200 also stores the answer's C-LocalIp header
 * in the metadata; other codes become error texts, some of them quoting the body. Nothing is
 * closed here on failure, which is left to the caller.
 */
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <fmt/format.h>

#include "TextCipher.h"
#include "lib/log.h"
#include "tanglet/adapter/outbound/base.h"
#include "tanglet/adapter/outbound/outbound.h"
#include "tanglet/common/net/addr.h"
#include "tanglet/common/net/head.h"
#include "tanglet/common/net/idna.h"

namespace orv::tanglet::outbound {
namespace asio = boost::asio;
namespace bh = boost::beast::http;

namespace {

constexpr std::string_view UserAgent = "Orvanet/1.0";
// A refusal's body is read to build its error text; more than this is not a message.
constexpr std::uint64_t MaxRefusalBody = 64 * 1024;

class Http final : public Base {
 public:
  explicit Http(const HttpOption& o)
      : Base(o.Name, net::JoinHostPort(o.Server, std::to_string(o.Port)), o.Basic.Interface, constant::AdapterType::Http,
             false, o.Basic.RoutingMark),
        user_(o.UserName), pass_(o.Password) {}

  asio::awaitable<net::Result<std::shared_ptr<constant::Conn>>> StreamConn(std::shared_ptr<net::BufferedConn> gateway,
                                                                           constant::Metadata& metadata) override {
    auto done = co_await shakeHand(*gateway, metadata);
    if (!done) {
      orv::log::debug("http outbound {}: shakeHand error {}", addr_, done.error().text);
      co_return done.error();
    }
    co_return std::make_shared<constant::Conn>(gateway, name_);
  }

 private:
  asio::awaitable<net::Result<void>> shakeHand(net::BufferedConn& gateway, constant::Metadata& metadata) {
    // Gateways read host names in their ASCII form only.
    std::string target = net::JoinHostPort(metadata.Host.empty() ? net::IPText(metadata.DstIP) : net::ToASCII(metadata.Host),
                                           metadata.DstPort);
    // The target serves as both request target and Host: example.com with port 443 gives "CONNECT
    // example.com:443 HTTP/1.1" and "Host: example.com:443".
    std::string request = fmt::format("CONNECT {0} HTTP/1.1\r\nHost: {0}\r\nUser-Agent: {1}\r\n", target, UserAgent);
    // User "u" and password "p" are joined as "u:p" and sent as "Basic dTpw".
    if (!user_.empty() && !pass_.empty())
      request += "Proxy-Authorization: Basic " + cipher::base64Encode(user_ + ":" + pass_) +
                 "\r\nProxy-Connection: Keep-Alive\r\n";
    // The empty line ends the head, so it has to follow the optional credential lines.
    request += "\r\n";
    // Logs the target and not the request, which may carry the credentials.
    orv::log::debug("http outbound {}: CONNECT {}", addr_, target);
    if (auto [ec, n] = co_await gateway.Write(asio::buffer(request)); ec) co_return net::Fail(ec);

    auto head = co_await net::ReadHead(gateway);
    if (!head) co_return head.error();
    bh::response_parser<bh::string_body> answer;
    answer.body_limit(MaxRefusalBody);
    boost::system::error_code ec;
    answer.put(asio::buffer(*head), ec);
    // The parser was given the head alone, so asking for more input is no failure;
    // is_header_done() below decides whether the head was complete.
    if (ec == bh::error::need_more) ec = {};
    if (ec || !answer.is_header_done()) co_return net::Fail("malformed HTTP response", ec);

    auto& res = answer.get();
    unsigned code = res.result_int();
    std::string status = fmt::format("{} {}", code, std::string_view(res.reason()));
    orv::log::debug("http outbound {}: answer {}", addr_, status);
    // Only 200 opens the tunnel; another success code such as 204 is handled as a refusal below.
    if (code == 200) {
      // Bytes behind the answer stay in the gateway connection's buffer and are read first.
      metadata.ActualIp = std::string(res["C-LocalIp"]);
      co_return net::Result<void>{};
    }
    // Reads a body just for the codes whose error text quotes it: 407 and 403 qualify, while 401,
    // 405 and 502 are answered from the status alone.
    if (code == 407 || (code != 405 && code != 401 && code < 500)) {
      // An answer with "Content-Length: 0" is already complete after its head and needs no read.
      if (!answer.is_done()) {
        // Reading through the gateway's own buffer picks up body bytes that arrived together with
        // the head.
        auto [rec, rn] = co_await bh::async_read(gateway.socket(), gateway.buffer(), answer, asio::as_tuple(asio::use_awaitable));
        if (rec) co_return net::Fail(rec);
      }
    }
    const std::string& body = res.body();
    // The specific codes are tested before the general range below 500, which would otherwise take
    // them. A 403 with body "denied" ends as "can not connect remote err code=403,msg=denied", and
    // a 502 as its code and reason.
    if (code == 407) co_return net::Fail(body.empty() ? "HTTP need auth" : "HTTP need auth msg=" + body);
    if (code == 405) co_return net::Fail("CONNECT method not allowed by proxy");
    if (code == 401) co_return net::Fail("auth fail status=" + status);
    if (code < 500)
      co_return net::Fail(body.empty() ? fmt::format("can not connect remote err code={}", code)
                                       : fmt::format("can not connect remote err code={},msg={}", code, body));
    co_return net::Fail(status);
  }

  std::string user_;
  std::string pass_;
};

}  // namespace

std::shared_ptr<constant::ProxyAdapter> NewHttp(const HttpOption& option) { return std::make_shared<Http>(option); }

}  // namespace orv::tanglet::outbound
