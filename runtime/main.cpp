// The process entry: the main loop run inside the frame. Arguments are ignored.

#include "app/main_loop.hpp"
#include "runtime/frame.hpp"

namespace {

void main_loop_body(sweet::ConsoleOps& ops, sweet::FloatErrors&) {
  sweet::main_loop(ops);
}

}  // namespace

int main() {
  return sweet::run_program(main_loop_body);
}
