// What the program makes of its command line before it needs a display:
// its own options in each build, what it leaves for GTK, and the one-line
// refusals of what neither takes, which come before --help and --version.

#include "app/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::app {
namespace {

using Ask = CommandLine::Ask;

constexpr std::string_view kSeeHelp = "; see orvane --help\n";

// GTK's reading of its options stands in here: GTK's keeps process-wide
// state (--g-fatal-warnings, the display name, the modules it loaded), so
// one process cannot read line after line with it. program_start runs the
// programs with the real one. This one takes what is in `takes` (a lone
// "--" is one: GLib drops it), leaves the rest, and records what it was
// given.
struct ToolkitStandIn {
  std::vector<std::string> takes = {"--display=:1", "--gtk-debug=all", "--"};
  std::string failure;  // when not empty, why it cannot read an option of its own
  std::optional<std::vector<std::string>> given;
  std::optional<ToolkitReading> reading;

  ToolkitOptions reader() {
    return [this](const std::vector<std::string>& arguments, ToolkitReading how) -> Result<std::vector<std::string>> {
      given = arguments;
      reading = how;
      if (!failure.empty()) return fail(failure);
      std::vector<std::string> left;
      for (const std::string& argument : arguments) {
        if (std::find(takes.begin(), takes.end(), argument) == takes.end()) left.push_back(argument);
      }
      return left;
    };
  }
};

CommandLine read(std::vector<std::string_view> arguments, Build build, ToolkitStandIn& toolkit) {
  return read_command_line(arguments, build, toolkit.reader());
}

std::string joined(const std::vector<std::string_view>& arguments) {
  std::string line;
  for (const std::string_view argument : arguments) line += std::string(argument) + " ";
  return line;
}

TEST(CommandLine, HelpAndVersionAreAnsweredOnlyWhenNothingElseIsRefused) {
  struct Row {
    std::vector<std::string_view> arguments;
    Ask ask;
    std::string refusal;  // for kRefuse
  };
  const auto unknown = [](std::string_view option) {
    return "orvane: unknown option " + std::string(option) + std::string(kSeeHelp);
  };
  const std::vector<Row> rows = {
      {{"--help"}, Ask::kHelp, ""},
      {{"--version"}, Ask::kVersion, ""},
      // the first of the two wins
      {{"--version", "--help"}, Ask::kVersion, ""},
      {{"--help", "--version"}, Ask::kHelp, ""},
      // GTK's own options beside them are taken
      {{"--display=:1", "--help", "--gtk-debug=all"}, Ask::kHelp, ""},
      {{"--", "--version"}, Ask::kVersion, ""},
      // what neither takes is refused wherever it stands
      {{"--bogus", "--help"}, Ask::kRefuse, unknown("--bogus")},
      {{"--help", "--bogus"}, Ask::kRefuse, unknown("--bogus")},
      {{"--bogus", "--version"}, Ask::kRefuse, unknown("--bogus")},
      {{"--version", "--bogus"}, Ask::kRefuse, unknown("--bogus")},
      {{"--help", "--display=:1", "stray"}, Ask::kRefuse, "orvane: unexpected argument stray" + std::string(kSeeHelp)},
      // only the exact words
      {{"--help=yes"}, Ask::kRefuse, unknown("--help=yes")},
      {{"-help"}, Ask::kRefuse, unknown("-help")},
      {{"--Version"}, Ask::kRefuse, unknown("--Version")},
  };
  for (const Build build : {Build::kShipped, Build::kTest}) {
    for (const Row& row : rows) {
      ToolkitStandIn toolkit;
      const CommandLine line = read(row.arguments, build, toolkit);
      EXPECT_EQ(line.ask, row.ask) << joined(row.arguments);
      EXPECT_EQ(line.refusal, row.refusal) << joined(row.arguments);
      // GTK acts on its options only for a run: a line with --help or
      // --version is answered or refused, never run.
      const bool asks = std::ranges::any_of(row.arguments,
                                            [](std::string_view a) { return a == "--help" || a == "--version"; });
      EXPECT_EQ(toolkit.reading, asks ? ToolkitReading::kForAnswer : ToolkitReading::kForRun)
          << joined(row.arguments);
    }
  }
}

TEST(CommandLine, TheToolkitIsGivenTheRestInOrderAndItsReasonIsARefusal) {
  ToolkitStandIn toolkit;
  const CommandLine line =
      read({"--display=:1", "--help", "--", "--version", "--gtk-debug=all"}, Build::kShipped, toolkit);
  EXPECT_EQ(line.ask, Ask::kHelp);
  ASSERT_TRUE(toolkit.given);
  EXPECT_EQ(*toolkit.given, (std::vector<std::string>{"--display=:1", "--", "--gtk-debug=all"}));

  // A GTK option whose value is missing is refused with GTK's reason, also
  // beside --help.
  ToolkitStandIn failing;
  failing.failure = "Missing argument for --display";
  const CommandLine missing = read({"--help", "--display"}, Build::kShipped, failing);
  EXPECT_EQ(missing.ask, Ask::kRefuse);
  EXPECT_EQ(missing.refusal, "orvane: Missing argument for --display" + std::string(kSeeHelp));
}

TEST(CommandLine, TheTestBuildTakesItsOwnOptionsAndLeavesTheRestInOrder) {
  ToolkitStandIn toolkit;
  const CommandLine line = read({"--display=:1", "--automation", "--bench-report", "--gtk-debug=all",
                                 "--bench-webkit-acceleration", "--update-test-endpoint=https://x/"},
                                Build::kTest, toolkit);
  EXPECT_EQ(line.ask, Ask::kRun);
  EXPECT_TRUE(line.launch.automation);
  EXPECT_TRUE(line.launch.bench_report);
  EXPECT_TRUE(line.launch.webkit_default_acceleration);
  EXPECT_EQ(line.update_test.endpoint, "https://x/");
  EXPECT_EQ(toolkit.reading, ToolkitReading::kForRun);
  ASSERT_TRUE(toolkit.given);
  EXPECT_EQ(*toolkit.given, (std::vector<std::string>{"--display=:1", "--gtk-debug=all"}));
}

TEST(CommandLine, TheShippedProgramRefusesAutomationAndLeavesTheTestOptionsUnknown) {
  for (const std::vector<std::string_view>& arguments :
       {std::vector<std::string_view>{"--display=:1", "--automation"}, {"--automation", "--version"},
        {"--help", "--automation", "--bogus"}}) {
    ToolkitStandIn toolkit;
    const CommandLine automation = read(arguments, Build::kShipped, toolkit);
    EXPECT_EQ(automation.ask, Ask::kRefuse) << joined(arguments);
    EXPECT_EQ(automation.refusal, "orvane: automation is available only in the test build\n");
    EXPECT_FALSE(automation.launch.automation);
    EXPECT_FALSE(toolkit.given) << "refused before GTK reads anything";
  }

  ToolkitStandIn toolkit;
  const CommandLine others =
      read({"--bench-webkit-acceleration", "--update-test-endpoint=https://x/"}, Build::kShipped, toolkit);
  EXPECT_EQ(others.refusal, "orvane: unknown option --bench-webkit-acceleration" + std::string(kSeeHelp));
  EXPECT_FALSE(others.launch.webkit_default_acceleration);
  EXPECT_FALSE(others.update_test.given());
  ASSERT_TRUE(toolkit.given);
  EXPECT_EQ(toolkit.given->size(), 2u) << "left for GTK, which does not take them";
}

TEST(CommandLine, WhatNeitherTakesIsRefusedInOneLineATerminalShowsAsItIs) {
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"--bogus", "orvane: unknown option --bogus; see orvane --help\n"},
      {"-h", "orvane: unknown option -h; see orvane --help\n"},
      {"--update-test-endpoint=x", "orvane: unknown option --update-test-endpoint=x; see orvane --help\n"},
      {"stray", "orvane: unexpected argument stray; see orvane --help\n"},
      {"-", "orvane: unexpected argument -; see orvane --help\n"},
      {"", "orvane: unexpected empty argument; see orvane --help\n"},
      // control bytes cannot break the line or steer the terminal
      {"--a\nb", "orvane: unknown option --a\\x0Ab; see orvane --help\n"},
      {"\x1b[2J\x7f", "orvane: unexpected argument \\x1B[2J\\x7F; see orvane --help\n"},
      // a long one is cut after 80 bytes
      {"--" + std::string(200, 'x'), "orvane: unknown option --" + std::string(78, 'x') + "...; see orvane --help\n"},
  };
  for (const auto& [argument, refusal] : rows) EXPECT_EQ(refusal_of_leftover(argument), refusal);

  // ...and never inside a character: 'é' is two bytes, so 80 bytes end between two.
  std::string accents;
  for (int i = 0; i < 100; ++i) accents += "\xC3\xA9";
  EXPECT_EQ(refusal_of_leftover("-" + accents),
            "orvane: unknown option -" + accents.substr(0, 78) + "...; see orvane --help\n");
}

TEST(CommandLine, TheToolkitsOwnReasonIsShownInTheSameForm) {
  EXPECT_EQ(refusal_of_toolkit_option("Missing argument for --display"),
            "orvane: Missing argument for --display; see orvane --help\n");
}

TEST(CommandLine, HelpNamesEveryOptionAndVersionTheNameAndVersion) {
  const std::string usage = usage_text();
  EXPECT_TRUE(usage.starts_with("Usage: orvane [--help | --version] [GTK option...]\n")) << usage;
  for (const char* option : {"  --help ", "  --version ", "--display=DISPLAY", "exit status 2"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(version_text(config::program_identity()), "Orvane " ORVANE_VERSION "\n");
}

}  // namespace
}  // namespace orvane::app
