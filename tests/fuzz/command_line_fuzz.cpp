// The command line, its arguments split at zero bytes, in both builds.
// --help or --version anywhere is answered; otherwise the shipped program
// refuses --automation and leaves every other argument for the toolkit, and
// the test build leaves exactly those it does not take. Whatever is left is
// refused in one bounded line without a control byte.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "fuzz_check.h"

namespace {

using orvane::app::Build;
using orvane::app::CommandLine;

std::vector<std::string_view> split_at_zero(std::string_view data) {
  std::vector<std::string_view> arguments;
  for (std::size_t start = 0; start <= data.size();) {
    const std::size_t end = std::min(data.find('\0', start), data.size());
    arguments.push_back(data.substr(start, end - start));
    start = end + 1;
  }
  return arguments;
}

bool holds(const std::vector<std::string_view>& arguments, std::string_view word) {
  return std::find(arguments.begin(), arguments.end(), word) != arguments.end();
}

void check_refusal(std::string_view argument) {
  const std::string line = orvane::app::refusal_of_leftover(argument);
  FUZZ_CHECK(line.size() < 400 && line.ends_with('\n'));
  FUZZ_CHECK(std::none_of(line.begin(), line.end() - 1, [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7F;
  }));
}

void check_build(const std::vector<std::string_view>& arguments, Build build) {
  const CommandLine line = orvane::app::read_command_line(arguments, build);
  if (holds(arguments, "--help") || holds(arguments, "--version")) {
    FUZZ_CHECK(line.ask == CommandLine::Ask::kHelp || line.ask == CommandLine::Ask::kVersion);
    return;
  }
  if (build == Build::kShipped && holds(arguments, "--automation")) {
    FUZZ_CHECK(line.ask == CommandLine::Ask::kRefuse && !line.refusal.empty());
    return;
  }
  FUZZ_CHECK(line.ask == CommandLine::Ask::kRun);
  if (build == Build::kShipped) FUZZ_CHECK(line.for_toolkit.size() == arguments.size());
  FUZZ_CHECK(line.for_toolkit.size() <= arguments.size());
  for (const std::string& left : line.for_toolkit) FUZZ_CHECK(holds(arguments, left));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string_view> arguments =
      split_at_zero(std::string_view(reinterpret_cast<const char*>(data), size));
  check_build(arguments, Build::kShipped);
  check_build(arguments, Build::kTest);
  for (const std::string_view argument : arguments) check_refusal(argument);
  return 0;
}
