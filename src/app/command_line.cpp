#include "app/command_line.h"

#include <algorithm>
#include <cstdio>

namespace orvane::app {
namespace {

constexpr std::string_view kHelp = "--help";
constexpr std::string_view kVersion = "--version";
constexpr std::string_view kSeeHelp = "; see orvane --help\n";
// Enough of an argument to recognise it; the rest is left out.
constexpr std::size_t kShownBytes = 80;

bool is_utf8_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// An argument as one line a terminal shows as it is: control bytes are
// written as \xNN, and a long one is cut at a character boundary.
std::string printable(std::string_view argument) {
  const bool cut = argument.size() > kShownBytes;
  if (cut) {
    std::size_t end = kShownBytes;
    while (end > 0 && is_utf8_continuation(argument[end])) --end;
    argument = argument.substr(0, end);
  }
  std::string shown;
  for (const char c : argument) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    } else {
      shown += c;
    }
  }
  return cut ? shown + "..." : shown;
}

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

CommandLine read_command_line(std::span<const std::string_view> arguments, Build build) {
  const auto asked = std::find_if(arguments.begin(), arguments.end(),
                                  [](std::string_view a) { return a == kHelp || a == kVersion; });
  if (asked != arguments.end()) {
    CommandLine command_line;
    command_line.ask = *asked == kHelp ? CommandLine::Ask::kHelp : CommandLine::Ask::kVersion;
    return command_line;
  }
  CommandLine command_line;
  for (const std::string_view argument : arguments) {
    if (build == Build::kTest && take_test_option(argument, command_line)) continue;
    if (argument == "--automation") {
      return refused("orvane: automation is available only in the test build\n");
    }
    command_line.for_toolkit.emplace_back(argument);
  }
  return command_line;
}

std::string refusal_of_leftover(std::string_view argument) {
  if (argument.empty()) return "orvane: unexpected empty argument" + std::string(kSeeHelp);
  const bool option = argument.starts_with('-') && argument != "-";
  return std::string(option ? "orvane: unknown option " : "orvane: unexpected argument ") +
         printable(argument) + std::string(kSeeHelp);
}

std::string refusal_of_toolkit_option(std::string_view why) {
  return "orvane: " + printable(why) + std::string(kSeeHelp);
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
