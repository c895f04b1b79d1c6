// The floor the terminal benchmark measures the program against: takes the
// terminal in raw mode, says "ready", then writes back every byte the moment
// it is read. Byte 4 (Ctrl+D) or the end of input ends it, settings restored.

#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace {

bool write_all(const char* p, ssize_t n) {
  while (n > 0) {
    const ssize_t w = write(STDOUT_FILENO, p, static_cast<size_t>(n));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= w;
  }
  return true;
}

}  // namespace

int main() {
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return 1;
  termios raw = saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  write_all("ready\r\n", 7);

  char buf[4096];
  for (bool more = true; more;) {
    const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    ssize_t keep = n;
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] == 4) {
        keep = i;
        more = false;
        break;
      }
    }
    if (!write_all(buf, keep)) break;
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return 0;
}
