// What the program makes of its command line before it needs a display:
// its own options in each build, what it leaves for GTK, and the one-line
// refusals of what neither takes.

#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace orvane::app {
namespace {

using Ask = CommandLine::Ask;

CommandLine read(std::vector<std::string_view> arguments, Build build) {
  return read_command_line(arguments, build);
}

TEST(CommandLine, HelpAndVersionAreAnsweredWhateverElseIsGiven) {
  struct Row {
    std::vector<std::string_view> arguments;
    Ask ask;
  };
  const std::vector<Row> rows = {
      {{"--help"}, Ask::kHelp},
      {{"--version"}, Ask::kVersion},
      {{"--version", "--help"}, Ask::kVersion},
      {{"--bogus", "--help"}, Ask::kHelp},
      {{"--automation", "--version"}, Ask::kVersion},
      {{"--display=:1", "stray", "--help"}, Ask::kHelp},
      // only the exact words
      {{"--help=yes"}, Ask::kRun},
      {{"-help"}, Ask::kRun},
      {{"--Version"}, Ask::kRun},
  };
  for (const Build build : {Build::kShipped, Build::kTest}) {
    for (const Row& row : rows) {
      const CommandLine line = read(row.arguments, build);
      EXPECT_EQ(line.ask, row.ask) << row.arguments.front();
      if (row.ask != Ask::kRun) {
        EXPECT_TRUE(line.for_toolkit.empty());
      }
    }
  }
}

TEST(CommandLine, TheTestBuildTakesItsOwnOptionsAndLeavesTheRestInOrder) {
  const CommandLine line = read({"--display=:1", "--automation", "--bench-report", "--gtk-debug=all",
                                 "--bench-webkit-acceleration", "--update-test-endpoint=https://x/",
                                 "stray"},
                                Build::kTest);
  EXPECT_EQ(line.ask, Ask::kRun);
  EXPECT_TRUE(line.launch.automation);
  EXPECT_TRUE(line.launch.bench_report);
  EXPECT_TRUE(line.launch.webkit_default_acceleration);
  EXPECT_EQ(line.update_test.endpoint, "https://x/");
  EXPECT_EQ(line.for_toolkit, (std::vector<std::string>{"--display=:1", "--gtk-debug=all", "stray"}));
}

TEST(CommandLine, TheShippedProgramRefusesAutomationAndLeavesTheTestOptionsUnknown) {
  const CommandLine automation = read({"--display=:1", "--automation"}, Build::kShipped);
  EXPECT_EQ(automation.ask, Ask::kRefuse);
  EXPECT_EQ(automation.refusal, "orvane: automation is available only in the test build\n");
  EXPECT_FALSE(automation.launch.automation);

  const CommandLine others =
      read({"--bench-report", "--bench-webkit-acceleration", "--update-test-endpoint=https://x/"},
           Build::kShipped);
  EXPECT_EQ(others.ask, Ask::kRun);
  EXPECT_FALSE(others.launch.bench_report);
  EXPECT_FALSE(others.launch.webkit_default_acceleration);
  EXPECT_FALSE(others.update_test.given());
  EXPECT_EQ(others.for_toolkit.size(), 3u) << "left for GTK, which refuses them";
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
