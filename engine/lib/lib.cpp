#include "lib/lib.h"

namespace orv::lib {

boost::asio::awaitable<boost::system::result<std::string>> HttpGet(utils::WebClient client, std::string url) {
  utils::WebRequest request;
  request.url = std::move(url);
  request.userAgent = "Quernvale";
  request.timeout = std::chrono::seconds(10);
  auto reply = co_await utils::Fetch(std::move(client), std::move(request));
  if (!reply) co_return reply.error();
  co_return std::move(reply->body());
}

}  // namespace orv::lib
