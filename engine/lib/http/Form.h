#pragma once
// Reading the fields of a request: URL-encoded text (query strings and form bodies) and
// multipart/form-data bodies. Malformed input never fails: what cannot be read is left out,
// and a route then sees the field as absent and answers its own failure.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv::http {

// Fields in the order they came; a name may repeat.
using Fields = std::vector<std::pair<std::string, std::string>>;

// The first value of the name, or empty when absent.
std::string_view firstValue(const Fields& fields, std::string_view name);

// Beyond this many fields the rest of a request is ignored.
inline constexpr std::size_t kMaxFields = 256;

// "a=1&b=x+y%21": "+" reads as a blank; a pair with a broken %-escape is left out.
Fields parseUrlEncoded(std::string_view text);

// The boundary parameter of a "multipart/form-data" content type, or empty when it is none.
std::string multipartBoundary(std::string_view contentType);

// Value parts only; file parts (those with a filename) are not form values.
Fields parseMultipart(std::string_view body, std::string_view boundary);

// Fields of a request body according to its content type; other types give no fields.
Fields parseFormBody(std::string_view contentType, std::string_view body);

}  // namespace orv::http
