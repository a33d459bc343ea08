#pragma once
// A read side that turns the bare line feeds of an answer's header into CR LF before the HTTP
// parser sees them. Some peers end their header lines with LF alone (the engine's own refusal
// answer through a local port does); the parser takes CR LF only. The body passes unchanged.
#include <cstddef>
#include <string>
#include <utility>

#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/post.hpp>
#include <boost/system/error_code.hpp>

namespace orv::utils {

// Rewrites header bytes; remembers the state across reads. Once the empty line has passed,
// everything is handed on as it is.
class BareLfRewriter {
 public:
  void feed(const char* data, std::size_t n, std::string& out) {
    for (std::size_t i = 0; i < n; ++i) {
      const char c = data[i];
      if (inBody_) {
        out.push_back(c);
        continue;
      }
      if (c == '\n' && last_ != '\r') out.push_back('\r');
      out.push_back(c);
      if (c == '\n') {
        if (lineEmpty_) inBody_ = true;
        lineEmpty_ = true;
      } else if (c != '\r') {
        lineEmpty_ = false;
      }
      last_ = c;
    }
  }

 private:
  char last_ = 0;
  bool lineEmpty_ = true;  // nothing but CR on the current line so far
  bool inBody_ = false;
};

// Stream wrapper: reads go through the rewriter, writes pass straight to the next layer.
template <class Next>
class BareLfStream {
 public:
  using executor_type = typename Next::executor_type;

  explicit BareLfStream(Next& next) : next_(next) {}
  executor_type get_executor() { return next_.get_executor(); }

  template <class Buffers, class Token>
  auto async_write_some(const Buffers& buffers, Token&& token) {
    return next_.async_write_some(buffers, std::forward<Token>(token));
  }

  template <class Buffers, class Token>
  auto async_read_some(const Buffers& buffers, Token&& token) {
    return boost::asio::async_initiate<Token, void(boost::system::error_code, std::size_t)>(
        [this](auto handler, Buffers into) {
          if (!pending_.empty()) {
            const std::size_t n = hand(into);
            boost::asio::post(next_.get_executor(), [handler = std::move(handler), n]() mutable {
              std::move(handler)(boost::system::error_code{}, n);
            });
            return;
          }
          // The caller's cancellation (its time limit) and executor carry over to the inner read.
          auto slot = boost::asio::get_associated_cancellation_slot(handler);
          auto executor = boost::asio::get_associated_executor(handler, next_.get_executor());
          auto done = [this, into, handler = std::move(handler)](boost::system::error_code ec, std::size_t got) mutable {
            rewriter_.feed(raw_, got, pending_);
            const std::size_t n = hand(into);
            std::move(handler)(n > 0 ? boost::system::error_code{} : ec, n);
          };
          next_.async_read_some(boost::asio::buffer(raw_),
                                boost::asio::bind_cancellation_slot(
                                    slot, boost::asio::bind_executor(executor, std::move(done))));
        },
        token, buffers);
  }

 private:
  template <class Buffers>
  std::size_t hand(const Buffers& into) {
    const std::size_t n = boost::asio::buffer_copy(into, boost::asio::buffer(pending_));
    pending_.erase(0, n);
    return n;
  }

  Next& next_;
  BareLfRewriter rewriter_;
  char raw_[8192];
  std::string pending_;  // rewritten bytes the caller has not taken yet
};

}  // namespace orv::utils
