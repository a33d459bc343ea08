#pragma once
// The HTTP client that belongs to one local client connection. Its every upstream connection is
// an in-memory pipe whose other end goes to the engine core as a record of kind 2; idle pipes are
// kept for the connection's later requests to the same host.
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/any_io_executor.hpp>

#include "tanglet/constant/ConnContext.h"
#include "tanglet/listener/http/forward.h"

namespace orv::tanglet::http {

inline constexpr std::size_t MaxIdlePipes = 100;
inline constexpr std::chrono::seconds IdlePipeTimeout{90};

class Client {
 public:
  Client(std::shared_ptr<net::BufferedConn> source, std::shared_ptr<constant::ConnQueue> queue,
         boost::asio::any_io_executor pipeExecutor);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // The pipe dialer: network "tcp", "tcp4" or "tcp6" and a host:port address. Queues the record
  // of the pipe's other end and returns this end.
  boost::asio::awaitable<net::Result<std::shared_ptr<net::PipeConn>>> Dial(std::string_view network, std::string_view address);

  struct Exchange {
    // The answer reached the client and the connection can read its next request.
    bool answered = false;
    bool reusable = false;
  };
  // Sends the request (its head already read) to address and writes the answer to the client.
  // When nothing could be sent or no answer came, the caller answers 502.
  boost::asio::awaitable<Exchange> RoundTrip(std::string address, RequestParser& request, bool keepAlive,
                                              unsigned clientVersion);

  // Closes every idle pipe.
  void CloseIdle();

 private:
  struct Idle {
    std::shared_ptr<net::PipeConn> pipe;
    std::chrono::steady_clock::time_point since;
  };
  void closeExpired();
  std::shared_ptr<net::PipeConn> takeIdle(const std::string& address);
  void putIdle(const std::string& address, std::shared_ptr<net::PipeConn> pipe);

  std::shared_ptr<net::BufferedConn> source_;
  std::shared_ptr<constant::ConnQueue> queue_;
  boost::asio::any_io_executor pipeExecutor_;
  std::map<std::string, std::vector<Idle>> idle_;
  std::size_t idleCount_ = 0;
};

// Writes a bare status answer (no headers but the framing) with the request's version.
boost::asio::awaitable<boost::system::error_code> WriteStatus(net::BufferedConn& client, unsigned version, unsigned status,
                                                              bool keepAlive);

}  // namespace orv::tanglet::http
