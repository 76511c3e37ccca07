// The tray icon's folder and file in a temporary runtime folder: what is
// written, and what is refused when something else already sits at the
// folder's name.

#include "shell/gtk/tray_icon_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace orvane::shell::gtk {
namespace {

namespace fs = std::filesystem;

// Eleven bytes handed to the writer as the icon; the tests compare the written file against them
// byte for byte.
const std::vector<std::uint8_t> kPng{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3};

// Reads the whole file in binary mode; a file that cannot be opened yields an empty string.
std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// lstat rather than stat, so a link reports its own mode and not its target's; the mask keeps the
// setuid, setgid and sticky bits too, so 01777 does not compare equal to 0777.
unsigned mode_of(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// Each test gets a fresh folder under /tmp: runtime_ is what write_tray_icon is given, elsewhere_
// lies outside it for links to point into, and folder_ is where the writer must put its folder,
// the app name followed by "-tray".
class TrayIconFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orvane-tray-icon-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    runtime_ = root_ / "runtime";
    elsewhere_ = root_ / "someone-else";
    fs::create_directories(runtime_);
    fs::create_directories(elsewhere_);
    folder_ = runtime_ / "app.test-tray";
  }
  void TearDown() override { fs::remove_all(root_); }

  // Writes for the app name "app.test", so the icon is expected at folder_/app.test.png.
  Result<std::string> write() { return write_tray_icon(runtime_.string(), "app.test", kPng); }

  fs::path root_, runtime_, elsewhere_, folder_;
};

// On success the result is the folder's own path; the folder must have mode 0700 and the icon mode
// 0600.
TEST_F(TrayIconFileTest, WritesTheIconIntoAPrivateFolder) {
  auto written = write();
  ASSERT_TRUE(written.ok()) << written.error();
  EXPECT_EQ(*written, folder_.string());
  EXPECT_EQ(mode_of(folder_), 0700u);
  EXPECT_EQ(mode_of(folder_ / "app.test.png"), 0600u);
  EXPECT_EQ(contents(folder_ / "app.test.png"), std::string(kPng.begin(), kPng.end()));

  // A later start replaces the icon and leaves nothing else behind.
  std::ofstream(folder_ / "app.test.png") << "old";
  ASSERT_TRUE(write().ok());
  EXPECT_EQ(contents(folder_ / "app.test.png"), std::string(kPng.begin(), kPng.end()));
  // Exactly one entry means the replacement leaves no temporary file beside the icon.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

// Both the icon's name and .app.test.png.new are planted as links into elsewhere_; a write through
// either link would create a file there, so an empty elsewhere_ shows both names were replaced
// rather than followed.
TEST_F(TrayIconFileTest, AnIconNamePlantedInsideIsReplacedNotFollowed) {
  ASSERT_TRUE(write().ok());
  fs::remove(folder_ / "app.test.png");
  fs::create_symlink(elsewhere_ / "target.png", folder_ / "app.test.png");
  fs::create_symlink(elsewhere_ / "temporary.png", folder_ / ".app.test.png.new");
  ASSERT_TRUE(write().ok());
  EXPECT_FALSE(fs::is_symlink(folder_ / "app.test.png"));
  EXPECT_TRUE(fs::is_empty(elsewhere_));
}

// Each case clears folder_'s name, plants something there, and expects a failure naming the
// folder's path and the reason, with nothing created in elsewhere_. Links and plain files share
// one reason; a real folder with a mode other than 0700 gets the other.
TEST_F(TrayIconFileTest, RefusesWhatItDidNotMakeItself) {
  struct Case {
    const char* name;
    std::function<void()> plant;
    const char* error;
  };
  const Case cases[] = {
      {"a link to another user's folder",
       [&] { fs::create_directory_symlink(elsewhere_, folder_); },
       "is not a folder (a link or a file?)"},
      {"a dangling link", [&] { fs::create_symlink(elsewhere_ / "gone", folder_); },
       "is not a folder (a link or a file?)"},
      {"a file", [&] { std::ofstream(folder_) << "x"; }, "is not a folder (a link or a file?)"},
      {"a folder others can read",
       [&] {
         // 0755 lets other users list the folder, so it is refused although this user owns it.
         fs::create_directory(folder_);
         ::chmod(folder_.c_str(), 0755);
       },
       "must belong to this user with mode 0700"},
      {"a folder open to all", [&] {
         // 01777 lets anyone write into the folder; it is refused like any mode other than 0700.
         fs::create_directory(folder_);
         ::chmod(folder_.c_str(), 01777);
       },
       "must belong to this user with mode 0700"},
  };
  for (const Case& c : cases) {
    fs::remove_all(folder_);
    c.plant();
    auto written = write();
    ASSERT_FALSE(written.ok()) << c.name;
    EXPECT_EQ(written.error(), "the tray icon folder " + folder_.string() + " " + c.error)
        << c.name;
    EXPECT_TRUE(fs::is_empty(elsewhere_)) << c.name;
  }
}

// The folder has the right mode 0700 here, so its changed owner alone makes the writer refuse;
// only root may chown it away.
TEST_F(TrayIconFileTest, RefusesAFolderOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
  fs::create_directory(folder_);
  ::chmod(folder_.c_str(), 0700);
  ASSERT_EQ(::chown(folder_.c_str(), 65534, 65534), 0);
  auto written = write();
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error(), "the tray icon folder " + folder_.string() +
                                 " must belong to this user with mode 0700");
}

}  // namespace
}  // namespace orvane::shell::gtk
