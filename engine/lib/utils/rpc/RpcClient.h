#pragma once
// Client of the service's gateways: one connection per gateway address, shared by every call to
// it; each request takes the connection's next sequence number and is matched to its answer by it.
// A call is tried up to four times on the same address while the failure lies in the transport,
// and never outlives its deadline.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "lib/utils/rpc/Frame.h"

namespace orv::rpc {

class Connection;

struct RpcClientOptions {
  std::string servicePath = "FeeManager";
  std::string errorKey = "__rpc_error__";  // metadata key of an error answer's text
  std::chrono::steady_clock::duration connectTimeout = std::chrono::seconds(20);
  int attempts = 4;  // the call and three retries
};

class RpcClient {
 public:
  RpcClient(boost::asio::any_io_executor executor, RpcClientOptions options);
  ~RpcClient();
  RpcClient(const RpcClient&) = delete;
  RpcClient& operator=(const RpcClient&) = delete;

  // Sends payload (MessagePack) to method at address ("host:port") and gives the answer frame.
  // An error answer of the gateway gives a service error with its text; the payload of a
  // successful answer is handed over undecoded, gzip already undone.
  boost::asio::awaitable<Result<Frame>> call(std::string address, std::string method, std::string payload,
                                             std::chrono::steady_clock::duration deadline);

  const RpcClientOptions& options() const { return options_; }

 private:
  using Clock = std::chrono::steady_clock;
  boost::asio::awaitable<Result<std::shared_ptr<Connection>>> connection(const std::string& address,
                                                                         Clock::time_point deadlineAt);
  boost::asio::awaitable<Result<std::shared_ptr<Connection>>> dial(const std::string& address,
                                                                   Clock::time_point deadlineAt);
  void forget(const std::string& address, const Connection* connection);

  boost::asio::any_io_executor executor_;
  RpcClientOptions options_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Connection>> connections_;
};

}  // namespace orv::rpc
