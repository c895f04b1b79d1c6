/*
 * Builds the command lines the tests use to start the program under test and its error variant,
 * and explains why some checks cannot work in the current setup. Environment variables override
 * the built-in program paths and may put a launcher in front. The two why_ functions return an
 * empty string when nothing stands in the way, otherwise a reason fit for a message.
 */
#include "tests/posix/program_under_test.hpp"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace sweet::test {
namespace {

std::string from_environment(const char* name, const char* built) {
  const char* value = std::getenv(name);
  // A variable that is set but empty counts as unset, so the built-in value is used.
  return value != nullptr && *value != '\0' ? value : built;
}

std::vector<std::string> launcher() {
  std::vector<std::string> words;
  std::istringstream in(from_environment("SWEET_TEST_LAUNCHER", ""));
  // Splits on whitespace only; quotes and backslashes are not interpreted, so no launcher word can
  // contain a space.
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::vector<std::string> command(std::string program, const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = launcher();
  argv.push_back(std::move(program));
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}

// Unsigned value of `size` bytes at `at` in the byte order of the file.
unsigned long long read_unsigned(const std::string& bytes, std::size_t at, std::size_t size,
                                 bool big_endian) {
  unsigned long long value = 0;
  for (std::size_t i = 0; i < size; ++i) {
    // Takes the most significant byte first: little-endian 34 12 is read from the end and gives
    // 0x1234. The cast keeps bytes above 0x7f from sign-extending into the value.
    const auto byte = static_cast<unsigned char>(bytes[at + (big_endian ? i : size - 1 - i)]);
    value = value << 8 | byte;
  }
  return value;
}

// Whether the ELF file names a program interpreter (the dynamic loader, which
// is what honours LD_PRELOAD). A file that is not ELF counts as dynamic.
bool has_interpreter(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 64 bytes is the size of the 64-bit ELF header, so the fixed header reads below stay in range.
  // An unreadable file gives an empty string and also counts as dynamic.
  if (bytes.size() < 64 || bytes.compare(0, 4, "\x7f" "ELF") != 0) return true;
  const bool wide = bytes[4] == 2;
  const bool big_endian = bytes[5] == 2;
  const auto field = [&](std::size_t at, std::size_t size) {
    return read_unsigned(bytes, at, size, big_endian);
  };
  const std::size_t table = field(wide ? 0x20 : 0x1c, wide ? 8 : 4);
  const std::size_t entry_size = field(wide ? 0x36 : 0x2a, 2);
  const std::size_t entries = field(wide ? 0x38 : 0x2c, 2);
  constexpr unsigned long long kInterpreter = 3;  // PT_INTERP
  for (std::size_t i = 0; i < entries; ++i) {
    const std::size_t at = table + i * entry_size;
    // Stops at a program header table that runs past the end of the file.
    if (at + 4 > bytes.size()) break;
    if (field(at, 4) == kInterpreter) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> program_command(const std::vector<std::string>& arguments) {
  return command(from_environment("SWEET_TEST_PROGRAM", SWEET_PROGRAM), arguments);
}

std::vector<std::string> error_program_command(const std::string& mode) {
  return command(from_environment("SWEET_TEST_ERROR_PROGRAM", SWEET_ERROR_PROGRAM), {mode});
}

std::string program_launcher() {
  const std::vector<std::string> through = launcher();
  return through.empty() ? "" : through.front();
}

std::string why_signal_end_unseen(int signal) {
  const std::string through = program_launcher();
  if (through.empty()) return "";
  // Signals whose default action is to dump core; any other signal gives no reason.
  for (const int dumps_core : {SIGQUIT, SIGILL, SIGABRT, SIGFPE, SIGSEGV, SIGBUS, SIGTRAP, SIGSYS}) {
    if (signal == dumps_core) return through + " reports the signal on the terminal itself";
  }
  return "";
}

std::string why_no_preload() {
  const std::vector<std::string> through = launcher();
  if (!through.empty()) {
    return "the program runs through " + through.front() +
           ", the interposers are built for this machine";
  }
  // No launcher is set here, so the front of each command is the program itself.
  for (const std::string& program : {program_command().front(), error_program_command("").front()}) {
    if (!has_interpreter(program)) return program + " is linked statically: LD_PRELOAD cannot reach it";
  }
  return "";
}

}  // namespace sweet::test
