#pragma once
// The console as the program found it at start: its handles and what the
// program changes while it runs (the input mode, the cursor's size and
// visibility) or might (the output mode, the text attribute), to be given
// back exactly.

#include <windows.h>

#include <optional>
#include <string>

namespace sweet {

struct FoundConsole {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;
  DWORD input_mode = 0;
  DWORD output_mode = 0;
  CONSOLE_CURSOR_INFO cursor{};
  WORD attributes = 0;
};

// What standard input and output are, when both are a console; otherwise
// `problem` says which one is not. Reads only, changes nothing.
struct ConsoleLookup {
  std::optional<FoundConsole> found;
  std::string problem;
};
ConsoleLookup find_console() noexcept;

// The input mode the program reads keys with: key events one by one, Ctrl+C
// as a character (no processed input), no line editing or echo, no mouse;
// size changes reported. Quick edit and insert mode stay as found.
DWORD running_input_mode(DWORD found_input_mode) noexcept;

// Gives back what find_console found, with the cursor at `cursor` (buffer
// coordinates). Safe to call from the control handler's thread.
void give_console_back(const FoundConsole& found, COORD cursor) noexcept;

}  // namespace sweet
