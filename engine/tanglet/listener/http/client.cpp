#include "tanglet/listener/http/client.h"

#include <boost/asio/strand.hpp>
#include <boost/beast/http/status.hpp>
#include <fmt/format.h>

#include "lib/log.h"
#include "tanglet/adapter/inbound/inbound.h"
#include "tanglet/common/net/Pipe.h"
#include "tanglet/listener/http/message.h"
#include "tanglet/transport/socks5/addr.h"

namespace orv::tanglet::http {
namespace asio = boost::asio;
namespace bh = boost::beast::http;

Client::Client(std::shared_ptr<net::BufferedConn> source, std::shared_ptr<constant::ConnQueue> queue,
               asio::any_io_executor pipeExecutor)
    : source_(std::move(source)), queue_(std::move(queue)), pipeExecutor_(std::move(pipeExecutor)) {}

Client::~Client() { CloseIdle(); }

void Client::CloseIdle() {
  for (auto& [address, pipes] : idle_)
    for (auto& idle : pipes) idle.pipe->Close();
  idle_.clear();
  idleCount_ = 0;
}

void Client::closeExpired() {
  auto now = std::chrono::steady_clock::now();
  for (auto it = idle_.begin(); it != idle_.end();) {
    std::erase_if(it->second, [&](const Idle& idle) {
      if (now - idle.since < IdlePipeTimeout) return false;
      idle.pipe->Close();
      --idleCount_;
      return true;
    });
    // A host without idle pipes keeps no entry, so the table stays as small as the pipes it holds.
    it = it->second.empty() ? idle_.erase(it) : std::next(it);
  }
}

std::shared_ptr<net::PipeConn> Client::takeIdle(const std::string& address) {
  // Every request passes here first, so no pipe outlives its idle time by more than one request
  // of this connection, nor holds a place under the cap while a fresh one is turned away.
  closeExpired();
  auto it = idle_.find(address);
  if (it == idle_.end()) return nullptr;
  auto pipe = std::move(it->second.back().pipe);
  it->second.pop_back();
  --idleCount_;
  if (it->second.empty()) idle_.erase(it);
  return pipe;
}

void Client::putIdle(const std::string& address, std::shared_ptr<net::PipeConn> pipe) {
  if (idleCount_ >= MaxIdlePipes) {
    pipe->Close();
    return;
  }
  idle_[address].push_back(Idle{std::move(pipe), std::chrono::steady_clock::now()});
  ++idleCount_;
}

asio::awaitable<net::Result<std::shared_ptr<net::PipeConn>>> Client::Dial(std::string_view network, std::string_view address) {
  if (network != "tcp" && network != "tcp4" && network != "tcp6")
    co_return net::Fail("unsupported network " + std::string(network));
  auto target = socks5::ParseAddr(address);
  if (!target) co_return socks5::Error(socks5::ErrAddressNotSupported);
  auto pair = net::Pipe(source_->get_executor(), asio::make_strand(pipeExecutor_));
  if (!pair) co_return net::Fail(pair.error());
  auto [mine, theirs] = std::move(*pair);
  orv::log::debug("HTTP {} -> {}", source_->RemoteAddr(), address);
  if (!co_await constant::Send(*queue_, inbound::NewHTTP(*target, *source_, theirs))) {
    theirs->Close();
    co_return net::Fail("connection queue closed");
  }
  co_return mine;
}

asio::awaitable<Client::Exchange> Client::RoundTrip(std::string address, RequestParser& request, bool keepAlive,
                                                       unsigned clientVersion) {
  auto& req = request.get();
  bool head = req.method() == bh::verb::head;
  // A kept pipe may have been closed by the far side meanwhile; a request without a body that
  // got no answer on it is sent once more on a fresh pipe.
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::shared_ptr<net::PipeConn> pipe = attempt == 0 ? takeIdle(address) : nullptr;
    bool reused = pipe != nullptr;
    if (!pipe) {
      auto dialed = co_await Dial("tcp", address);
      if (!dialed) {
        orv::log::debug("http dial {}: {}", address, dialed.error().text);
        co_return Exchange{};
      }
      pipe = std::move(*dialed);
    }

    auto sent = co_await SendRequest(*pipe, *source_, request);
    // The engine core may have answered (its refusal) and closed before reading the request:
    // the answer is still in the pipe, so it is read even when the write failed.
    auto answer = co_await ReadResponseHead(*pipe, head);
    if (!answer) {
      pipe->Close();
      if (reused && sent.bodyRead && request.is_done() && !request.chunked() && !request.content_length()) continue;
      orv::log::debug("http answer from {}: {}", address, answer.error().text);
      co_return Exchange{};
    }
    auto& rp = **answer;
    auto& res = rp.get();
    bool upstreamReusable = rp.keep_alive() && !sent.ec && sent.bodyRead;
    bool bodyUntilClose = !rp.is_done() && !rp.chunked() && !rp.content_length();
    bool chunkedOut = !rp.is_done() && !rp.content_length() && !head;
    RemoveHopByHop(res);

    bool clientKeeps = keepAlive && sent.bodyRead;
    res.version(11);
    if (chunkedOut) {
      if (clientVersion >= 11) res.chunked(true);
      else clientKeeps = false;
    }
    if (clientKeeps) {
      res.set("Proxy-Connection", "keep-alive");
      res.set(bh::field::connection, "keep-alive");
      res.set(bh::field::keep_alive, "timeout=4");
    } else {
      res.set(bh::field::connection, "close");
    }

    auto written = co_await WriteResponse(*source_, *pipe, rp);
    if (!written.ec && upstreamReusable && !bodyUntilClose && rp.is_done()) putIdle(address, std::move(pipe));
    else pipe->Close();
    co_return Exchange{written.headWritten, clientKeeps && !written.ec};
  }
  co_return Exchange{};
}

asio::awaitable<boost::system::error_code> WriteStatus(net::BufferedConn& client, unsigned version, unsigned status,
                                                       bool keepAlive) {
  std::string text = fmt::format("HTTP/{}.{} {} {}\r\nContent-Length: 0\r\n{}\r\n", version / 10, version % 10, status,
                                 std::string_view(bh::obsolete_reason(static_cast<bh::status>(status))),
                                 keepAlive ? "Proxy-Connection: keep-alive\r\nConnection: keep-alive\r\nKeep-Alive: timeout=4\r\n"
                                           : "Connection: close\r\n");
  auto [ec, n] = co_await client.Write(asio::buffer(text));
  co_return ec;
}

}  // namespace orv::tanglet::http
