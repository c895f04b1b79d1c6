#include "console/vt/cursor_motion.hpp"

#include <algorithm>
#include <cstdint>

#include "console/model/cp437.hpp"
#include "console/vt/erased_cell.hpp"
#include "console/vt/sequences.hpp"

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

// The cost of CSI n X, the count left out when it is 1.
int counted(int n) {
  return vt::counted_length(n);
}

int absolute_cost(DisplaySpot to) {
  return vt::position_length(to.line, to.column);
}

// Writing the cells from column `from` up to `to` again, or kImpossible
// when one of them is not known, not in the pen or a blank in the default
// colours (which no pen draws); stops counting past `cap`.
int rewrite_cost(int from, int to, const MoveContext& context, int cap) {
  if (!context.pen || to - 1 > context.line_length) return kImpossible;
  int cost = 0;
  for (int c = from; c < to && cost <= cap; ++c) {
    const Cell cell = context.line[c - 1];
    if (cell.attr != context.pen || cell == kDefaultColours) return kImpossible;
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

Plan cheapest(DisplaySpot from, DisplaySpot to, const MoveContext& context) {
  Plan best{absolute_cost(to), Vertical::absolute, Horizontal::none};
  if (from.line == 0) return best;
  const auto consider = [&](int cost, Vertical vertical, int column) {
    if (cost >= best.cost) return;
    const Step step = best_horizontal(column, to.column, context);
    if (cost + step.cost < best.cost) best = Plan{cost + step.cost, vertical, step.kind};
  };
  if (to.line == from.line) {
    consider(0, Vertical::none, from.column);
    return best;
  }
  if (to.line < from.line) {
    consider(counted(from.line - to.line), Vertical::up, from.column);
  } else if (context.region_bottom > 0 &&
             (from.line > context.region_bottom || to.line <= context.region_bottom)) {
    consider(counted(to.line - from.line), Vertical::down, from.column);
    consider(to.line - from.line, Vertical::line_feeds, from.column);
  }
  consider(counted(to.line), Vertical::to_row, from.column);
  return best;
}

void append_cells(std::string& out, const MoveContext& context, int from, int to) {
  for (int c = from; c < to; ++c) out += cp437_glyph_utf8(context.line[c - 1].ch);
}

}  // namespace

int move_cost(DisplaySpot from, DisplaySpot to, const MoveContext& context) {
  return cheapest(from, to, context).cost;
}

void append_move(std::string& out, DisplaySpot from, DisplaySpot to, const MoveContext& context) {
  const Plan plan = cheapest(from, to, context);
  int column = from.column;
  switch (plan.vertical) {
    case Vertical::absolute:
      vt::append_position(out, to.line, to.column);
      return;
    case Vertical::none:
      break;
    case Vertical::up:
      vt::append_counted(out, from.line - to.line, 'A');
      break;
    case Vertical::down:
      vt::append_counted(out, to.line - from.line, 'B');
      break;
    case Vertical::line_feeds:
      // The return first: a line end reaches the terminal as CR LF.
      if (plan.horizontal == Horizontal::carriage_return) {
        out += '\r';
        out.append(static_cast<std::size_t>(to.line - from.line), '\n');
        return;
      }
      out.append(static_cast<std::size_t>(to.line - from.line), '\n');
      break;
    case Vertical::to_row:
      vt::append_counted(out, to.line, 'd');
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
      vt::append_counted(out, column - to.column, 'D');
      break;
    case Horizontal::right:
      vt::append_counted(out, to.column - column, 'C');
      break;
    case Horizontal::to_column:
      vt::append_counted(out, to.column, 'G');
      break;
    case Horizontal::rewrite:
      append_cells(out, context, column, to.column);
      break;
    case Horizontal::return_then_right:
      out += '\r';
      vt::append_counted(out, to.column - 1, 'C');
      break;
    case Horizontal::return_then_rewrite:
      out += '\r';
      append_cells(out, context, 1, to.column);
      break;
  }
}

}  // namespace sweet
