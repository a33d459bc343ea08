#pragma once
#include <string>
#include <string_view>

namespace orv::tanglet::net {

// A host name in its ASCII form: each label holding non-ASCII characters becomes "xn--" and its
// Punycode (RFC 3492); ASCII letters are lower-cased in such labels. A name that is not valid
// UTF-8 comes back unchanged.
std::string ToASCII(std::string_view host);

}  // namespace orv::tanglet::net
