#pragma once
// Keys as the test runner shows them in a failure.

#include <ostream>

#include "console/model/key.hpp"

namespace sweet {

// Found by argument-dependent lookup, so it is in the namespace of Key. A
// key without a code that carries one is a test's own marker.
inline void PrintTo(const Key& key, std::ostream* os) {
  switch (key.kind) {
    case Key::Kind::character:
      *os << "character " << int{key.code};
      return;
    case Key::Kind::left_arrow:
      *os << "left arrow";
      return;
    case Key::Kind::no_code:
      *os << "no code";
      if (key.code != 0) *os << " (marker " << int{key.code} << ")";
      return;
  }
}

}  // namespace sweet
