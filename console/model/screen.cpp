#include "console/model/screen.hpp"

#include <algorithm>


namespace sweet {
namespace {

constexpr int kWindowBottom = Screen::height - 1;  // H-1, the last row of the scrolling window

}  // namespace

void Screen::scroll_window() {
  std::move(cells_.begin() + 1, cells_.begin() + kWindowBottom, cells_.begin());
  cells_[kWindowBottom - 1].fill(Cell{32, attribute_});
  row_ = kWindowBottom;
  column_ = 1;
  ++scroll_count_;
  scroll_attributes_[scroll_count_ % scroll_attributes_.size()] = attribute_;
}

void Screen::make_deferred_scroll() {
  if (deferred_scroll_outstanding()) scroll_window();
}

void Screen::write_text(std::string_view bytes) {
  if (bytes.empty()) return;
  make_deferred_scroll();
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    cells_[row_ - 1][column_ - 1] = Cell{static_cast<std::uint8_t>(bytes[i]), attribute_};
    if (++column_ <= width) continue;
    if (row_ < kWindowBottom) {
      ++row_;
      column_ = 1;
    } else if (i + 1 < bytes.size()) {
      scroll_window();
    } else {
      row_ = kWindowBottom;
      column_ = 0;
    }
  }
}

void Screen::display_text(std::string_view bytes) {
  const int n = static_cast<int>(std::min<std::size_t>(bytes.size(), width + 1));
  if (!deferred_scroll_outstanding() && column_ + n - 1 > width && n <= width) line_end();
  write_text(bytes);
}

void Screen::line_end() {
  make_deferred_scroll();
  column_ = 1;
  if (row_ < kWindowBottom) {
    ++row_;
  } else {
    scroll_window();
  }
}

void Screen::clear_screen() {
  for (auto& row : cells_) row.fill(Cell{32, attribute_});
  row_ = 1;
  column_ = 1;
  last_clear_attribute_ = attribute_;
  ++clear_count_;
}

void Screen::set_colour(std::optional<int> foreground, std::optional<int> background,
                        std::optional<int> border, ProgramPosition where) {
  if (foreground) {
    const int f = *foreground;
    if (f < 0 || f > 31) raise_error(error_number::bad_argument, where);
    attribute_ = with_blinking(with_foreground(attribute_, f), f >= 16);
  }
  if (background) {
    const int b = *background;
    if (b < 0 || b > 15) raise_error(error_number::bad_argument, where);
    attribute_ = with_background(attribute_, b);
  }
  if (border) {
    const int b = *border;
    if (b < 0 || b > 15) raise_error(error_number::bad_argument, where);
    border_ = b;
  }
}

void Screen::move_cursor(int row, int column) {
  row_ = std::clamp(row, 1, height);
  column_ = std::clamp(column, 0, width);
  if (column_ == 0 && row_ != kWindowBottom) column_ = 1;
}

}  // namespace sweet
