#include "console/windows/found_console.hpp"

namespace sweet {

ConsoleLookup find_console() noexcept {
  ConsoleLookup lookup;
  FoundConsole found;
  found.input = GetStdHandle(STD_INPUT_HANDLE);
  found.output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!GetConsoleMode(found.input, &found.input_mode)) {
    lookup.problem = "standard input is not a console";
    return lookup;
  }
  if (!GetConsoleMode(found.output, &found.output_mode)) {
    lookup.problem = "standard output is not a console";
    return lookup;
  }
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleCursorInfo(found.output, &found.cursor) ||
      !GetConsoleScreenBufferInfo(found.output, &info)) {
    lookup.problem = "standard output is not a console screen buffer";
    return lookup;
  }
  found.attributes = info.wAttributes;
  lookup.found = found;
  return lookup;
}

DWORD running_input_mode(DWORD found_input_mode) noexcept {
  // Quick edit and insert mode are set only together with the extended flags.
  const DWORD kept = ENABLE_EXTENDED_FLAGS | ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE;
  return ENABLE_WINDOW_INPUT | (found_input_mode & kept);
}

void give_console_back(const FoundConsole& found, COORD cursor) noexcept {
  SetConsoleCursorPosition(found.output, cursor);
  SetConsoleCursorInfo(found.output, &found.cursor);
  SetConsoleTextAttribute(found.output, found.attributes);
  SetConsoleMode(found.input, found.input_mode);
  SetConsoleMode(found.output, found.output_mode);
}

}  // namespace sweet
