// The listeners' shared answer to a failing accept: which failures mean resources are short, and
// how the pause grows and starts over.
#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include <boost/asio/error.hpp>

#include "tanglet/common/net/accept.h"

namespace {
namespace net = orv::tanglet::net;
using std::chrono::milliseconds;

TEST(AcceptBackoff, OnlyShortageOfDescriptorsOrMemoryPauses) {
  struct Case {
    int errnum;
    bool shortage;
  };
  // The first four codes say that descriptors, buffers or memory have run out, which an immediate
  // retry would only meet again. The others concern one connection, a cancelled call or the
  // listener itself.
  for (auto c : std::vector<Case>{{EMFILE, true},
                                  {ENFILE, true},
                                  {ENOBUFS, true},
                                  {ENOMEM, true},
                                  {ECONNABORTED, false},
                                  {ECANCELED, false},
                                  {EBADF, false},
                                  {EINVAL, false}}) {
    SCOPED_TRACE(c.errnum);
    EXPECT_EQ(net::IsResourceShortage(boost::system::error_code(c.errnum, boost::system::system_category())),
              c.shortage);
  }
  // End of file comes from an error category of Asio's own, not the system's, and a default error
  // code means success; neither may count as a shortage.
  EXPECT_FALSE(net::IsResourceShortage(boost::asio::error::eof));
  EXPECT_FALSE(net::IsResourceShortage({}));
}

TEST(AcceptBackoff, DoublesUpToASecondAndStartsOverAfterASuccess) {
  net::AcceptBackoff backoff;
  std::vector<long> pauses;
  for (int i = 0; i < 10; ++i) pauses.push_back(backoff.Next().count());
  // Next returns the present pause and then doubles it for the following call; after 640 the
  // double would be 1280, so it is held at 1000.
  EXPECT_EQ(pauses, (std::vector<long>{5, 10, 20, 40, 80, 160, 320, 640, 1000, 1000}));
  backoff.Succeeded();
  // Reading pause does not advance it: it is 5 here, Next still returns 5, and only then does it
  // show 10.
  EXPECT_EQ(backoff.pause(), milliseconds{5});
  EXPECT_EQ(backoff.Next(), milliseconds{5});
  EXPECT_EQ(backoff.pause(), milliseconds{10});
}

}  // namespace
