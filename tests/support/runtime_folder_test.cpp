// Which runtime folder the program may use for its lock, socket and tray
// icon, by the XDG Base Directory rules.

#include "support/runtime_folder.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "scoped_variable.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

using orvane::testing::ScopedVariable;

uid_t nobody_uid() {
  const passwd* nobody = ::getpwnam("nobody");
  return nobody ? nobody->pw_uid : 65534;
}

// One row: how the folders look, what the environment says, and what the
// program must make of it. `runtime` and `cache` are given relative to a
// fresh temporary root; "" leaves the variable unset.
struct Case {
  const char* name;
  std::function<void(const fs::path& root)> arrange;
  const char* runtime;
  const char* cache;
  const char* expected;  // the folder used, relative to the root, or nullptr
  bool stand_in;
  const char* refusal;  // what the error says when refused
  // The way out a refusal gives: the command's word for the folder to make
  // private ("ROOT" stands for the root), "" when it only says to use
  // another folder, nullptr when it gives none.
  const char* make_private = nullptr;
  bool needs_root = false;
};

void make_folder(const fs::path& path, mode_t mode) {
  fs::create_directories(path);
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

const Case kCases[] = {
    {"APrivateFolderOfOurs", [](const fs::path& r) { make_folder(r / "run", 0700); }, "run", "",
     "run", false, nullptr},
    {"AMissingFolderIsCreatedPrivate", [](const fs::path&) {}, "run/user", "", "run/user", false,
     nullptr},
    {"ALinkToAPrivateFolderIsFollowed",
     [](const fs::path& r) {
       make_folder(r / "real", 0700);
       fs::create_directory_symlink(r / "real", r / "run");
     },
     "run", "", "real", false, nullptr},
    {"AFolderOthersMayRead", [](const fs::path& r) { make_folder(r / "run", 0755); }, "run", "",
     nullptr, false, "has mode 0755, not 0700", "ROOT/run"},
    {"AFolderTheGroupMayEnter", [](const fs::path& r) { make_folder(r / "run", 0710); }, "run", "",
     nullptr, false, "has mode 0710", "ROOT/run"},
    {"AFolderWithoutWriteAccessForUs", [](const fs::path& r) { make_folder(r / "run", 0500); },
     "run", "", nullptr, false, "has mode 0500", "ROOT/run"},
    {"ALinkToASharedFolder",
     [](const fs::path& r) {
       make_folder(r / "shared", 01777);
       fs::create_directory_symlink(r / "shared", r / "run");
     },
     "run", "", nullptr, false, "has mode 1777", "ROOT/shared"},
    {"AFolderWhoseNameTheShellMustQuote",
     [](const fs::path& r) { make_folder(r / "it's run", 0755); }, "it's run", "", nullptr, false,
     "has mode 0755", "'ROOT/it'\\''s run'"},
    {"AFileInsteadOfAFolder",
     [](const fs::path& r) { std::fclose(std::fopen((r / "run").c_str(), "w")); }, "run", "",
     nullptr, false, "cannot be created"},
    {"AFolderOfAnotherUser",
     [](const fs::path& r) {
       make_folder(r / "run", 0700);
       ASSERT_EQ(::chown((r / "run").c_str(), nobody_uid(), static_cast<gid_t>(-1)), 0);
     },
     "run", "", nullptr, false, "belongs to user", "", true},
    {"UnsetSoTheCacheFolderStandsIn", [](const fs::path& r) { make_folder(r / "cache", 0700); }, "",
     "cache", "cache", true, nullptr},
    {"UnsetWithACacheFolderOthersMayRead",
     [](const fs::path& r) { make_folder(r / "cache", 0755); }, "", "cache", nullptr, true,
     "has mode 0755", "ROOT/cache"},
};

class RuntimeFolderTest : public ::testing::TestWithParam<Case> {
 protected:
  // A folder that is not private says how to mend it: another folder, or
  // this one made private with a command that can be pasted as it stands.
  void expect_way_out(const std::string& error, const char* make_private) {
    const bool another = error.find("; set XDG_RUNTIME_DIR to a folder of yours with mode 0700") !=
                         std::string::npos;
    EXPECT_EQ(another, make_private != nullptr) << error;
    const std::string chmod = ", or make this one 0700: chmod 700 ";
    if (make_private == nullptr || make_private[0] == '\0') {
      EXPECT_EQ(error.find(chmod), std::string::npos) << error;
      return;
    }
    std::string word = make_private;
    word.replace(word.find("ROOT"), 4, root_.string());
    EXPECT_TRUE(error.ends_with(chmod + word)) << error;
  }

  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "orvane-runtime-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    // A 0500 folder still lets its owner remove it once it is writable.
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(root_, ignored)) {
      if (entry.is_directory() && !entry.is_symlink()) ::chmod(entry.path().c_str(), 0700);
    }
    fs::remove_all(root_, ignored);
  }
  fs::path root_;
};

TEST_P(RuntimeFolderTest, IsUsedOnlyWhenItIsOursAndPrivate) {
  const Case& c = GetParam();
  if (c.needs_root && ::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder away";
  c.arrange(root_);
  auto variable = [&](const char* relative) -> std::optional<std::string> {
    if (relative[0] == '\0') return std::nullopt;
    return (root_ / relative).string();
  };
  ScopedVariable runtime("XDG_RUNTIME_DIR", variable(c.runtime));
  ScopedVariable cache("XDG_CACHE_HOME", variable(c.cache));

  auto folder = user_runtime_folder();
  if (c.expected == nullptr) {
    ASSERT_FALSE(folder.ok()) << folder->path;
    EXPECT_NE(folder.error().find(c.refusal), std::string::npos) << folder.error();
    EXPECT_NE(folder.error().find(root_.string()), std::string::npos)
        << "the error names the folder: " << folder.error();
    EXPECT_EQ(folder.error().find("standing in for XDG_RUNTIME_DIR") != std::string::npos,
              c.stand_in)
        << folder.error();
    expect_way_out(folder.error(), c.make_private);
    return;
  }
  ASSERT_TRUE(folder.ok()) << folder.error();
  EXPECT_EQ(folder->path, (root_ / c.expected).string());
  EXPECT_EQ(folder->stand_in, c.stand_in);
  struct stat info {};
  ASSERT_EQ(::stat(folder->path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

INSTANTIATE_TEST_SUITE_P(Folders, RuntimeFolderTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RuntimeFolderStandIn, ARelativeRuntimeFolderCountsAsUnset) {
  // The XDG rules: a relative path in these variables is ignored.
  std::string pattern = (fs::temp_directory_path() / "orvane-runtime-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  ScopedVariable runtime("XDG_RUNTIME_DIR", "relative/run");
  ScopedVariable cache("XDG_CACHE_HOME", std::nullopt);
  ScopedVariable home("HOME", pattern);
  auto folder = user_runtime_folder();
  ASSERT_TRUE(folder.ok()) << folder.error();
  EXPECT_EQ(folder->path, pattern + "/.cache");
  EXPECT_TRUE(folder->stand_in);
  fs::remove_all(pattern);
}

}  // namespace
}  // namespace orvane
