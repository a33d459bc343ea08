/*
 * Sends single web requests over connections of their own, plain or TLS. Fetch and
 * PostWithFormData both go through FetchStaged, which parses the URL and races Exchange against a
 * timer; Exchange dials, does the TLS handshake if needed and lets Converse write the request and
 * read the response. A Stage owned by the outermost caller is updated along the way, and
 * PostWithFormData reads it afterwards to label a failure.
 */
#include "lib/utils/https5.h"
#include "lib/utils/bare_lf.h"

#include <openssl/rand.h>
#include <openssl/ssl.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/url/parse.hpp>
#include <fmt/format.h>

#include "lib/Printer.h"

namespace orv::utils {
namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using asio::ip::tcp;
namespace ssl = boost::asio::ssl;
using boost::system::error_code;
using boost::system::result;
constexpr auto kNoThrow = asio::as_tuple(asio::use_awaitable);

// The switch has no default, so a compiler can warn about an enumerator without a text; a number
// outside the enum gets the general one.
class WebCategory : public boost::system::error_category {
 public:
  const char* name() const noexcept override { return "web"; }
  std::string message(int ev) const override {
    switch (static_cast<WebError>(ev)) {
      case WebError::bad_url: return "invalid URL";
      case WebError::unsupported_scheme: return "unsupported protocol scheme";
      case WebError::deadline_exceeded: return "context deadline exceeded";
      case WebError::unexpected_eof: return "unexpected EOF";
      case WebError::ip_version: return "ip version error";
      case WebError::no_address: return "couldn't find ip";
    }
    return "web request error";
  }
};

// How far a request got, so that a form POST can tell its failures apart.
enum class Stage { prepare, request, body };

// The close error is kept apart from the reply so that a complete answer survives a failed close.
struct Outcome {
  result<WebResponse> reply;
  error_code closeError;
};

Outcome Failed(error_code ec) { return {ec, {}}; }

// An answer cut short reads the same over TCP and over TLS (where the peer skipped its close_notify).
error_code ReadError(error_code ec) {
  if (ec == http::error::partial_message || ec == ssl::error::stream_truncated)
    return make_error_code(WebError::unexpected_eof);
  return ec;
}

// Works on any stream with asynchronous reads and writes, so TCP, TLS and the line feed wrapper
// share it. Expects a stream that is connected and, for TLS, past its handshake.
template <class Stream>
asio::awaitable<result<WebResponse>> Converse(Stream& stream, const WebTarget& target, const WebRequest& request,
                                              Stage& stage) {
  http::request<http::string_body> out{request.method, target.path, 11};
  out.set(http::field::host, target.hostHeader);
  if (!request.userAgent.empty()) out.set(http::field::user_agent, request.userAgent);
  if (!request.contentType.empty()) out.set(http::field::content_type, request.contentType);
  out.keep_alive(!request.closeAfter);
  out.body() = request.body;
  // Works out Content-Length from the body, so it must come after the body is set.
  out.prepare_payload();
  if (auto [ec, n] = co_await http::async_write(stream, out, kNoThrow); ec) co_return ec;

  boost::beast::flat_buffer buffer;
  http::response_parser<http::string_body> in;
  // A longer body makes the read fail instead of filling memory.
  in.body_limit(kMaxWebBody);
  in.skip(request.method == http::verb::head);  // its Content-Length announces a body that never comes
  // Header and body are read separately so that the stage can change in between. Both reads need
  // the same buffer, since the first may already have taken in part of the body.
  if (auto [ec, n] = co_await http::async_read_header(stream, buffer, in, kNoThrow); ec) co_return ReadError(ec);
  stage = Stage::body;
  if (auto [ec, n] = co_await http::async_read(stream, buffer, in, kNoThrow); ec) co_return ReadError(ec);
  co_return in.release();
}

// The peer may already have closed its side (it was asked to), so only the close itself can fail.
void Close(tcp::socket& socket, Outcome& outcome) {
  error_code ignored;
  socket.shutdown(tcp::socket::shutdown_both, ignored);
  socket.close(outcome.closeError);
}

// Client and target are held by value in this coroutine's frame; request and stage are references
// into frames that wait for it to finish.
asio::awaitable<Outcome> Exchange(WebClient client, WebTarget target, const WebRequest& request, Stage& stage) {
  auto socket = co_await client.dial()(target.host, target.port);
  if (!socket) co_return Failed(socket.error());

  Outcome outcome;
  // The wrapper is used for plain HTTP only; over TLS the flag has no effect.
  if (!target.tls && request.bareLineFeeds) {
    BareLfStream<tcp::socket> lenient(*socket);
    outcome.reply = co_await Converse(lenient, target, request, stage);
    Close(*socket, outcome);
    co_return outcome;
  }
  if (!target.tls) {
    outcome.reply = co_await Converse(*socket, target, request, stage);
    Close(*socket, outcome);
    co_return outcome;
  }

  // The socket moves into the TLS stream, so from here on it is reached through next_layer.
  ssl::stream<tcp::socket> stream(std::move(*socket), *client.tls());
  error_code notLiteral;
  // An error here means that the host is a name and not an IP literal.
  asio::ip::make_address(target.host, notLiteral);
  // Server names go in SNI; IP literals must not (RFC 6066).
  if (notLiteral && SSL_set_tlsext_host_name(stream.native_handle(), target.host.c_str()) != 1)
    co_return Failed(make_error_code(WebError::bad_url));
  // Both settings must come before the handshake, which then fails on a bad certificate chain or a
  // wrong host name, before any of the request is sent.
  stream.set_verify_mode(ssl::verify_peer);
  stream.set_verify_callback(ssl::host_name_verification(target.host));
  if (auto [ec] = co_await stream.async_handshake(ssl::stream_base::client, kNoThrow); ec) co_return Failed(ec);
  outcome.reply = co_await Converse(stream, target, request, stage);
  Close(stream.next_layer(), outcome);
  co_return outcome;
}

asio::awaitable<Outcome> FetchStaged(WebClient client, WebRequest request, Stage& stage) {
  using namespace asio::experimental::awaitable_operators;
  stage = Stage::prepare;
  auto target = ParseWebTarget(request.url);
  if (!target) co_return Failed(target.error());
  // Dialling and the TLS handshake count as part of the request stage; only URL parsing belongs to
  // prepare.
  stage = Stage::request;
  asio::steady_timer deadline(co_await asio::this_coro::executor, request.timeout);
  // The side that finishes first cancels the other, and the await resumes only when both have
  // ended, so Exchange never outlives the request and stage it refers to. A failed exchange still
  // returns normally and therefore wins the race. Index 1 is the timer, whose limit covers
  // dialling, handshake and the whole answer.
  auto first = co_await (Exchange(std::move(client), std::move(*target), request, stage) ||
                         deadline.async_wait(asio::use_awaitable));
  if (first.index() == 1) co_return Failed(make_error_code(WebError::deadline_exceeded));
  co_return std::move(std::get<0>(first));
}

// Gives 60 hexadecimal digits for 30 bytes, or an empty text when the random source fails.
std::string RandomBoundary() {
  unsigned char bytes[30];
  if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
  std::string text;
  for (unsigned char b : bytes) text += fmt::format("{:02x}", b);
  return text;
}

// A field name goes inside a quoted header parameter; quote and line breaks are percent-encoded.
std::string QuotedName(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (c == '"') out += "%22";
    else if (c == '\r') out += "%0D";
    else if (c == '\n') out += "%0A";
    else out += c;
  }
  return out;
}

struct Multipart {
  std::string contentType;
  std::string body;
};

std::optional<Multipart> EncodeMultipart(const FormFields& fields) {
  // A text that happens to hold the delimiter would cut its part short: draw another boundary.
  for (int attempt = 0; attempt < 4; ++attempt) {
    std::string boundary = RandomBoundary();
    if (boundary.empty()) return std::nullopt;
    bool clash = false;
    // Looks for the bare boundary, which also covers the longer delimiter with its dashes. Names
    // need no search: QuotedName removes their line breaks, so none can start a delimiter line.
    for (const auto& [name, text] : fields) clash = clash || text.find(boundary) != std::string::npos;
    if (clash) continue;
    std::string body;
    for (const auto& [name, text] : fields)
      body += fmt::format("--{}\r\nContent-Disposition: form-data; name=\"{}\"\r\n\r\n{}\r\n", boundary,
                          QuotedName(name), text);
    // The two trailing dashes mark the end of the form; with no fields this line is the whole
    // body.
    body += fmt::format("--{}--\r\n", boundary);
    return Multipart{"multipart/form-data; boundary=" + boundary, std::move(body)};
  }
  // Four clashing draws in a row end here, and callers see the same result as for a failed random
  // source.
  return std::nullopt;
}

}  // namespace

boost::system::error_code make_error_code(WebError e) {
  // Error categories compare by address, so all codes must share this one object.
  static const WebCategory category;
  return {static_cast<int>(e), category};
}

result<WebTarget> ParseWebTarget(std::string_view text) {
  auto url = boost::urls::parse_uri(text);
  if (!url) return make_error_code(WebError::bad_url);
  WebTarget t;
  switch (url->scheme_id()) {
    case boost::urls::scheme::http: t.port = 80; break;
    case boost::urls::scheme::https: t.tls = true; t.port = 443; break;
    default: return make_error_code(WebError::unsupported_scheme);
  }
  // An IPv6 host loses its brackets here, as dialling and name checks want it, while the host
  // header below keeps them.
  t.host = url->host_address();
  if (t.host.empty()) return make_error_code(WebError::bad_url);
  t.hostHeader = url->encoded_host();
  if (url->has_port() && !url->port().empty()) {
    t.port = url->port_number();
    // The parsed number is also 0 when the port does not fit 16 bits, so 70000 is refused just
    // like 0.
    if (t.port == 0) return make_error_code(WebError::bad_url);
    t.hostHeader += ":" + std::string(url->port());
  }
  t.path = url->encoded_path().empty() ? "/" : std::string(url->encoded_path());
  if (url->has_query()) t.path += "?" + std::string(url->encoded_query());
  return t;
}

WebClient::WebClient(std::shared_ptr<ssl::context> tls, DialFunction dial)
    : tls_(std::move(tls)), dial_(std::move(dial)) {}

// A configured CA file takes the place of the system's default certificates and is not added to
// them. A load failure is returned, so no client exists without its trust store set up.
result<WebClient> WebClient::Make(const ServiceConfig& config, DialFunction dial) {
  auto tls = std::make_shared<ssl::context>(ssl::context::tls_client);
  SSL_CTX_set_min_proto_version(tls->native_handle(), TLS1_2_VERSION);
  error_code ec;
  if (!config.caFile.empty())
    tls->load_verify_file(config.caFile, ec);
  else
    tls->set_default_verify_paths(ec);
  if (ec) return ec;
  return WebClient(std::move(tls), std::move(dial));
}

// The new client shares this one's TLS context, so its certificates are not loaded again.
WebClient WebClient::WithDial(DialFunction dial) const { return WebClient(tls_, std::move(dial)); }

asio::awaitable<result<WebResponse>> Fetch(WebClient client, WebRequest request) {
  // FetchStaged needs a stage to write to; its value is not used here.
  Stage stage = Stage::prepare;
  auto outcome = co_await FetchStaged(std::move(client), std::move(request), stage);
  co_return std::move(outcome.reply);
}

// Gives the body whatever the HTTP status. Failures are printed and give no value: "111" marks one
// before the response header was read, "222" one while reading the body, so a time limit hit
// halfway through the body prints "222 context deadline exceeded".
asio::awaitable<std::optional<std::string>> PostWithFormData(WebClient client, std::string url, FormFields fields,
                                                              lib::Printer& out) {
  auto form = EncodeMultipart(fields);
  if (!form) {
    out.print("cannot build the form: no random boundary");
    co_return std::nullopt;
  }
  // The values are positional and must follow the order of WebRequest's fields.
  WebRequest request{http::verb::post, std::move(url), "NorVik", std::move(form->contentType), std::move(form->body),
                     true, std::chrono::seconds(60)};
  Stage stage = Stage::prepare;
  auto outcome = co_await FetchStaged(std::move(client), std::move(request), stage);
  if (!outcome.reply) {
    const auto text = outcome.reply.error().message();
    switch (stage) {
      case Stage::prepare: out.print(text); break;
      case Stage::request: out.print("111 " + text); break;
      case Stage::body: out.print("222 " + text); break;
    }
    co_return std::nullopt;
  }
  // The whole answer has arrived; a failed close costs nothing of it.
  if (outcome.closeError) out.print("333 " + outcome.closeError.message());
  co_return std::move(outcome.reply->body());
}

}  // namespace orv::utils
