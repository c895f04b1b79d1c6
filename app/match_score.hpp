#pragma once
#include "app/text.hpp"

namespace sweet {

// The digit string for two names: the counts of L, O, V, E and S in both
// uppercased names, folded by neighbouring sums to two digits, or "0" when 24
// passes do not get there. Error 15 if the digit string would outgrow the
// text limit.
Text match_score(const Text& first_name, const Text& second_name);

}  // namespace sweet
