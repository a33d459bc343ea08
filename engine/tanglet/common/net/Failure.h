#pragma once
// Failures of the transports travel as values: a text that may reach a local client (after
// "dialErr: ") and, where there is one, the system error that caused it.
#include <stdexcept>
#include <string>

#include <boost/system/result.hpp>

namespace orv::tanglet::net {

struct Failure {
  // Both parts always given, so that a Failure is never made from a lone text by accident (a
  // result<std::string> must tell its value from its failure).
  Failure() = default;
  Failure(std::string t, boost::system::error_code c) : text(std::move(t)), cause(c) {}
  std::string text;
  boost::system::error_code cause;
};

template <class T>
using Result = boost::system::result<T, Failure>;

inline Failure Fail(std::string text, boost::system::error_code cause = {}) { return Failure{std::move(text), cause}; }

// A failure turned into an error code's text, for failures that are only the system's.
inline Failure Fail(boost::system::error_code cause) { return Failure{cause.message(), cause}; }

[[noreturn]] inline void throw_exception_from_error(const Failure& f, const boost::source_location&) {
  throw std::runtime_error(f.text);
}

}  // namespace orv::tanglet::net
