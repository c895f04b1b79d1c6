#include "tests/posix/pty_program.hpp"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "tests/support/printable_bytes.hpp"

namespace sweet::test {
namespace {

using Clock = std::chrono::steady_clock;

// One message from the stand-in shell; small enough to be written atomically.
struct Report {
  // The letters travel in the raw record; read_reports skips a record whose kind is none of these.
  enum Kind : char {
    started = 'P',
    exec_failed = 'E',
    stopped = 'S',
    continued = 'C',
    ended = 'X'
  };
  char kind = 0;
  int value = 0;  // pid, errno or wait status
  long max_rss_kb = 0;
  // Number of bytes of data in use; only an ended report fills them, with the input left on the
  // terminal.
  unsigned short length = 0;
  char data[2048] = {};
};
// Two processes can write to the same pipe: the shell, and the program's child when exec fails.
// Writes of up to PIPE_BUF bytes are not interleaved, so the reader can cut the stream into
// records by size alone.
static_assert(sizeof(Report) <= PIPE_BUF);

// Reads errno, so call it straight after the failing call, before anything else can overwrite it.
std::string system_error(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

// Sends the whole struct, unused data bytes included, because read_reports takes records of
// exactly sizeof(Report). An error other than EINTR drops the report quietly: the writing process
// has no other channel to the test.
void write_report(int fd, const Report& report) {
  const char* p = reinterpret_cast<const char*>(&report);
  std::size_t left = sizeof report;
  while (left > 0) {
    const ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

// The stand-in shell's job, reached by its hangup handler.
volatile sig_atomic_t job_group = 0;

// Runs as a signal handler, so it does no more than read a sig_atomic_t and call kill, which is
// async-signal-safe. The check matters: with job_group 0, kill(-0) would signal the shell's own
// group.
void forward_hangup(int) {
  if (job_group > 0) kill(-job_group, SIGHUP);
}

// Ends this process when its parent ends, so no stand-in shell or program
// outlives a test process that was killed (Linux only; elsewhere
// ~PtyProgram's kill is all there is).
void die_with_parent() {
#ifdef __linux__
  prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
}

// Ignored signals and the blocked mask survive exec, unlike handlers. Without this the program
// would start with the shell's ignored SIGINT, SIGTSTP and others, and Ctrl+C or Ctrl+Z would do
// nothing by default.
void reset_signals_for_exec() {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  // Above every system's signal numbers; sigaction refuses the ones that do
  // not exist (and SIGKILL, SIGSTOP) with EINVAL.
  for (int sig = 1; sig < 128; ++sig) sigaction(sig, &dfl, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Input still queued on the terminal, read the way the next program would get
// it; the settings found are put back exactly.
std::string unread_input(int tty) {
  std::string out;
  termios found{};
  if (tcgetattr(tty, &found) != 0) return out;
  termios raw = found;
  // In canonical mode read returns only finished lines; without it a half-typed line is returned
  // too. VMIN and VTIME of 0 make read return 0 at once when nothing is queued, so the loop below
  // cannot hang the shell.
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  // TCSANOW keeps the queued input; TCSAFLUSH would throw away the very bytes being collected.
  if (tcsetattr(tty, TCSANOW, &raw) == 0) {
    char buf[512];
    for (;;) {
      const ssize_t n = read(tty, buf, sizeof buf);
      // The size is tested before appending, so at most 1024 + 512 = 1536 bytes are kept, which
      // fits into Report::data.
      if (n <= 0 || out.size() > 1024) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
  }
  tcsetattr(tty, TCSANOW, &found);
  return out;
}

// All that the two forked processes need, filled in before the fork. The pointer arrays point into
// argv and env of this same object, so it is passed by reference and must not be copied or have
// its strings changed. A descriptor of -1 means that stream is not redirected.
struct ChildSetup {
  std::vector<std::string> argv;
  std::vector<std::string> env;
  std::vector<char*> argv_ptrs;
  std::vector<char*> env_ptrs;
  int slave = -1;
  int report = -1;
  int out_write = -1;
  int err_write = -1;
  bool stdin_null = false;
  bool nonblocking = false;
  bool forward_hangup = true;
};

// Runs in the forked child and ends in exec or _exit, never returning into the test's code.
[[noreturn]] void run_program_child(const ChildSetup& s) {
  // The shell makes the same two calls after its fork. Whichever process runs first, the program
  // is in its own foreground group before exec; a single call would leave a race.
  setpgid(0, 0);
  tcsetpgrp(s.slave, getpid());  // SIGTTOU is still ignored here
  // The parent-death setting is not inherited through fork, so the shell's own call does not cover
  // this process.
  die_with_parent();
  reset_signals_for_exec();
  // A test may crash the program on purpose; a limit of 0 keeps core files from being written.
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);

  const int in = s.stdin_null ? open("/dev/null", O_RDONLY) : s.slave;
  dup2(in, 0);
  // The pipe ends are close-on-exec, but dup2 gives the copies at 1 and 2 without that flag, so
  // these survive exec while the originals close.
  dup2(s.out_write >= 0 ? s.out_write : s.slave, 1);
  dup2(s.err_write >= 0 ? s.err_write : s.slave, 2);
  // Only the standard streams survive: the stand-in shell kept nothing else
  // open but these and the close-on-exec pipes.
  if (s.slave > 2) close(s.slave);
  if (in > 2 && in != s.slave) close(in);
  // O_NONBLOCK belongs to the open file, not the descriptor, so setting it through 1 also affects
  // 0 and 2 where they are duplicates of the same terminal descriptor.
  if (s.nonblocking) fcntl(1, F_SETFL, fcntl(1, F_GETFL) | O_NONBLOCK);
  execve(s.argv_ptrs[0], s.argv_ptrs.data(), s.env_ptrs.data());
  // Reached only when execve fails. The report pipe is still open then, since close-on-exec takes
  // effect only on success, so errno can be sent; 127 is the status shells use for a command that
  // cannot be run.
  Report r;
  r.kind = Report::exec_failed;
  r.value = errno;
  write_report(s.report, r);
  _exit(127);
}

// Closes every descriptor from 3 up except the given ones (-1 entries are
// ignored), so no other terminal of the test process is held open by this
// one's job.
void close_all_but(std::array<int, 4> keep) {
#if defined(__linux__) && defined(_GNU_SOURCE)
  // Sorting lets the gaps between kept descriptors be closed as ranges. With {-1, -1, 5, 8} it
  // closes 3-4, 6-7 and then everything from 9 up; -1 entries and repeats lie below from and are
  // skipped.
  std::sort(keep.begin(), keep.end());
  unsigned from = 3;
  for (const int fd : keep) {
    if (fd < static_cast<int>(from)) continue;
    if (static_cast<unsigned>(fd) > from) close_range(from, static_cast<unsigned>(fd) - 1, 0);
    from = static_cast<unsigned>(fd) + 1;
  }
  close_range(from, ~0U, 0);
#else
  // One close per possible descriptor where close_range may be missing.
  long limit = sysconf(_SC_OPEN_MAX);
  // Bounds the loop when the limit is unknown (-1) or very large, where one close per number would
  // take too long.
  if (limit < 0 || limit > 65536) limit = 65536;
  for (int fd = 3; fd < limit; ++fd) {
    if (std::find(keep.begin(), keep.end(), fd) == keep.end()) close(fd);
  }
#endif
}

// A pipe whose ends are closed on exec (pipe2 is not everywhere).
void cloexec_pipe(UniqueFd& read_end, UniqueFd& write_end) {
  int ends[2];
  if (pipe(ends) != 0) throw std::runtime_error(system_error("pipe"));
  read_end.reset(ends[0]);
  write_end.reset(ends[1]);
  fcntl(ends[0], F_SETFD, FD_CLOEXEC);
  fcntl(ends[1], F_SETFD, FD_CLOEXEC);
}

// The child side of the constructor's fork. It sets up session, terminal and signals in that
// order, starts the job, then reports its state changes until it ends.
[[noreturn]] void run_stand_in_shell(const ChildSetup& s, pid_t test_process) {
  die_with_parent();
  // If the test process died before the death signal was set, no signal will come; a changed
  // parent shows that case.
  if (getppid() != test_process) _exit(1);
  close_all_but({s.slave, s.report, s.out_write, s.err_write});
  // Only a session leader without a controlling terminal can acquire one, so setsid must come
  // before TIOCSCTTY. It succeeds because a freshly forked child does not lead a process group.
  setsid();
  ioctl(s.slave, TIOCSCTTY, 0);

  struct sigaction ign {};
  ign.sa_handler = SIG_IGN;
  sigemptyset(&ign.sa_mask);
  // Once the job is in the foreground, the shell is a background process: with SIGTTOU at its
  // default, its later tcsetpgrp and tcsetattr calls would stop it. Ignoring the keyboard signals
  // keeps it alive to report on the job.
  for (int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE})
    sigaction(sig, &ign, nullptr);
  struct sigaction hup {};
  // A hangup reaches the session leader, which is this shell. Ignored or handled, it does not end
  // the shell, so the program's end is still reported afterwards.
  hup.sa_handler = s.forward_hangup ? forward_hangup : SIG_IGN;
  sigemptyset(&hup.sa_mask);
  sigaction(SIGHUP, &hup, nullptr);
  // An inherited ignored SIGCHLD would have the kernel reap the job by itself, and wait4 would
  // fail without a status.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigaction(SIGCHLD, &dfl, nullptr);

  const pid_t job = fork();
  if (job < 0) _exit(1);
  if (job == 0) run_program_child(s);
  setpgid(job, job);
  tcsetpgrp(s.slave, job);
  // Set only after setpgid, so that the hangup handler has an existing group to signal.
  job_group = job;
  // With the shell's copies closed, the test sees end of file on a capture pipe as soon as the
  // program and its descendants have let go of it. The slave stays open, because the shell needs
  // it again when the job ends.
  if (s.out_write >= 0) close(s.out_write);
  if (s.err_write >= 0) close(s.err_write);

  Report started;
  // Sent before the first wait4, so the test knows the pid before it hears of a stop or an end.
  // The constructor waits for this record.
  started.kind = Report::started;
  started.value = job;
  write_report(s.report, started);

  for (;;) {
    int status = 0;
    rusage usage{};
    // WUNTRACED and WCONTINUED make stops and continues return here as well as the end. A handled
    // hangup interrupts the call with EINTR, and the loop simply waits again.
    const pid_t got = wait4(job, &status, WUNTRACED | WCONTINUED, &usage);
    if (got < 0) {
      if (errno == EINTR) continue;
      _exit(1);
    }
    Report r;
    r.value = status;
    if (WIFSTOPPED(status)) {
      r.kind = Report::stopped;
    } else if (WIFCONTINUED(status)) {
      r.kind = Report::continued;
    } else {
      // The job has been reaped, so its number may be given to another process; a late hangup must
      // not be passed on to it.
      job_group = 0;
      // Like a shell taking its terminal back before it reads the next command.
      tcsetpgrp(s.slave, getpgrp());
      // Must follow tcsetpgrp: a background process that ignores SIGTTIN gets EIO when it reads
      // its terminal, and the leftover input would seem empty.
      const std::string left = unread_input(s.slave);
      r.kind = Report::ended;
      r.max_rss_kb = usage.ru_maxrss;
      r.length = static_cast<unsigned short>(std::min(left.size(), sizeof r.data));
      std::memcpy(r.data, left.data(), r.length);
      write_report(s.report, r);
      _exit(0);
    }
    write_report(s.report, r);
  }
}

// The loops reading these descriptors go on until EAGAIN; on a blocking one they would hang once
// the data ran out.
void set_nonblocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}


// Gives "default", "idx7" or a six-digit hex value: rgb 0xFF becomes "#0000FF".
std::string describe_colour(const Colour& c) {
  switch (c.kind) {
    case Colour::Kind::default_colour:
      return "default";
    case Colour::Kind::indexed:
      return "idx" + std::to_string(c.index);
    case Colour::Kind::rgb: {
      char buf[16];
      std::snprintf(buf, sizeof buf, "#%06X", c.rgb);
      return buf;
    }
  }
  return "?";
}

// The letter A in default colours gives "U+0041 fg default bg default".
std::string describe_cell(const SeenCell& c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c.ch));
  return std::string(buf) + " fg " + describe_colour(c.fg) + " bg " + describe_colour(c.bg) +
         (c.blink ? " blink" : "");
}

// Compares the same four parts that describe_cell prints.
bool same_cell(const SeenCell& a, const SeenCell& b) {
  return a.ch == b.ch && a.fg == b.fg && a.bg == b.bg && a.blink == b.blink;
}

}  // namespace

// A default-made result, as wait_exit returns on timeout, has neither exited nor a signal and
// reads "not ended".
std::string ExitResult::describe() const {
  if (exited) return "exit status " + std::to_string(status);
  if (signal != 0) return std::string("killed by signal ") + strsignal(signal);
  return "not ended";
}

// The screen counts rows and columns from 1, while cells is one flat list, row by row: cell (r, c)
// is at (r - 1) * columns + c - 1. differences relies on this layout.
ScreenSnapshot snapshot(const VtermScreen& screen) {
  ScreenSnapshot s;
  s.rows = screen.rows();
  s.columns = screen.columns();
  s.cells.reserve(static_cast<std::size_t>(s.rows * s.columns));
  for (int r = 1; r <= s.rows; ++r) {
    for (int c = 1; c <= s.columns; ++c) s.cells.push_back(screen.cell(r, c));
  }
  s.cursor_row = screen.cursor_row();
  s.cursor_column = screen.cursor_column();
  s.cursor_visible = screen.cursor_visible();
  return s;
}

std::string differences(const ScreenSnapshot& expected, const ScreenSnapshot& actual) {
  // Returning here also protects the loop below, which uses one index for both cell lists and
  // needs them equally long.
  if (expected.rows != actual.rows || expected.columns != actual.columns) {
    return "size differs: " + std::to_string(expected.rows) + "x" +
           std::to_string(expected.columns) + " vs " + std::to_string(actual.rows) + "x" +
           std::to_string(actual.columns);
  }
  std::string out;
  int shown = 0;
  int count = 0;
  for (std::size_t i = 0; i < expected.cells.size(); ++i) {
    if (same_cell(expected.cells[i], actual.cells[i])) continue;
    ++count;
    if (shown++ < 12) {
      // Turns the flat index back into a position counted from 1: with 80 columns, index 85 gives
      // row 85 / 80 + 1 = 2 and column 85 % 80 + 1 = 6.
      const int row = static_cast<int>(i) / expected.columns + 1;
      const int col = static_cast<int>(i) % expected.columns + 1;
      out += "cell (" + std::to_string(row) + "," + std::to_string(col) + "): expected " +
             describe_cell(expected.cells[i]) + ", got " + describe_cell(actual.cells[i]) + "\n";
    }
  }
  if (count > shown) out += std::to_string(count - shown) + " more cells differ\n";
  if (expected.cursor_row != actual.cursor_row || expected.cursor_column != actual.cursor_column ||
      expected.cursor_visible != actual.cursor_visible) {
    out += "cursor: expected (" + std::to_string(expected.cursor_row) + "," +
           std::to_string(expected.cursor_column) + ")" +
           (expected.cursor_visible ? "" : " hidden") + ", got (" +
           std::to_string(actual.cursor_row) + "," + std::to_string(actual.cursor_column) + ")" +
           (actual.cursor_visible ? "" : " hidden") + "\n";
  }
  return out;
}

std::string dump(const VtermScreen& screen) {
  std::string out = "screen " + std::to_string(screen.rows()) + "x" +
                    std::to_string(screen.columns()) + ", cursor (" +
                    std::to_string(screen.cursor_row()) + "," +
                    std::to_string(screen.cursor_column()) + ")" +
                    (screen.cursor_visible() ? " visible" : " hidden") + "\n";
  for (int r = 1; r <= screen.rows(); ++r) {
    std::string label = std::to_string(r);
    // Pads to three characters so the left edges line up: "7" gets two blanks. The test avoids an
    // unsigned wrap-around for labels longer than that.
    label.insert(0, label.size() < 3 ? 3 - label.size() : 0, ' ');
    out += label + "|" + screen.row_text(r, screen.columns()) + "|\n";
  }
  const std::string& log = screen.log();
  // Capped at the log's size, so the subtraction in substr cannot wrap when fewer than 600 bytes
  // were logged.
  const std::size_t tail = std::min<std::size_t>(log.size(), 600);
  out += "last output bytes: " + printable_bytes(std::string_view(log).substr(log.size() - tail)) + "\n";
  return out;
}

// Compares field by field rather than with memcmp, since padding bytes could differ between equal
// settings; speeds go through their accessors because their storage varies between systems.
bool termios_equal(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag &&
#ifdef __linux__
         a.c_line == b.c_line &&  // Linux's line discipline; no such field elsewhere
#endif
         std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc)) &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

// Flags are in octal, control characters in decimal. Speeds and the line discipline are left out,
// so two settings that termios_equal tells apart can read the same here.
std::string describe(const termios& t) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "iflag %#o oflag %#o cflag %#o lflag %#o cc", t.c_iflag, t.c_oflag,
                t.c_cflag, t.c_lflag);
  std::string out = buf;
  for (cc_t c : t.c_cc) out.append(" ").append(std::to_string(c));
  return out;
}

UniqueFd PtyProgram::open_terminal() {
  master_.reset(posix_openpt(O_RDWR | O_NOCTTY));
  if (!master_.valid()) throw std::runtime_error(system_error("posix_openpt"));
  fcntl(master_.get(), F_SETFD, FD_CLOEXEC);
  // Both calls must succeed before the slave can be opened.
  if (grantpt(master_.get()) != 0 || unlockpt(master_.get()) != 0) {
    throw std::runtime_error(system_error("grantpt/unlockpt"));
  }
  const char* slave_name = ptsname(master_.get());
  if (slave_name == nullptr) throw std::runtime_error(system_error("ptsname"));
  UniqueFd slave(open(slave_name, O_RDWR | O_NOCTTY));
  if (!slave.valid()) throw std::runtime_error(system_error("opening the terminal"));
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options_.rows);
  size.ws_col = static_cast<unsigned short>(options_.columns);
  if (ioctl(master_.get(), TIOCSWINSZ, &size) != 0) throw std::runtime_error(system_error("TIOCSWINSZ"));
  if (options_.initial_settings) {
    termios t{};
    tcgetattr(slave.get(), &t);
    options_.initial_settings(t);
    if (tcsetattr(slave.get(), TCSANOW, &t) != 0) throw std::runtime_error(system_error("tcsetattr"));
  }
  // Taken after initial_settings has run, so the baseline includes the test's changes. It is read
  // through the master, as termios_now does, so the two compare like with like.
  tcgetattr(master_.get(), &termios_before_);
  return slave;
}

PtyProgram::PtyProgram(std::vector<std::string> argv, PtyOptions options)
    : options_(std::move(options)), screen_(options_.rows, options_.columns) {
  if (argv.empty()) throw std::invalid_argument("no program");
  // The child's ends, closed here once the stand-in shell has them (or on
  // any failure before that).
  UniqueFd slave = open_terminal();
  UniqueFd report_write;
  UniqueFd out_write;
  UniqueFd err_write;
  cloexec_pipe(report_fd_, report_write);
  if (options_.stdout_not_terminal) cloexec_pipe(stdout_fd_, out_write);
  if (options_.stderr_captured) cloexec_pipe(stderr_fd_, err_write);

  ChildSetup setup;
  setup.argv = std::move(argv);
  setup.env.push_back("PATH=/usr/local/bin:/usr/bin:/bin");
  if (options_.term) setup.env.push_back("TERM=" + *options_.term);
  if (options_.colorterm) setup.env.push_back("COLORTERM=" + *options_.colorterm);
  if (options_.no_color) setup.env.push_back("NO_COLOR=" + *options_.no_color);
  for (const auto& [name, value] : options_.extra_environment)
    setup.env.push_back(name + "=" + value);
  // execve takes argv[0] as a path and does not search PATH, so the caller must pass a usable
  // path.
  for (auto& a : setup.argv) setup.argv_ptrs.push_back(a.data());
  setup.argv_ptrs.push_back(nullptr);
  // Pointers are taken only once env is complete: a later push_back could move the strings, and a
  // short string keeps its characters inside the object, leaving its pointer dangling.
  for (auto& e : setup.env) setup.env_ptrs.push_back(e.data());
  setup.env_ptrs.push_back(nullptr);
  setup.slave = slave.get();
  setup.report = report_write.get();
  setup.out_write = out_write.get();
  setup.err_write = err_write.get();
  setup.stdin_null = options_.stdin_not_terminal;
  setup.nonblocking = options_.nonblocking;
  setup.forward_hangup = options_.forward_hangup;

  // Taken before the fork, so the shell can tell whether its parent is still this process.
  const pid_t self = getpid();
  shell_pid_ = fork();
  if (shell_pid_ < 0) throw std::runtime_error(system_error("fork"));
  if (shell_pid_ == 0) {
    // The stand-in shell keeps only the child's ends (run_stand_in_shell
    // closes the rest) and never returns here.
    run_stand_in_shell(setup, self);
  }
  // Only the stand-in shell holds them now: its end shows as the end of the pipes.
  for (UniqueFd* fd : {&slave, &report_write, &out_write, &err_write}) fd->reset();
  for (const UniqueFd* fd : {&master_, &report_fd_, &stdout_fd_, &stderr_fd_}) {
    if (fd->valid()) set_nonblocking(fd->get());
  }

  // The destructor does not run for an object whose constructor throws, so the processes must be
  // stopped here before the exception goes on.
  try {
    const auto deadline = Clock::now() + kDeadline;
    // Returns to the caller only after the started report, so pid() and send_signal work as soon
    // as the object exists.
    while (program_pid_ < 0 && report_fd_.valid()) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left <= 0ms || !pump(left)) break;
    }
    if (program_pid_ < 0) throw std::runtime_error("the program did not start: " + failure_);
  } catch (...) {
    stop_processes();
    throw;
  }
}

void PtyProgram::stop_processes() noexcept {
  // After the end was reported, the pid has been reaped by the shell and may belong to another
  // process, so it is not signalled. The second kill reaches the program even if it is not in its
  // expected group.
  if (!ended_ && program_pid_ > 0) {
    kill(-program_pid_, SIGKILL);
    kill(program_pid_, SIGKILL);
  }
  if (shell_pid_ > 0) {
    int status = 0;
    // After an end report the shell exits by itself and only needs reaping. Clearing shell_pid_
    // makes a second call harmless.
    if (!ended_) kill(shell_pid_, SIGKILL);
    waitpid(shell_pid_, &status, 0);
    shell_pid_ = -1;
  }
}

PtyProgram::~PtyProgram() {
  stop_processes();
}

// Continues after partial writes until all bytes are queued. After close_terminal it does nothing.
void PtyProgram::type(std::string_view bytes) {
  while (!bytes.empty() && master_.valid()) {
    const ssize_t n = write(master_.get(), bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      // The terminal's input queue is full: let the program catch up.
      pollfd p{master_.get(), POLLOUT, 0};
      // The program may itself be blocked on a full output queue and so not be reading; taking its
      // output first prevents both sides from waiting for each other.
      drain_available();
      poll(&p, 1, 100);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      throw std::runtime_error(system_error("writing to the terminal"));
    }
  }
}

bool PtyProgram::pump(std::chrono::milliseconds timeout) {
  pollfd fds[4];
  int n = 0;
  // Open sources get consecutive slots and the others -1. With only stderr captured, the terminal
  // is 0, the reports 1 and stderr 2. A terminal that is gone must be left out, or its lasting
  // hangup event would make each poll return at once.
  const int master_slot = (!terminal_gone_ && master_.valid()) ? n++ : -1;
  if (master_slot >= 0) fds[master_slot] = {master_.get(), POLLIN, 0};
  const int report_slot = report_fd_.valid() ? n++ : -1;
  if (report_slot >= 0) fds[report_slot] = {report_fd_.get(), POLLIN, 0};
  const int out_slot = stdout_fd_.valid() ? n++ : -1;
  if (out_slot >= 0) fds[out_slot] = {stdout_fd_.get(), POLLIN, 0};
  const int err_slot = stderr_fd_.valid() ? n++ : -1;
  if (err_slot >= 0) fds[err_slot] = {stderr_fd_.get(), POLLIN, 0};
  if (n == 0) return false;

  const int ready = poll(fds, static_cast<nfds_t>(n), static_cast<int>(timeout.count()));
  // An interrupted poll counts as a round, so callers just check their deadline and try again.
  if (ready < 0) return errno == EINTR;
  if (ready == 0) return false;
  // Any event counts, not just POLLIN: a hangup without data must also lead to a read, which then
  // finds the end.
  if (master_slot >= 0 && fds[master_slot].revents != 0) drain_available();
  if (report_slot >= 0 && fds[report_slot].revents != 0) read_reports();
  if ((out_slot >= 0 && fds[out_slot].revents != 0) ||
      (err_slot >= 0 && fds[err_slot].revents != 0)) {
    read_captures(false);
  }
  return true;
}

void PtyProgram::drain_available() {
  if (terminal_gone_ || !master_.valid()) return;
  char buf[65536];
  for (;;) {
    const ssize_t n = read(master_.get(), buf, sizeof buf);
    if (n > 0) {
      screen_.feed(std::string_view(buf, static_cast<std::size_t>(n)));
      // type can call back into this function when the input queue is full, so the two may nest.
      // Without the option the answers are not sent.
      if (options_.answer_queries) {
        const std::string answer = screen_.take_output();
        if (!answer.empty()) type(answer);
      }
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return;
    // EIO (Linux) or end of file: no process holds the terminal any more.
    terminal_gone_ = true;
    return;
  }
}

void PtyProgram::read_reports() {
  char buf[sizeof(Report) * 4];
  for (;;) {
    const ssize_t n = read(report_fd_.get(), buf, sizeof buf);
    if (n > 0) {
      // A read may end in the middle of a record; the rest stays in report_buffer_ until a later
      // call completes it.
      report_buffer_.append(buf, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    // Records already buffered are still handled below, so an end report that arrives together
    // with end of file is not lost.
    report_fd_.reset();  // the stand-in shell is gone
    break;
  }
  while (report_buffer_.size() >= sizeof(Report)) {
    Report r;
    // Copying raw bytes works because the writer is a fork of this process and has the same struct
    // layout.
    std::memcpy(&r, report_buffer_.data(), sizeof r);
    report_buffer_.erase(0, sizeof r);
    switch (r.kind) {
      case Report::started:
        program_pid_ = r.value;
        break;
      case Report::exec_failed:
        failure_ = "cannot run the program: " + std::string(std::strerror(r.value));
        break;
      case Report::stopped:
        stopped_ = true;
        break;
      case Report::continued:
        stopped_ = false;
        // Counted as well as flagged, so wait_continued notices a continue even when another stop
        // follows in the same batch.
        ++continued_count_;
        break;
      case Report::ended:
        ended_ = true;
        stopped_ = false;
        result_.exited = WIFEXITED(r.value);
        result_.status = WIFEXITED(r.value) ? WEXITSTATUS(r.value) : -1;
        result_.signal = WIFSIGNALED(r.value) ? WTERMSIG(r.value) : 0;
        result_.max_rss_kb = r.max_rss_kb;
        result_.unread_input.assign(r.data, r.length);
        break;
      default:
        break;
    }
  }
}

// With to_end false, takes what is ready and returns at EAGAIN. With to_end true, waits for more
// until end of file, each wait bounded by kDeadline in case some other process keeps a pipe open.
void PtyProgram::read_captures(bool to_end) {
  for (auto [fd, text] :
       {std::pair{&stdout_fd_, &captured_stdout_}, {&stderr_fd_, &captured_stderr_}}) {
    while (fd->valid()) {
      char buf[4096];
      const ssize_t n = read(fd->get(), buf, sizeof buf);
      if (n > 0) {
        text->append(buf, static_cast<std::size_t>(n));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && errno == EAGAIN) {
        if (!to_end) break;
        pollfd p{fd->get(), POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(kDeadline.count())) <= 0) break;
      } else {
        fd->reset();
      }
    }
  }
}

void PtyProgram::fail(std::string_view what) {
  failure_ = std::string(what) + "\n" + dump(screen_);
  if (ended_) failure_ += "the program ended: " + result_.describe() + "\n";
}

bool PtyProgram::wait_until(const std::function<bool(const VtermScreen&)>& done,
                            std::chrono::milliseconds deadline) {
  const auto until = Clock::now() + deadline;
  for (;;) {
    // Checked before the closed-terminal and deadline tests, so a screen that is already right
    // succeeds at once and the program's last output still counts.
    if (done(screen_)) return true;
    if (terminal_gone_) {
      fail("the terminal was closed before the screen showed what was expected");
      return false;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (left <= 0ms) {
      fail("timed out waiting for the screen");
      return false;
    }
    pump(left);
  }
}

bool PtyProgram::wait_for_text(std::string_view utf8, std::chrono::milliseconds deadline) {
  const std::string wanted(utf8);
  const bool ok = wait_until(
      [&](const VtermScreen& s) {
        for (int r = 1; r <= s.rows(); ++r) {
          // Searches one row at a time, so text wrapped onto the next row is not found.
          if (s.row_text(r, s.columns()).find(wanted) != std::string::npos) return true;
        }
        return false;
      },
      deadline);
  if (!ok) failure_ = "waiting for \"" + wanted + "\": " + failure_;
  return ok;
}

bool PtyProgram::wait_taken_over(std::chrono::milliseconds deadline) {
  // A change of settings makes no event on the terminal: look again every
  // few milliseconds, handling output meanwhile.
  const auto until = Clock::now() + deadline;
  for (;;) {
    // The first two tests keep termios_now from throwing on a closed terminal.
    if (!terminal_gone_ && master_.valid() && !termios_equal(termios_now(), termios_before_)) {
      return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (ended_ || terminal_gone_ || left <= 0ms) {
      fail("the program did not take the terminal over");
      return false;
    }
    pump(std::min<std::chrono::milliseconds>(left, 2ms));
  }
}

bool PtyProgram::wait_stopped(std::chrono::milliseconds deadline) {
  const auto until = Clock::now() + deadline;
  // Tests the present state, not a new event: a program already known to be stopped returns at
  // once.
  while (!stopped_) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (ended_ || !report_fd_.valid() || left <= 0ms) {
      fail("the program did not stop");
      return false;
    }
    pump(left);
  }
  // The stop report can overtake output written before it; draining brings the screen up to what
  // the program left.
  drain_available();
  return true;
}

bool PtyProgram::wait_continued(std::chrono::milliseconds deadline) {
  const int before = continued_count_;
  const auto until = Clock::now() + deadline;
  // Ends on a new continue or when the program is not stopped. If continue and stop arrive
  // together, stopped_ is true again but the count has risen, for example from 0 to 1, so the wait
  // still succeeds.
  while (continued_count_ == before && stopped_) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (ended_ || !report_fd_.valid() || left <= 0ms) {
      fail("the program did not continue");
      return false;
    }
    pump(left);
  }
  return true;
}

ExitResult PtyProgram::wait_exit(std::chrono::milliseconds deadline) {
  const auto until = Clock::now() + deadline;
  // Waits for three things: the end report, the closed report pipe, which shows that the shell is
  // gone, and the end of the terminal's output. Stopping at the first could miss the last screen
  // output.
  while (!(ended_ && !report_fd_.valid() && (terminal_gone_ || !master_.valid()))) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (left <= 0ms) {
      fail("timed out waiting for the program to end");
      return ExitResult{};
    }
    // With the pipe closed and no end report, none can arrive any more, so there is no point in
    // waiting for the deadline.
    if (!pump(left) && !report_fd_.valid() && !ended_) {
      fail("the stand-in shell went away without a report");
      return ExitResult{};
    }
  }
  read_captures(true);
  if (shell_pid_ > 0) {
    int status = 0;
    // The shell has closed its pipe by exiting, so this is a short wait; clearing shell_pid_ keeps
    // stop_processes from waiting for it again.
    waitpid(shell_pid_, &status, 0);
    shell_pid_ = -1;
  }
  return result_;
}

void PtyProgram::resize(int rows, int columns) {
  // Output already written was meant for the old size, so it is fed in before the emulator
  // changes. The emulator changes before the terminal because SIGWINCH may cause an immediate
  // redraw for the new size.
  drain_available();
  screen_.resize(rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (ioctl(master_.get(), TIOCSWINSZ, &size) != 0) throw std::runtime_error(system_error("TIOCSWINSZ"));
}

void PtyProgram::send_signal(int signal, bool whole_group) {
  // The program leads its own group, so its negated pid names that group.
  if (program_pid_ > 0) kill(whole_group ? -program_pid_ : program_pid_, signal);
}

termios PtyProgram::termios_now() const {
  termios t{};
  if (!master_.valid() || tcgetattr(master_.get(), &t) != 0) {
    throw std::runtime_error(system_error("reading the terminal's settings"));
  }
  return t;
}

void PtyProgram::set_termios(const termios& settings) {
  if (!master_.valid() || tcsetattr(master_.get(), TCSANOW, &settings) != 0) {
    throw std::runtime_error(system_error("setting the terminal's settings"));
  }
}

void PtyProgram::close_terminal() {
  // Output not yet read is lost once the master closes, so it is taken first. Setting the flag
  // afterwards makes pump skip the terminal and lets wait_exit finish.
  drain_available();
  master_.reset();
  terminal_gone_ = true;
}

}  // namespace sweet::test
