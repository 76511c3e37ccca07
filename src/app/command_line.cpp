/*
 * Parses the program's arguments into a CommandLine. It records --help and --version, takes the
 * test build's options, and refuses --automation outright in other builds. Every remaining
 * argument goes, in order, to the toolkit callback. An error from the toolkit, or anything it
 * leaves over, turns the line into a one-line refusal. The refusal texts pass arguments through
 * terminal_line before printing them.
 */
#include "app/command_line.h"

#include <algorithm>

#include "support/terminal_line.h"

namespace orvane::app {
namespace {

constexpr std::string_view kHelp = "--help";
constexpr std::string_view kVersion = "--version";
constexpr std::string_view kSeeHelp = "; see orvane --help\n";

CommandLine refused(std::string line) {
  CommandLine command_line;
  command_line.ask = CommandLine::Ask::kRefuse;
  command_line.refusal = std::move(line);
  return command_line;
}

// Takes one of the test build's own options into `into`; false for any
// other argument.
bool take_test_option(std::string_view argument, CommandLine& into) {
  if (argument == "--automation") {
    into.launch.automation = true;
  } else if (argument == "--bench-report") {
    into.launch.bench_report = true;
  } else if (argument == "--bench-webkit-acceleration") {
    into.launch.webkit_default_acceleration = true;
  } else {
    return read_update_test_argument(argument, into.update_test);
  }
  return true;
}

}  // namespace

CommandLine read_command_line(std::span<const std::string_view> arguments, Build build,
                              const ToolkitOptions& toolkit) {
  CommandLine command_line;
  std::vector<std::string> for_toolkit;
  for (const std::string_view argument : arguments) {
    if (argument == kHelp || argument == kVersion) {
      // Only the first of --help and --version counts. Later ones are skipped but still withheld
      // from the toolkit. Example: "--version --help" asks for the version.
      if (command_line.ask == CommandLine::Ask::kRun) {
        command_line.ask = argument == kHelp ? CommandLine::Ask::kHelp : CommandLine::Ask::kVersion;
      }
      continue;
    }
    if (build == Build::kTest && take_test_option(argument, command_line)) continue;
    // The test build has already taken --automation by this point, so this refusal fires only in
    // the shipped build, before the toolkit is called.
    if (argument == "--automation") {
      return refused("orvane: automation is available only in the test build\n");
    }
    for_toolkit.emplace_back(argument);
  }
  // When the line only asks for help or the version, the toolkit is told to sort out its options
  // rather than act on them.
  const auto left = toolkit(for_toolkit, command_line.ask == CommandLine::Ask::kRun ? ToolkitReading::kForRun
                                                                                    : ToolkitReading::kForAnswer);
  if (!left) return refused(refusal_of_toolkit_option(left.error()));
  if (left->empty()) return command_line;
  // GLib keeps a "--" that comes before an argument starting with '-': the
  // refusal names that argument, not the separator.
  const auto named = std::find_if(left->begin(), left->end(), [](const std::string& argument) { return argument != "--"; });
  // Example: leftovers {"--", "-x"} name "-x". Leftovers made only of "--" fall back to the first
  // "--".
  return refused(refusal_of_leftover(named != left->end() ? *named : left->front()));
}

std::string refusal_of_leftover(std::string_view argument) {
  if (argument.empty()) return "orvane: unexpected empty argument" + std::string(kSeeHelp);
  // A lone "-" counts as an argument, not an option: "-" gives "unexpected argument -", while "-q"
  // gives "unknown option -q".
  const bool option = argument.starts_with('-') && argument != "-";
  return std::string(option ? "orvane: unknown option " : "orvane: unexpected argument ") +
         terminal_line(argument) + std::string(kSeeHelp);
}

std::string refusal_of_toolkit_option(std::string_view why) {
  return "orvane: " + terminal_line(why) + std::string(kSeeHelp);
}

std::string usage_text() {
  return "Usage: orvane [--help | --version] [GTK option...]\n"
         "Your daily eating window as a clock, with reminders and an encrypted daily log.\n"
         "\n"
         "  --help      show this help and exit\n"
         "  --version   show the program's name and version and exit\n"
         "\n"
         "GTK's own options, such as --display=DISPLAY, are taken too; any other\n"
         "option or argument is refused with exit status 2. A second start brings\n"
         "the running window to the front.\n";
}

std::string version_text(const config::Identity& identity) {
  return identity.product_name + " " + identity.version + "\n";
}

}  // namespace orvane::app
