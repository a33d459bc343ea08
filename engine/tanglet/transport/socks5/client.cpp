#include <array>

#include "tanglet/transport/socks5/socks5.h"

namespace orv::tanglet::socks5 {
namespace {

class ClientCategory : public boost::system::error_category {
 public:
  const char* name() const noexcept override { return "socks5"; }
  std::string message(int ev) const override {
    switch (static_cast<ClientError>(ev)) {
      case ClientError::bad_version: return "socks5: unexpected protocol version";
      case ClientError::no_method: return "socks5: no acceptable authentication methods";
      case ClientError::auth_failed: return "socks5: username/password authentication failed";
      case ClientError::credentials_too_long: return "socks5: user name or password too long";
      case ClientError::host_too_long: return "socks5: host name too long";
      case ClientError::refused: return "socks5: connect refused by the proxy";
      case ClientError::bad_reply: return "socks5: malformed reply";
      case ClientError::auth_not_offered: return "socks5: authentication asked for but not offered";
    }
    return "socks5 error";
  }
};

// The texts the gateways' side has always shown for each fault.
net::Failure fault(ClientError e) {
  const char* text = "SOCKS error";
  switch (e) {
    case ClientError::bad_version: text = "SOCKS version error"; break;
    case ClientError::no_method: text = "SOCKS need auth"; break;
    case ClientError::auth_failed: text = "rejected username/password"; break;
    case ClientError::credentials_too_long: text = "SOCKS username or password longer than 255 bytes"; break;
    case ClientError::host_too_long:
    case ClientError::bad_reply: return net::Fail(Error(ErrAddressNotSupported).text, e);
    case ClientError::refused: text = "SOCKS error"; break;
    case ClientError::auth_not_offered: text = "auth failed"; break;
  }
  return net::Fail(text, e);
}

// The lengths go out as one byte each; cutting a credential would send another account's name.
bool tooLong(const Credentials& c) { return c.user.size() > 255 || c.password.size() > 255; }

// A server's answers as they arrive: exactly the bytes asked for, or ahead into a buffer of its own
// (each answer then costs one read when it comes in one piece); Finish hands what came past the
// last answer back to the connection.
class Answers {
 public:
  Answers(net::Conn& conn, bool ahead) : conn_(conn), ahead_(ahead && conn.CanPutBack()) {}

  // Until the unconsumed bytes are at least n (n <= the buffer's size).
  boost::asio::awaitable<boost::system::error_code> Need(std::size_t n) {
    if (end_ - start_ >= n) co_return boost::system::error_code{};
    std::copy(buf_.begin() + start_, buf_.begin() + end_, buf_.begin());
    end_ -= start_;
    start_ = 0;
    while (end_ < n) {
      auto [ec, got] = co_await conn_.Read(boost::asio::buffer(buf_.data() + end_, (ahead_ ? buf_.size() : n) - end_));
      if (ec) co_return ec;
      end_ += got;
    }
    co_return boost::system::error_code{};
  }
  const std::uint8_t* data() const { return buf_.data() + start_; }
  void Consume(std::size_t n) { start_ += n; }
  void Finish() {
    if (end_ > start_) conn_.PutBack(boost::asio::buffer(buf_.data() + start_, end_ - start_));
    start_ = end_ = 0;
  }

 private:
  net::Conn& conn_;
  const bool ahead_;
  // The longest answer: a reply's head and a bound address with a 255-byte name.
  std::array<std::uint8_t, 3 + MaxAddrLen> buf_{};
  std::size_t start_ = 0, end_ = 0;
};

}  // namespace

boost::system::error_code make_error_code(ClientError e) {
  static const ClientCategory category;
  return {static_cast<int>(e), category};
}

boost::asio::awaitable<net::Result<Addr>> ClientHandshake(ClientStyle style, net::Conn& conn, const Addr& target,
                                                          std::uint8_t command,
                                                          const std::optional<Credentials>& credentials) {
  if (!style.offerBoth && credentials && tooLong(*credentials)) co_return fault(ClientError::credentials_too_long);

  std::array<std::uint8_t, 4> greeting{style.version, 1, credentials ? std::uint8_t{2} : std::uint8_t{0}};
  std::size_t greetingSize = 3;
  if (style.offerBoth) greeting = {style.version, 2, 0, 2}, greetingSize = 4;
  if (auto [ec, n] = co_await conn.Write(boost::asio::buffer(greeting.data(), greetingSize)); ec) co_return net::Fail(ec);

  Answers answers(conn, style.readAhead);
  if (auto ec = co_await answers.Need(2)) co_return net::Fail(ec);
  const std::uint8_t version = answers.data()[0], method = answers.data()[1];
  answers.Consume(2);
  if (version != style.version) co_return fault(ClientError::bad_version);

  if (method == 2) {
    if (!credentials) co_return fault(ClientError::auth_not_offered);
    if (tooLong(*credentials)) co_return fault(ClientError::credentials_too_long);
    std::vector<std::uint8_t> auth{1, static_cast<std::uint8_t>(credentials->user.size())};
    auth.insert(auth.end(), credentials->user.begin(), credentials->user.end());
    auth.push_back(static_cast<std::uint8_t>(credentials->password.size()));
    auth.insert(auth.end(), credentials->password.begin(), credentials->password.end());
    if (auto [ec, n] = co_await conn.Write(boost::asio::buffer(auth)); ec) co_return net::Fail(ec);
    if (auto ec = co_await answers.Need(2)) co_return net::Fail(ec);
    const std::uint8_t status = answers.data()[1];
    answers.Consume(2);
    if (status != 0) co_return fault(ClientError::auth_failed);
  } else if (method != 0) {
    co_return fault(ClientError::no_method);
  }

  std::array<std::uint8_t, 3 + MaxAddrLen> request{style.version, command, 0};
  if (target.size() > MaxAddrLen) co_return fault(ClientError::host_too_long);
  std::copy(target.begin(), target.end(), request.begin() + 3);
  if (auto [ec, n] = co_await conn.Write(boost::asio::buffer(request.data(), 3 + target.size())); ec)
    co_return net::Fail(ec);

  // VER, REP, RSV and the bound address's type byte first; their faults come before the address's.
  if (auto ec = co_await answers.Need(4)) co_return net::Fail(ec);
  const std::uint8_t* head = answers.data();
  if (style.checkReply && head[0] != style.version) co_return fault(ClientError::bad_version);
  if (style.checkReply && head[1] != 0) co_return net::Fail(Error(head[1]).text, ClientError::refused);
  std::size_t length = 0;  // of the bound address, type byte included
  switch (head[3]) {
    case AtypIPv4: length = 1 + 4 + 2; break;
    case AtypIPv6: length = 1 + 16 + 2; break;
    case AtypDomainName:
      if (auto ec = co_await answers.Need(5)) co_return net::Fail(ec);
      length = 2 + answers.data()[4] + 2;
      break;
    default: co_return fault(ClientError::bad_reply);
  }
  if (auto ec = co_await answers.Need(3 + length)) co_return net::Fail(ec);
  Addr bound(answers.data() + 3, answers.data() + 3 + length);
  answers.Consume(3 + length);
  answers.Finish();
  co_return bound;
}

}  // namespace orv::tanglet::socks5
