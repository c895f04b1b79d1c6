#include "tests/windows/console_host.hpp"

#include <algorithm>
#include <stdexcept>

namespace sweet::test {
namespace {

using std::chrono::milliseconds;

// The host must survive the Ctrl+C events the console sends every process
// attached to it; ignoring them with SetConsoleCtrlHandler(nullptr, TRUE)
// instead would be inherited by the program.
BOOL WINAPI ignore_ctrl(DWORD) {
  return TRUE;
}

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + " failed (error " + std::to_string(GetLastError()) + ")");
}

void close(HANDLE& h) {
  if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(h);
  h = nullptr;
}

// The handle closed on leaving the scope.
struct ScopedHandle {
  HANDLE h;
  ~ScopedHandle() { close(h); }
};

HANDLE open_console(const wchar_t* name, bool inheritable) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, inheritable ? TRUE : FALSE};
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                     OPEN_EXISTING, 0, nullptr);
}

// A command line the C run-time splits back into exactly these arguments.
std::wstring command_line(const std::vector<std::wstring>& command) {
  std::wstring line;
  for (const std::wstring& arg : command) {
    if (!line.empty()) line += L' ';
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) {
      line += arg;
      continue;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t ch : arg) {
      if (ch == L'\\') {
        ++backslashes;
        continue;
      }
      line.append(ch == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
      backslashes = 0;
      line += ch;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
  }
  return line;
}

std::string to_utf8(const std::wstring& s) {
  std::string out(s.size() * 3, '\0');
  const int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(),
                                    static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(static_cast<std::size_t>(std::max(n, 0)));
  return out;
}

}  // namespace

std::wstring windows_path(const std::string& path) {
  std::wstring out;
  if (!path.empty() && path[0] == '/') out = L"Z:";
  for (const char ch : path) out += ch == '/' ? L'\\' : static_cast<wchar_t>(ch);
  return out;
}

ConsoleHost::ConsoleHost(ConsoleSize size) {
  try {
    open(size);
  } catch (...) {
    close_all();
    throw;
  }
}

ConsoleHost::~ConsoleHost() {
  close_all();
}

void ConsoleHost::open(ConsoleSize size) {
  HANDLE input_read = nullptr;
  HANDLE output_write = nullptr;
  if (!CreatePipe(&input_read, &pty_input_, nullptr, 0)) fail("CreatePipe");
  if (!CreatePipe(&pty_output_, &output_write, nullptr, 0)) fail("CreatePipe");
  const COORD first{static_cast<SHORT>(size.columns), static_cast<SHORT>(size.rows)};
  const HRESULT made = CreatePseudoConsole(first, input_read, output_write, 0, &pseudo_console_);
  close(input_read);
  close(output_write);
  if (FAILED(made)) fail("CreatePseudoConsole");
  // The pseudo console blocks once its output pipe is full: read it all.
  drain_ = std::thread([h = pty_output_] {
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) {
    }
  });

  SIZE_T list_size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
  std::vector<char> list(list_size);
  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof si;
  si.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list.data());
  if (!InitializeProcThreadAttributeList(si.lpAttributeList, 1, 0, &list_size) ||
      !UpdateProcThreadAttribute(si.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE,
                                 pseudo_console_, sizeof pseudo_console_, nullptr, nullptr)) {
    fail("the pseudo console attribute");
  }
  std::wstring holder = command_line(
      {windows_path(SWEET_CONSOLE_HOLDER), std::to_wstring(GetCurrentProcessId())});
  const BOOL started = CreateProcessW(nullptr, holder.data(), nullptr, nullptr, FALSE,
                                      EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                                      &si.StartupInfo, &holder_);
  DeleteProcThreadAttributeList(si.lpAttributeList);
  if (!started) fail("starting the console holder");

  // The holder is on the console once it can be attached to.
  FreeConsole();
  const auto until = Clock::now() + kDeadline;
  while (!AttachConsole(holder_.dwProcessId)) {
    if (Clock::now() > until) fail("AttachConsole");
    Sleep(1);
  }
  SetConsoleCtrlHandler(ignore_ctrl, TRUE);
  conin_ = open_console(L"CONIN$", true);
  conout_ = open_console(L"CONOUT$", true);
  if (conin_ == INVALID_HANDLE_VALUE || conout_ == INVALID_HANDLE_VALUE) fail("opening CONIN$");
  const DWORD std_ids[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (int i = 0; i < 3; ++i) saved_std_[i] = GetStdHandle(std_ids[i]);
  std_handles_replaced_ = true;
  SetStdHandle(STD_INPUT_HANDLE, conin_);
  SetStdHandle(STD_OUTPUT_HANDLE, conout_);
  SetStdHandle(STD_ERROR_HANDLE, conout_);
  resize(size);
}

// Safe on a host made only in part.
void ConsoleHost::close_all() {
  if (process_.hProcess != nullptr) {
    if (running()) {
      TerminateProcess(process_.hProcess, 255);
      WaitForSingleObject(process_.hProcess, INFINITE);
    }
    close(process_.hProcess);
    close(process_.hThread);
  }
  join_readers();
  for (Redirect& r : redirects_) {
    close(r.program_end);
    close(r.host_end);
    if (!r.file.empty()) DeleteFileW(r.file.c_str());
  }
  if (std_handles_replaced_) {
    const DWORD std_ids[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    for (int i = 0; i < 3; ++i) SetStdHandle(std_ids[i], saved_std_[i]);
  }
  close(conin_);
  close(conout_);
  FreeConsole();
  SetConsoleCtrlHandler(ignore_ctrl, FALSE);
  if (holder_.hProcess != nullptr) {
    TerminateProcess(holder_.hProcess, 0);
    WaitForSingleObject(holder_.hProcess, INFINITE);
    close(holder_.hProcess);
    close(holder_.hThread);
  }
  if (pseudo_console_ != nullptr) ClosePseudoConsole(pseudo_console_);
  pseudo_console_ = nullptr;
  close(pty_input_);
  if (drain_.joinable()) drain_.join();
  close(pty_output_);
}

void ConsoleHost::make_redirect(int fd, Stream stream) {
  Redirect& r = redirects_[fd];
  r.kind = stream;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  if (stream == Stream::file) {
    wchar_t dir[MAX_PATH];
    wchar_t name[MAX_PATH];
    if (GetTempPathW(MAX_PATH, dir) == 0 || GetTempFileNameW(dir, L"swt", 0, name) == 0) {
      fail("GetTempFileName");
    }
    r.file = name;
    r.program_end = CreateFileW(name, fd == 0 ? GENERIC_READ : GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (r.program_end == INVALID_HANDLE_VALUE) fail("creating a file for the program");
    return;
  }
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, nullptr, 0)) fail("CreatePipe");
  r.program_end = fd == 0 ? read_end : write_end;
  r.host_end = fd == 0 ? write_end : read_end;
  SetHandleInformation(r.program_end, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  if (fd == 0) {
    // Nothing to read: the program finds the end of its input at once.
    close(r.host_end);
    return;
  }
  r.reader = std::thread([&r] {
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(r.host_end, buf, sizeof buf, &n, nullptr) && n > 0) r.text.append(buf, n);
  });
}

void ConsoleHost::start(const std::vector<std::wstring>& command, ProgramStreams streams,
                        StartedAs as) {
  const Stream kinds[3] = {streams.input, streams.output, streams.error};
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  HANDLE* std_handles[3] = {&si.hStdInput, &si.hStdOutput, &si.hStdError};
  for (int fd = 0; fd < 3; ++fd) {
    if (kinds[fd] == Stream::console) {
      *std_handles[fd] = fd == 0 ? conin_ : conout_;
    } else {
      make_redirect(fd, kinds[fd]);
      *std_handles[fd] = redirects_[fd].program_end;
    }
  }
  std::wstring line = command_line(command);
  // The child inherits whether Ctrl+C is ignored; the host ignores it only
  // while it starts one.
  const bool ignore = as == StartedAs::ctrl_c_ignored;
  if (ignore) SetConsoleCtrlHandler(nullptr, TRUE);
  const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &si, &process_);
  if (ignore) SetConsoleCtrlHandler(nullptr, FALSE);
  if (!started) fail("starting " + to_utf8(line));
  // Only the program holds its ends now: a pipe closes when it ends.
  for (Redirect& r : redirects_) close(r.program_end);
}

void ConsoleHost::type(const Keys& keys) {
  std::size_t done = 0;
  while (done < keys.records.size()) {
    DWORD written = 0;
    if (!WriteConsoleInputW(conin_, keys.records.data() + done,
                            static_cast<DWORD>(keys.records.size() - done), &written) ||
        written == 0) {
      fail("WriteConsoleInputW");
    }
    done += written;
  }
}

DWORD ConsoleHost::pending_input() const {
  DWORD n = 0;
  GetNumberOfConsoleInputEvents(conin_, &n);
  return n;
}

ConsoleSnapshot ConsoleHost::snapshot() const {
  // The active screen buffer, whichever the program made active.
  const ScopedHandle screen{open_console(L"CONOUT$", false)};
  ConsoleSnapshot s;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(screen.h, &info)) fail("GetConsoleScreenBufferInfo");
  s.buffer_columns = info.dwSize.X;
  s.buffer_rows = info.dwSize.Y;
  s.window_left = info.srWindow.Left;
  s.window_top = info.srWindow.Top;
  s.window_columns = info.srWindow.Right - info.srWindow.Left + 1;
  s.window_rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  s.cursor_column = info.dwCursorPosition.X;
  s.cursor_row = info.dwCursorPosition.Y;
  s.text_attribute = info.wAttributes;

  std::vector<CHAR_INFO> cells(static_cast<std::size_t>(s.window_columns * s.window_rows));
  SMALL_RECT region = info.srWindow;
  const COORD cells_size{static_cast<SHORT>(s.window_columns), static_cast<SHORT>(s.window_rows)};
  if (!ReadConsoleOutputW(screen.h, cells.data(), cells_size, COORD{0, 0}, &region)) {
    fail("ReadConsoleOutputW");
  }
  s.cells.reserve(cells.size());
  for (const CHAR_INFO& c : cells) {
    s.cells.push_back(ConsoleCell{static_cast<char16_t>(c.Char.UnicodeChar), c.Attributes});
  }

  CONSOLE_CURSOR_INFO cursor{};
  if (!GetConsoleCursorInfo(screen.h, &cursor)) fail("GetConsoleCursorInfo");
  s.cursor_visible = cursor.bVisible != FALSE;
  s.cursor_size = static_cast<int>(cursor.dwSize);
  DWORD mode = 0;
  if (!GetConsoleMode(conin_, &mode)) fail("GetConsoleMode");
  s.input_mode = mode;
  if (!GetConsoleMode(screen.h, &mode)) fail("GetConsoleMode");
  s.output_mode = mode;
  return s;
}

bool ConsoleHost::wait_until(const std::function<bool(const ConsoleSnapshot&)>& done,
                             milliseconds deadline) {
  const auto until = Clock::now() + deadline;
  for (;;) {
    last_ = snapshot();
    if (done(last_)) return true;
    if (Clock::now() > until) return false;
    Sleep(1);
  }
}

bool ConsoleHost::wait_settled(milliseconds quiet, milliseconds deadline) {
  const auto until = Clock::now() + deadline;
  auto same_since = Clock::now();
  last_ = snapshot();
  for (;;) {
    Sleep(2);
    const bool keys_waiting = pending_input() != 0;
    ConsoleSnapshot now = snapshot();
    if (keys_waiting || now != last_) {
      last_ = std::move(now);
      same_since = Clock::now();
    } else if (Clock::now() - same_since >= quiet) {
      return true;
    }
    if (Clock::now() > until) return false;
  }
}

void ConsoleHost::resize(ConsoleSize size) {
  const ScopedHandle screen{open_console(L"CONOUT$", false)};
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(screen.h, &info)) fail("GetConsoleScreenBufferInfo");
  // The window must fit the buffer before and after: shrink it first.
  const SMALL_RECT fitting{0, 0,
                           static_cast<SHORT>(std::min<int>(info.srWindow.Right - info.srWindow.Left,
                                                            size.columns - 1)),
                           static_cast<SHORT>(std::min<int>(info.srWindow.Bottom - info.srWindow.Top,
                                                            size.rows - 1))};
  SetConsoleWindowInfo(screen.h, TRUE, &fitting);
  const COORD buffer{static_cast<SHORT>(size.columns),
                     static_cast<SHORT>(std::max(size.rows, size.buffer_rows))};
  if (!SetConsoleScreenBufferSize(screen.h, buffer)) fail("SetConsoleScreenBufferSize");
  const SMALL_RECT window{0, 0, static_cast<SHORT>(size.columns - 1),
                          static_cast<SHORT>(size.rows - 1)};
  if (!SetConsoleWindowInfo(screen.h, TRUE, &window)) fail("SetConsoleWindowInfo");
  // A user's drag changes the buffer and the window at once, then reports
  // the size. Here they change one after the other, and the buffer's report
  // may be read while the window still has its old size: report it again
  // now that both are set, as the console would, to a program that asked.
  DWORD mode = 0;
  if (running() && GetConsoleMode(conin_, &mode) && (mode & ENABLE_WINDOW_INPUT) != 0) {
    INPUT_RECORD record{};
    record.EventType = WINDOW_BUFFER_SIZE_EVENT;
    record.Event.WindowBufferSizeEvent.dwSize = buffer;
    DWORD written = 0;
    if (!WriteConsoleInputW(conin_, &record, 1, &written)) fail("WriteConsoleInputW");
  }
}

void ConsoleHost::scroll_window_to(int top) {
  const ScopedHandle screen{open_console(L"CONOUT$", false)};
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(screen.h, &info)) fail("GetConsoleScreenBufferInfo");
  SMALL_RECT window = info.srWindow;
  window.Bottom = static_cast<SHORT>(top + window.Bottom - window.Top);
  window.Top = static_cast<SHORT>(top);
  if (!SetConsoleWindowInfo(screen.h, TRUE, &window)) fail("SetConsoleWindowInfo");
}

void ConsoleHost::set_modes(DWORD input_mode, DWORD output_mode) {
  if (!SetConsoleMode(conin_, input_mode) || !SetConsoleMode(conout_, output_mode)) {
    fail("SetConsoleMode");
  }
}

void ConsoleHost::set_text_attribute(WORD attribute) {
  if (!SetConsoleTextAttribute(conout_, attribute)) fail("SetConsoleTextAttribute");
}

void ConsoleHost::set_cursor_size(int percent) {
  CONSOLE_CURSOR_INFO cursor{};
  if (!GetConsoleCursorInfo(conout_, &cursor)) fail("GetConsoleCursorInfo");
  cursor.dwSize = static_cast<DWORD>(percent);
  if (!SetConsoleCursorInfo(conout_, &cursor)) fail("SetConsoleCursorInfo");
}

void ConsoleHost::print_lines(int count) {
  for (int i = 1; i <= count; ++i) {
    const std::wstring line = L"C:\\> rem line " + std::to_wstring(i) + L"\r\n";
    DWORD written = 0;
    if (!WriteConsoleW(conout_, line.data(), static_cast<DWORD>(line.size()), &written, nullptr))
      fail("WriteConsoleW");
  }
}

bool ConsoleHost::control_event(DWORD event) {
  // kernel32 is at the same address in every process of the session.
  const FARPROC routine = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "CtrlRoutine");
  if (routine == nullptr) return false;
  const auto start = reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(routine));
  HANDLE thread = CreateRemoteThread(process_.hProcess, nullptr, 0, start,
                                     reinterpret_cast<void*>(static_cast<DWORD_PTR>(event)), 0,
                                     nullptr);
  if (thread == nullptr) return false;
  WaitForSingleObject(thread, static_cast<DWORD>(kDeadline.count()));
  CloseHandle(thread);
  return true;
}

void ConsoleHost::suspend() {
  if (SuspendThread(process_.hThread) == static_cast<DWORD>(-1)) fail("SuspendThread");
}

void ConsoleHost::resume() {
  if (ResumeThread(process_.hThread) == static_cast<DWORD>(-1)) fail("ResumeThread");
}

std::optional<DWORD> ConsoleHost::wait_exit(milliseconds deadline) {
  if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(deadline.count())) !=
      WAIT_OBJECT_0) {
    return std::nullopt;
  }
  DWORD status = 0;
  GetExitCodeProcess(process_.hProcess, &status);
  return status;
}

bool ConsoleHost::running() const {
  return process_.hProcess != nullptr && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
}

void ConsoleHost::join_readers() {
  for (Redirect& r : redirects_) {
    if (r.reader.joinable()) r.reader.join();
  }
}

std::string ConsoleHost::read_stream(int fd) {
  Redirect& r = redirects_[fd];
  if (r.kind == Stream::pipe) {
    if (running()) return {};
    if (r.reader.joinable()) r.reader.join();
    return r.text;
  }
  if (r.kind != Stream::file) return {};
  const ScopedHandle file{CreateFileW(r.file.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr)};
  std::string text;
  char buf[4096];
  DWORD n = 0;
  while (ReadFile(file.h, buf, sizeof buf, &n, nullptr) && n > 0) text.append(buf, n);
  return text;
}

std::string ConsoleHost::failure_message() const {
  std::string out = "console:\n" + describe(last_);
  if (process_.hProcess == nullptr) return out + "program not started\n";
  if (running()) return out + "program still running\n";
  DWORD status = 0;
  GetExitCodeProcess(process_.hProcess, &status);
  return out + "program ended with status " + std::to_string(status) + "\n";
}

}  // namespace sweet::test
