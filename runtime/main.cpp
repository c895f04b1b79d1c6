#include "app/main_loop.hpp"
#include "runtime/frame.hpp"

int main() {
  return sweet::run_program([](sweet::ConsoleOps& ops, sweet::FloatErrors&) { sweet::main_loop(ops); });
}
