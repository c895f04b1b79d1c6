#pragma once
// A double's decimal digits, exactly as the binary value has them.

#include <span>
#include <string_view>

namespace sweet {

// `value` (finite) in scientific notation, "d.ddd...e+XX" with `precision`
// digits after the point, each exact rather than rounded from fewer, written
// into `buffer`, which has room for them (precision plus 16 bytes).
std::string_view exact_scientific(double value, int precision, std::span<char> buffer);

}  // namespace sweet
