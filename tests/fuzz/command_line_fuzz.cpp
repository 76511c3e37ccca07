// The command line, its arguments split at zero bytes, in both builds. A
// stand-in for GTK's reading takes "--display=<name>" and "--display
// <name>" (refusing a --display without its name) and leaves the rest, as
// GTK's does; GTK's own keeps process-wide state from line to line, so it
// cannot read them here (program_start runs it). Whatever the stand-in
// leaves is refused, whatever else the line holds; only a line with
// nothing left is answered: the first of --help and --version asks for
// its answer, and GTK acts on its options only for a line without either.
// The shipped program refuses --automation before GTK reads anything.
// Every refusal is one bounded line without a control byte.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "fuzz_check.h"

namespace {

using orvane::app::Build;
using orvane::app::CommandLine;
using orvane::app::ToolkitReading;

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

bool asks_an_answer(std::string_view argument) { return argument == "--help" || argument == "--version"; }

orvane::Result<std::vector<std::string>> stand_in_toolkit(const std::vector<std::string>& arguments) {
  std::vector<std::string> left;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i].starts_with("--display=")) continue;
    if (arguments[i] == "--display") {
      if (++i == arguments.size()) return orvane::fail("Missing argument for --display");
      continue;
    }
    left.push_back(arguments[i]);
  }
  return left;
}

void check_line(std::string_view line) {
  FUZZ_CHECK(line.size() < 400 && line.ends_with('\n'));
  FUZZ_CHECK(std::none_of(line.begin(), line.end() - 1, [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7F;
  }));
}

void check_build(const std::vector<std::string_view>& arguments, Build build) {
  std::optional<std::vector<std::string>> given;
  std::optional<orvane::Result<std::vector<std::string>>> answer;
  std::optional<ToolkitReading> reading;
  const auto toolkit = [&](const std::vector<std::string>& for_toolkit, ToolkitReading how) {
    given = for_toolkit;
    reading = how;
    answer = stand_in_toolkit(for_toolkit);
    return *answer;
  };
  const CommandLine line = orvane::app::read_command_line(arguments, build, toolkit);
  if (build == Build::kShipped && holds(arguments, "--automation")) {
    FUZZ_CHECK(line.ask == CommandLine::Ask::kRefuse && !given);
    check_line(line.refusal);
    return;
  }
  FUZZ_CHECK(given && given->size() <= arguments.size());
  for (const std::string& argument : *given) {
    FUZZ_CHECK(holds(arguments, argument) && !asks_an_answer(argument));
  }
  const auto first = std::find_if(arguments.begin(), arguments.end(), asks_an_answer);
  FUZZ_CHECK(reading == (first != arguments.end() ? ToolkitReading::kForAnswer : ToolkitReading::kForRun));
  if (build == Build::kShipped) {
    const auto own = std::count_if(arguments.begin(), arguments.end(), asks_an_answer);
    FUZZ_CHECK(given->size() + static_cast<std::size_t>(own) == arguments.size());
  }
  if (!*answer || !(*answer)->empty()) {
    FUZZ_CHECK(line.ask == CommandLine::Ask::kRefuse);
    check_line(line.refusal);
    return;
  }
  const CommandLine::Ask asked = first == arguments.end() ? CommandLine::Ask::kRun
                                 : *first == "--help"     ? CommandLine::Ask::kHelp
                                                          : CommandLine::Ask::kVersion;
  FUZZ_CHECK(line.ask == asked && line.refusal.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string_view> arguments =
      split_at_zero(std::string_view(reinterpret_cast<const char*>(data), size));
  check_build(arguments, Build::kShipped);
  check_build(arguments, Build::kTest);
  for (const std::string_view argument : arguments) check_line(orvane::app::refusal_of_leftover(argument));
  return 0;
}
