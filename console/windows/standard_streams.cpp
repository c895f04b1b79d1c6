// Standard output and error for the texts that are not the screen: --help,
// --version and the one-line complaints. On a console the UTF-8 text goes
// in as UTF-16 (independent of the console's code page); into a file or a
// pipe its bytes go unchanged.

#include <windows.h>

#include <cerrno>
#include <string>

#include "console/console_binding.hpp"

namespace sweet {
namespace {

// errno for what the failed call left in GetLastError.
int errno_for_last_error() noexcept {
  switch (GetLastError()) {
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    default:
      return EIO;
  }
}

bool fail() noexcept {
  errno = errno_for_last_error();
  return false;
}

bool write_to_console(HANDLE handle, std::string_view bytes) noexcept {
  if (bytes.empty()) return true;
  try {
    const int size = static_cast<int>(bytes.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, nullptr, 0);
    if (units == 0) return fail();
    std::wstring text(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, text.data(), units);
    for (std::size_t done = 0; done < text.size();) {
      DWORD written = 0;
      if (!WriteConsoleW(handle, text.data() + done, static_cast<DWORD>(text.size() - done),
                         &written, nullptr)) {
        return fail();
      }
      done += written;
    }
    return true;
  } catch (...) {
    errno = ENOMEM;
    return false;
  }
}

bool write_to_file(HANDLE handle, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
      return fail();
    bytes.remove_prefix(written);
  }
  return true;
}

bool write_standard(DWORD which, std::string_view bytes) noexcept {
  const HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return false;
  }
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) ? write_to_console(handle, bytes)
                                       : write_to_file(handle, bytes);
}

}  // namespace

bool write_standard_output(std::string_view bytes) noexcept {
  return write_standard(STD_OUTPUT_HANDLE, bytes);
}

bool write_standard_error(std::string_view bytes) noexcept {
  return write_standard(STD_ERROR_HANDLE, bytes);
}

}  // namespace sweet
