#include "console/cursor_motion.hpp"

#include <algorithm>
#include <cstdint>

#include "console/cp437.hpp"
#include "console/decimal.hpp"

namespace sweet {
namespace {

// More than any move costs: marks a candidate that cannot be used.
constexpr int kImpossible = 1 << 20;

enum class Vertical : std::uint8_t { none, up, down, line_feeds, to_row, absolute };
enum class Horizontal : std::uint8_t {
  none,
  carriage_return,
  backspaces,
  left,
  right,
  to_column,
  rewrite,
  return_then_right,
  return_then_rewrite,
};

struct Plan {
  int cost = kImpossible;
  Vertical vertical = Vertical::absolute;
  Horizontal horizontal = Horizontal::none;
};

// CSI n X, the count left out when it is 1.
int counted(int n) {
  return n == 1 ? 3 : 3 + decimal_digits(n);
}

// CSI row ; column H, each parameter left out when it is 1.
int absolute_cost(CursorSpot to) {
  int cost = 3;
  if (to.row != 1) cost += decimal_digits(to.row);
  if (to.column != 1) cost += 1 + decimal_digits(to.column);
  return cost;
}

// Writing the cells from column `from` up to `to` again, or kImpossible
// when one of them is not known or not in the pen; stops counting past `cap`.
int rewrite_cost(int from, int to, const MoveContext& context, int cap) {
  if (context.pen < 0 || to - 1 > context.known) return kImpossible;
  int cost = 0;
  for (int c = from; c < to && cost <= cap; ++c) {
    const Cell cell = context.row[c - 1];
    if (cell.attr != context.pen) return kImpossible;
    cost += static_cast<int>(cp437_glyph_utf8(cell.ch).size());
  }
  return cost <= cap ? cost : kImpossible;
}

struct Step {
  int cost;
  Horizontal kind;
};

// The cheapest way along the row from column `from` (0: not known) to `to`.
Step best_horizontal(int from, int to, const MoveContext& context) {
  if (from == to) return {0, Horizontal::none};
  Step best{counted(to), Horizontal::to_column};
  const auto consider = [&best](int cost, Horizontal kind) {
    if (cost < best.cost) best = Step{cost, kind};
  };
  if (to == 1) {
    consider(1, Horizontal::carriage_return);
  } else {
    consider(1 + counted(to - 1), Horizontal::return_then_right);
    consider(1 + rewrite_cost(1, to, context, best.cost - 1), Horizontal::return_then_rewrite);
  }
  if (from > to) {
    consider(from - to, Horizontal::backspaces);
    consider(counted(from - to), Horizontal::left);
  } else if (from > 0) {
    consider(counted(to - from), Horizontal::right);
    consider(rewrite_cost(from, to, context, best.cost), Horizontal::rewrite);
  }
  return best;
}

Plan cheapest(CursorSpot from, CursorSpot to, const MoveContext& context) {
  Plan best{absolute_cost(to), Vertical::absolute, Horizontal::none};
  if (from.row == 0) return best;
  const auto consider = [&](int cost, Vertical vertical, int column) {
    if (cost >= best.cost) return;
    const Step step = best_horizontal(column, to.column, context);
    if (cost + step.cost < best.cost) best = Plan{cost + step.cost, vertical, step.kind};
  };
  if (to.row == from.row) {
    consider(0, Vertical::none, from.column);
    return best;
  }
  if (to.row < from.row) {
    consider(counted(from.row - to.row), Vertical::up, from.column);
  } else if (context.region_bottom > 0 &&
             (from.row > context.region_bottom || to.row <= context.region_bottom)) {
    consider(counted(to.row - from.row), Vertical::down, from.column);
    // Where output processing turns each line feed into CR LF, the column
    // becomes 1 and each costs two bytes on the way to the terminal.
    consider(2 * (to.row - from.row), Vertical::line_feeds, from.column == 1 ? 1 : 0);
  }
  consider(counted(to.row), Vertical::to_row, from.column);
  return best;
}

void append_csi(std::string& out, int n, char final) {
  out += "\x1b[";
  if (n != 1) append_decimal(out, n);
  out += final;
}

void append_cells(std::string& out, const MoveContext& context, int from, int to) {
  for (int c = from; c < to; ++c) out += cp437_glyph_utf8(context.row[c - 1].ch);
}

}  // namespace

int move_cost(CursorSpot from, CursorSpot to, const MoveContext& context) {
  return cheapest(from, to, context).cost;
}

void append_move(std::string& out, CursorSpot from, CursorSpot to, const MoveContext& context) {
  const Plan plan = cheapest(from, to, context);
  int column = from.column;
  switch (plan.vertical) {
    case Vertical::absolute:
      out += "\x1b[";
      if (to.row != 1) append_decimal(out, to.row);
      if (to.column != 1) {
        out += ';';
        append_decimal(out, to.column);
      }
      out += 'H';
      return;
    case Vertical::none:
      break;
    case Vertical::up:
      append_csi(out, from.row - to.row, 'A');
      break;
    case Vertical::down:
      append_csi(out, to.row - from.row, 'B');
      break;
    case Vertical::line_feeds:
      out.append(static_cast<std::size_t>(to.row - from.row), '\n');
      if (column != 1) column = 0;
      break;
    case Vertical::to_row:
      append_csi(out, to.row, 'd');
      break;
  }
  switch (plan.horizontal) {
    case Horizontal::none:
      break;
    case Horizontal::carriage_return:
      out += '\r';
      break;
    case Horizontal::backspaces:
      out.append(static_cast<std::size_t>(column - to.column), '\b');
      break;
    case Horizontal::left:
      append_csi(out, column - to.column, 'D');
      break;
    case Horizontal::right:
      append_csi(out, to.column - column, 'C');
      break;
    case Horizontal::to_column:
      append_csi(out, to.column, 'G');
      break;
    case Horizontal::rewrite:
      append_cells(out, context, column, to.column);
      break;
    case Horizontal::return_then_right:
      out += '\r';
      append_csi(out, to.column - 1, 'C');
      break;
    case Horizontal::return_then_rewrite:
      out += '\r';
      append_cells(out, context, 1, to.column);
      break;
  }
}

}  // namespace sweet
