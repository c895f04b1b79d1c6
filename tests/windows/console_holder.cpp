// Holds a pseudo console open for the test host that started it: the host
// attaches to this process's console. Ends with the host (its process id is
// the argument), or when the host ends it.

#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv) {
  // Ctrl+C typed into the console reaches every process on it.
  SetConsoleCtrlHandler(nullptr, TRUE);
  if (argc < 2) return 2;
  HANDLE host = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(std::strtoul(argv[1], nullptr, 10)));
  if (host == nullptr) return 2;
  WaitForSingleObject(host, INFINITE);
  return 0;
}
