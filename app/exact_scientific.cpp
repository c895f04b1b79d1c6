#include "app/exact_scientific.hpp"

#include <charconv>
#include <cstddef>
#include <cstdio>

namespace sweet {

std::string_view exact_scientific(double value, int precision, std::span<char> buffer) {
#if defined(__EMSCRIPTEN__)
  // The C++ library of the web build (emscripten 3.1.6's) has no
  // floating-point to_chars; its printf writes the exact expansion as well.
  const int length = std::snprintf(buffer.data(), buffer.size(), "%.*e", precision, value);
  return {buffer.data(), static_cast<std::size_t>(length)};
#else
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::scientific, precision);
  return {buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())};
#endif
}

}  // namespace sweet
