#pragma once
// Failures of one RPC call, as values. The kind decides whether the call is tried again.
#include <source_location>
#include <string>

#include <boost/system/result.hpp>

namespace orv::rpc {

struct RpcError {
  enum class Kind {
    transport,  // no connection, a failed write or read, a lost connection: tried again
    service,    // the gateway answered with an error status: its text, not tried again
    decode,     // the answer's payload does not decode: not tried again
    deadline,   // the call's own time ran out: not tried again
  };
  Kind kind;
  std::string text;
};

template <class T>
using Result = boost::system::result<T, RpcError>;

// Needed only so that Result<T>::value() compiles; callers test the result instead.
[[noreturn]] void throw_exception_from_error(const RpcError& e, const boost::source_location& loc);

}  // namespace orv::rpc
