// The program around the shipped install step, for install_step_test.
//
//   install_step_parent <folder> <package bytes>
//     Notes its process id in $ORVANE_TEST_LOG/program-pid, hands the package
//     to the shipped step with the private folder made in <folder>, prints
//     "started" and runs until its standard input closes: the test decides
//     when the program ends.
//   install_step_parent
//     As the step starts the program again: notes that in
//     $ORVANE_TEST_LOG/restarted and ends.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "updates/installer.h"

namespace {

std::string log_file(const char* name) {
  const char* log = std::getenv("ORVANE_TEST_LOG");
  if (log == nullptr) {
    std::fputs("install_step_parent: ORVANE_TEST_LOG is not set\n", stderr);
    std::exit(2);
  }
  return std::string(log) + "/" + name;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) {
    std::ofstream(log_file("restarted")) << "restarted\n";
    return 0;
  }
  if (argc != 3) {
    std::fputs("usage: install_step_parent [<folder> <package bytes>]\n", stderr);
    return 2;
  }
  std::ofstream(log_file("program-pid")) << ::getpid() << "\n";
  auto settings = orvane::desktop_updates::production_installer();
  settings.temp_base = argv[1];
  auto started = orvane::desktop_updates::start_installer(settings, "Orvane-2.0.1-linux-amd64.deb", argv[2]);
  if (!started) {
    std::fputs("install_step_parent: the install step did not start\n", stderr);
    return 1;
  }
  std::puts("started");
  std::fflush(stdout);
  char byte;
  while (::read(STDIN_FILENO, &byte, 1) > 0) {
  }
  return 0;
}
