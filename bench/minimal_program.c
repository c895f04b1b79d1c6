/* The floor the terminal benchmark measures the program against: the least a
 * C program does to show the program's first screen and echo names typed
 * there.
 *
 * It takes the terminal in raw mode and draws the first screen in one write
 * (clear in light grey on black, the title row, the "Name 1: " prompt with
 * the cursor after it), then echoes each key the moment it is read:
 *   - a printable byte as itself (typed names show in green, set once);
 *   - Backspace (127 or 8): BS, blank, BS over the last character;
 *   - Escape: BS, blank, BS for every character typed since the last Enter;
 *   - Enter: CR and erase the row; the next name starts there, so that
 *     however many names are typed, the floor never scrolls.
 * Other control bytes are dropped. Ctrl+D (byte 4) or the end of input ends
 * it, the terminal's settings restored. */

#define _POSIX_C_SOURCE 200809L

#include <errno.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

static const char first_screen[] =
    "\033[0;37;40m\033[2J"
    "\033[1;26H\033[91m\342\231\245 The Sweethearometer \342\231\245"
    "\033[3H\033[93mName 1: ";
static const char green[] = "\033[32m";
static const char erase_step[] = "\b \b";

static int write_all(const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = write(STDOUT_FILENO, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return 0;
    p += w;
    n -= (size_t)w;
  }
  return 1;
}

/* Output of one read, written at once like the program's flush. Big enough
 * for an Escape over a full line after a full read. */
static char out[4096 * 8];
static size_t out_length;

static void put(const char* p, size_t n) {
  if (out_length + n > sizeof out) {
    write_all(out, out_length);
    out_length = 0;
  }
  memcpy(out + out_length, p, n);
  out_length += n;
}

int main(void) {
  struct termios saved;
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return 1;
  struct termios raw = saved;
  raw.c_iflag &= ~(tcflag_t)(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
  raw.c_lflag &= ~(tcflag_t)(ICANON | ECHO | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSADRAIN, &raw) != 0) return 1;
  write_all(first_screen, sizeof first_screen - 1);

  int coloured = 0;
  size_t typed = 0; /* characters since the last Enter */
  char in[4096];
  for (int more = 1; more;) {
    const ssize_t n = read(STDIN_FILENO, in, sizeof in);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n && more; ++i) {
      const unsigned char c = (unsigned char)in[i];
      if (c == 4) {
        more = 0;
      } else if (c == 127 || c == 8) {
        if (typed > 0) {
          put(erase_step, 3);
          --typed;
        }
      } else if (c == 27) {
        for (; typed > 0; --typed) put(erase_step, 3);
      } else if (c == 13) {
        put("\r\033[K", 4);
        typed = 0;
      } else if (c >= 32) {
        if (!coloured) {
          put(green, sizeof green - 1);
          coloured = 1;
        }
        put((const char*)&c, 1);
        if ((c & 0xC0) != 0x80) ++typed; /* UTF-8 continuation bytes share a cell */
      }
    }
    if (!write_all(out, out_length)) break;
    out_length = 0;
  }
  tcsetattr(STDIN_FILENO, TCSADRAIN, &saved);
  return 0;
}
