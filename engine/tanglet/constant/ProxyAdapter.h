#pragma once
// The upstream adapter interface and the connection a dial gives back.
#include <memory>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "tanglet/common/net/BufferedConn.h"
#include "tanglet/common/net/Failure.h"
#include "tanglet/constant/Metadata.h"
#include "tanglet/constant/adapters.h"

namespace orv::tanglet::constant {

// A gateway connection after its handshake, with the names of the adapters it went through.
// Bytes the gateway sent right behind its answer are delivered by the first reads.
class Conn final : public net::Conn {
 public:
  Conn(std::shared_ptr<net::BufferedConn> inner, std::string adapterName) : inner_(std::move(inner)) {
    chain_.push_back(std::move(adapterName));
  }
  void AppendToChains(std::string name) { chain_.push_back(std::move(name)); }
  const Chain& Chains() const { return chain_; }

  boost::asio::any_io_executor get_executor() override { return inner_->get_executor(); }
  boost::asio::awaitable<net::IoResult> Read(boost::asio::mutable_buffer b) override { return inner_->Read(b); }
  boost::asio::awaitable<boost::system::error_code> WaitReadable() override { return inner_->WaitReadable(); }
  boost::asio::awaitable<boost::system::error_code> WaitArrived() override { return inner_->WaitArrived(); }
  bool CanPutBack() const override { return inner_->CanPutBack(); }
  bool PutBack(boost::asio::const_buffer b) override { return inner_->PutBack(b); }
  boost::asio::awaitable<net::IoResult> Write(boost::asio::const_buffer b) override { return inner_->Write(b); }
  void CloseWrite() override { inner_->CloseWrite(); }
  void Close() override { inner_->Close(); }
  std::string LocalAddr() const override { return inner_->LocalAddr(); }
  std::string RemoteAddr() const override { return inner_->RemoteAddr(); }

 private:
  std::shared_ptr<net::BufferedConn> inner_;
  Chain chain_;
};

class ProxyAdapter {
 public:
  virtual ~ProxyAdapter() = default;
  // The gateway as host:port.
  virtual std::string Addr() const = 0;
  // Connects to the gateway and asks it for the metadata's target; on success the metadata's
  // ActualIp holds the exit address the gateway reported. Runs on the caller's executor.
  virtual boost::asio::awaitable<net::Result<std::shared_ptr<Conn>>> DialContext(Metadata& metadata) = 0;
  // {"type": kind name}
  virtual std::string MarshalJSON() const = 0;
  virtual std::string Name() const = 0;
  // The handshake step of DialContext on a connection already open to the gateway.
  virtual boost::asio::awaitable<net::Result<std::shared_ptr<Conn>>> StreamConn(
      std::shared_ptr<net::BufferedConn> gateway, Metadata& metadata) = 0;
  virtual bool SupportUDP() const = 0;
  virtual AdapterType Type() const = 0;
};

}  // namespace orv::tanglet::constant
