// Key-to-screen time on the Windows console: the host types one key and
// polls the console until the key's echo shows (the cell written, the
// cursor moved), for a few hundred keys, a character and Backspace in turn.
// The program under test beside a minimal C program that only echoes the
// cell, through the same host in the same run. Run under wine:
//   key_latency_bench [KEYS]

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/windows/console_host.hpp"

namespace {

using sweet::test::ConsoleHost;
using sweet::test::ConsoleSnapshot;
using Clock = std::chrono::steady_clock;

struct Cell {
  wchar_t ch;
  COORD cursor;
};

// The one cell and the cursor, read as cheaply as the console allows.
Cell probe(HANDLE screen, COORD at) {
  CHAR_INFO c{};
  SMALL_RECT region{at.X, at.Y, at.X, at.Y};
  ReadConsoleOutputW(screen, &c, COORD{1, 1}, COORD{0, 0}, &region);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(screen, &info);
  return Cell{c.Char.UnicodeChar, info.dwCursorPosition};
}

struct Figures {
  double median_us = 0;
  double p99_us = 0;
  int keys = 0;
  DWORD pid = 0;
};

// Keys typed at the program's input position, once it waits there.
bool measure(const std::string& path, int keys, Figures& out) {
  ConsoleHost host;
  host.set_modes(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT,
                 ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT);
  host.start({sweet::test::windows_path(path)});
  // Ready once it has set its own modes and the screen has stayed still.
  if (!host.wait_until([](const ConsoleSnapshot& s) { return (s.input_mode & ENABLE_LINE_INPUT) == 0; }) ||
      !host.wait_settled()) {
    std::fprintf(stderr, "%s did not come up\n%s", path.c_str(), host.failure_message().c_str());
    return false;
  }
  const ConsoleSnapshot start = host.last();
  const COORD at{static_cast<SHORT>(start.cursor_column), static_cast<SHORT>(start.cursor_row)};
  HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  std::vector<double> times;
  times.reserve(static_cast<std::size_t>(keys));
  const auto deadline = std::chrono::seconds(5);
  for (int i = 0; i < keys; ++i) {
    const bool erase = i % 2 == 1;
    const sweet::test::Keys key = erase ? sweet::test::backspace() : sweet::test::typed("x");
    const wchar_t want = erase ? L' ' : L'x';
    const SHORT want_column = static_cast<SHORT>(erase ? at.X : at.X + 1);
    const auto sent = Clock::now();
    host.type(key);
    for (;;) {
      const Cell c = probe(screen, at);
      if (c.ch == want && c.cursor.X == want_column && c.cursor.Y == at.Y) break;
      if (Clock::now() - sent > deadline) {
        std::fprintf(stderr, "%s: key %d not echoed\n", path.c_str(), i);
        CloseHandle(screen);
        return false;
      }
      SwitchToThread();
    }
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
  }
  CloseHandle(screen);
  std::sort(times.begin(), times.end());
  out.median_us = times[times.size() / 2];
  out.p99_us = times[std::min(times.size() - 1, times.size() * 99 / 100)];
  out.keys = keys;
  out.pid = host.process_id();
  return true;
}

bool exists(const char* path) {
  return GetFileAttributesW(sweet::test::windows_path(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

int main(int argc, char** argv) {
  const int keys = argc > 1 ? std::atoi(argv[1]) : 300;
  std::printf("key-to-screen on the console under wine, %d keys (x and Backspace in turn)\n", keys);
  std::printf("%-28s %12s %12s %8s\n", "program", "median us", "p99 us", "pid");
  struct Program {
    const char* name;
    const char* path;
  };
  const Program programs[] = {{"minimal C echo (floor)", SWEET_MINIMAL_ECHO},
                              {"sweethearometer", SWEET_PROGRAM}};
  int status = 0;
  for (const Program& p : programs) {
    if (!exists(p.path)) {
      std::printf("%-28s not built\n", p.name);
      continue;
    }
    Figures f;
    if (!measure(p.path, keys, f)) {
      status = 1;
      continue;
    }
    std::printf("%-28s %12.0f %12.0f %8lu\n", p.name, f.median_us, f.p99_us,
                static_cast<unsigned long>(f.pid));
    std::fflush(stdout);
  }
  return status;
}
