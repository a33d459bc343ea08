#pragma once
// The local HTTP interface's framework: a route table and a server that runs one coroutine per
// connection (keep-alive, bounded reads), one handler call per request.
//
// A handler is a coroutine; it may suspend for as long as it needs (a bind waits seconds for the
// session gate) without holding up any other request. Blocking work goes to the runtime's thread
// pool and is awaited. A handler that throws gets status 500 and the interface goes on serving.
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http/fields.hpp>
#include <boost/beast/http/verb.hpp>
#include <boost/system/error_code.hpp>

#include "lib/http/Form.h"

namespace orv::http {

using boost::beast::http::verb;

struct Request {
  verb method = verb::unknown;
  std::string path;  // without the query
  Fields form;       // fields of a URL-encoded or multipart body
  Fields query;      // parameters of the query string
  boost::asio::ip::address peer;
  const boost::beast::http::fields* headers = nullptr;

  std::string_view formValue(std::string_view name) const { return firstValue(form, name); }
  std::string_view queryValue(std::string_view name) const { return firstValue(query, name); }
  // Empty when absent.
  std::string_view header(std::string_view name) const;
  bool hasHeader(std::string_view name) const;
};

struct Answer {
  unsigned status = 200;
  std::string contentType;  // no Content-Type header when empty
  std::string body;
};

using Handler = std::function<boost::asio::awaitable<Answer>(const Request&)>;

// Runs before the handler of a known route; an answer here is sent instead of the handler's.
using Guard = std::function<std::optional<Answer>(const Request&)>;

class Router {
 public:
  // Adds the route, or replaces the handler of one already there.
  void add(verb method, std::string path, Handler handler);
  void setGuard(Guard guard) { guard_ = std::move(guard); }

  const Handler* find(verb method, std::string_view path) const;
  const Guard& guard() const { return guard_; }

 private:
  std::map<std::pair<verb, std::string>, Handler, std::less<>> routes_;
  Guard guard_;
};

struct Limits {
  std::size_t headerBytes = 16 * 1024;
  std::size_t bodyBytes = 1024 * 1024;
  std::chrono::seconds readTimeout{30};  // also the idle time of a kept-alive connection
};

// Accepts connections until accepting fails for good and gives that failure. The router must
// outlive every connection.
boost::asio::awaitable<boost::system::error_code> serve(boost::asio::ip::tcp::acceptor& acceptor,
                                                        const Router& router, Limits limits = {});

}  // namespace orv::http
