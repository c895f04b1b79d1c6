#pragma once
// The screen's scrolls and clears a display has shown: the screen model
// counts both, and each display keeps the counts it has caught up with, so
// an update knows how many scrolls to replay and whether a clear came.

#include <cstdint>

#include "console/model/screen.hpp"

namespace sweet {

class ShownChanges {
 public:
  // The scrolls not shown yet; from now on they count as shown.
  std::uint64_t take_scrolls(const Screen& screen) {
    const std::uint64_t pending = screen.scroll_count() - scrolls_;
    scrolls_ = screen.scroll_count();
    return pending;
  }
  // Whether scrolls came that the display has not shown yet.
  bool scrolls_pending(const Screen& screen) const { return screen.scroll_count() != scrolls_; }
  // Whether a clear came that the display has not shown yet.
  bool clear_pending(const Screen& screen) const { return screen.clear_count() != clears_; }
  // Every scroll and clear so far counts as shown (a repaint or an erase of
  // everything shows them all).
  void take_all(const Screen& screen) {
    scrolls_ = screen.scroll_count();
    clears_ = screen.clear_count();
  }

 private:
  std::uint64_t scrolls_ = 0;
  std::uint64_t clears_ = 0;
};

}  // namespace sweet
