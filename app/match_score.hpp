#pragma once
#include <string>
#include <string_view>

#include "app/text.hpp"

namespace sweet {

// The digit string for two names: the counts of L, O, V, E and S in both
// uppercased names, folded by neighbouring sums to two digits, or "0" when 24
// passes do not get there. Error 15 if the digit string would outgrow the
// text limit.
Text match_score(const Text& first_name, const Text& second_name);

// The two stages of the score, for callers that look at one of them.

// The decimal counts of L, O, V, E and S in both uppercased names, one after
// the other without separators.
Text letter_tally(const Text& first_name, const Text& second_name);

// One folding pass: `folded` becomes, for each neighbouring pair of `digits`
// ('0' to '9' only), the digit at p+1 plus the digit at p, in decimal. Error 15
// at the append that would take `folded` past the text limit.
void fold_pass(std::string_view digits, std::string& folded, ProgramPosition where);

// Passes until at most two digits remain; "0" when 24 passes leave more.
Text fold_digits(std::string_view digits);

}  // namespace sweet
