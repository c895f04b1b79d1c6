#pragma once

namespace sweet::bench {

// Runs the key script of names typed and corrected through the program and
// through the floor and prints the bytes each wrote per key.
void typing_bytes();

}  // namespace sweet::bench
