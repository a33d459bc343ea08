#pragma once
// One TCP listener per local proxy port, serving SOCKS4/4a, SOCKS 5/6/8 and HTTP on the same
// port, chosen by each connection's first byte.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "tanglet/common/net/Failure.h"
#include "tanglet/constant/ConnContext.h"

namespace orv::tanglet::mixed {

// Gives the executor an accepted connection lives on.
using ConnExecutors = std::function<boost::asio::any_io_executor()>;

// Where an accepted connection lives and where its record goes.
struct ConnHome {
  boost::asio::any_io_executor executor;
  std::shared_ptr<constant::ConnQueue> queue;
};

class Listener : public std::enable_shared_from_this<Listener> {
 public:
  Listener(std::string addr, boost::asio::any_io_executor executor);

  // Stops accepting and frees the port; connections accepted earlier are not affected.
  // Safe from any thread; each accepting socket is closed on its own executor.
  void Close();

  const std::string& Addr() const { return addr_; }
  boost::asio::ip::tcp::endpoint LocalEndpoint() const;

 private:
  struct Acceptor {
    boost::asio::ip::tcp::acceptor socket;
    std::function<ConnHome()> home;  // where the next connection it accepts goes
  };
  friend net::Result<std::shared_ptr<Listener>> New(boost::asio::any_io_executor, std::string_view,
                                                    std::shared_ptr<constant::ConnQueue>, ConnExecutors);
  friend net::Result<std::shared_ptr<Listener>> New(boost::asio::any_io_executor, std::string_view,
                                                    const std::vector<ConnHome>&);
  void start();
  boost::asio::awaitable<void> acceptLoop(Acceptor& acceptor);

  std::vector<std::unique_ptr<Acceptor>> acceptors_;  // made before start, then fixed
  std::string addr_;
  std::atomic<bool> closed_{false};
  boost::asio::any_io_executor executor_;  // the HTTP listener's pipes run here
};

// Opens address (":port" for every local interface, IPv6 and IPv4; or "host:port") and starts
// accepting at once; records of every connection go to queue. Each accepted connection lives on
// an executor from connExecutors, or on a strand of executor of its own when none is given. The
// socket's error on failure.
net::Result<std::shared_ptr<Listener>> New(boost::asio::any_io_executor executor, std::string_view address,
                                           std::shared_ptr<constant::ConnQueue> queue,
                                           ConnExecutors connExecutors = {});
// The same with one accepting descriptor per home, all on the one listening socket: a connection
// is accepted, shaken hands with and queued on its home's executor, with no hand-over between
// threads. The homes' executors are to be single-threaded (a loop or a strand).
net::Result<std::shared_ptr<Listener>> New(boost::asio::any_io_executor executor, std::string_view address,
                                           const std::vector<ConnHome>& homes);

// One accepted connection: sniff the first byte and run the handshake it names; executor runs
// the engine-side ends of the HTTP listener's pipes. peer: the client's address as accept gave it.
boost::asio::awaitable<void> HandleConn(boost::asio::ip::tcp::socket socket, std::shared_ptr<constant::ConnQueue> queue,
                                        boost::asio::any_io_executor executor,
                                        std::optional<boost::asio::ip::tcp::endpoint> peer = std::nullopt);

}  // namespace orv::tanglet::mixed
