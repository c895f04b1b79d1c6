#pragma once
// The programs the end-to-end tests run: by default the ones this build made.
// The environment can point the same tests at another build of them, a
// release executable or one built for another processor, started through a
// launcher such as an emulator:
//   SWEET_TEST_PROGRAM        the program instead of this build's
//   SWEET_TEST_ERROR_PROGRAM  the run-time's error program instead of this build's
//   SWEET_TEST_LAUNCHER       an absolute path (and arguments, separated by
//                             blanks) the programs are started through,
//                             e.g. /usr/bin/qemu-aarch64-static

#include <string>
#include <vector>

namespace sweet::test {

// The command line that starts the program with these arguments.
std::vector<std::string> program_command(const std::vector<std::string>& arguments = {});
// The same for the error program, in the given mode.
std::vector<std::string> error_program_command(const std::string& mode);

// The launcher's program (its first word), empty when there is none.
std::string program_launcher();

// Why a test cannot see the terminal as the program leaves it when it dies
// by `signal`: an emulator writes its own line on the terminal when the
// program it runs dies by a signal that dumps core. Empty when it can.
std::string why_signal_end_unseen(int signal);

// Why an interposer loaded with LD_PRELOAD cannot reach the program under
// test (started through a launcher, or linked statically); empty when it can.
std::string why_no_preload();

}  // namespace sweet::test
