#include "tanglet/context/ConnContext.h"

#include <algorithm>

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>

namespace orv::tanglet::context {

ConnContext::ConnContext(std::shared_ptr<constant::Metadata> metadata, std::shared_ptr<net::Conn> conn)
    : metadata_(std::move(metadata)), conn_(std::move(conn)) {
  // Seeded once per thread from the system's entropy; an id names a connection in log lines and
  // needs no fresh entropy (a system call) per connection.
  thread_local boost::uuids::random_generator_mt19937 generate;
  boost::uuids::uuid u = generate();
  std::copy(u.begin(), u.end(), id_.begin());
}

}  // namespace orv::tanglet::context
