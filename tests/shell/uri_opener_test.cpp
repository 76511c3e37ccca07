// The real opener, through GIO, against a desktop of our own: temporary XDG
// folders hold the only https handler, a script that writes down the address
// it was given. No browser on the machine can be started by these tests.

#include "shell/gtk/uri_opener.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

namespace orvane::shell::gtk {
namespace {

namespace fs = std::filesystem;

void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// One isolated desktop per process: GIO reads the XDG folders once, on the
// first look-up of an application.
class RecorderDesktop {
 public:
  RecorderDesktop() {
    std::string pattern = (fs::temp_directory_path() / "orvane-opener-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    const fs::path script = root_ / "bin" / "record-uri";
    // Written beside and renamed, so the test never reads half an address.
    write_file(script, "#!/bin/sh\nprintf '%s' \"$1\" > \"" + (root_ / "uri.part").string() + "\" && mv \"" +
                           (root_ / "uri.part").string() + "\" \"" + recorded_path().string() + "\"\n");
    fs::permissions(script, fs::perms::owner_all);
    write_file(root_ / "data" / "applications" / "recorder.desktop",
               "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + script.string() +
                   " %u\nMimeType=x-scheme-handler/https;\nNoDisplay=true\n");
    write_file(root_ / "config" / "mimeapps.list",
               "[Default Applications]\nx-scheme-handler/https=recorder.desktop\n");
    fs::create_directories(root_ / "system-data");
    fs::create_directories(root_ / "system-config");
    ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    // The machine's own handlers (a real browser) stay out of reach.
    ::setenv("XDG_DATA_DIRS", (root_ / "system-data").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (root_ / "system-config").c_str(), 1);
  }
  ~RecorderDesktop() { fs::remove_all(root_); }

  fs::path recorded_path() const { return root_ / "uri"; }

  // The address the handler recorded; waits for the launched script, which
  // runs on its own. Nothing after the deadline means it never ran.
  std::optional<std::string> recorded(std::chrono::seconds deadline = std::chrono::seconds(30)) const {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (!fs::exists(recorded_path())) {
      if (std::chrono::steady_clock::now() > until) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ifstream in(recorded_path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void forget() const { fs::remove(recorded_path()); }

 private:
  fs::path root_;
};

class UriOpenerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { desktop_ = new RecorderDesktop(); }
  static void TearDownTestSuite() {
    delete desktop_;
    desktop_ = nullptr;
  }
  void SetUp() override { desktop_->forget(); }

  static RecorderDesktop* desktop_;
  // Made on the test's thread, which therefore counts as the main thread.
  UriOpener opener_{MainQueue::create()};
};

RecorderDesktop* UriOpenerTest::desktop_ = nullptr;

TEST_F(UriOpenerTest, HandsTheAddressToTheDefaultHttpsHandler) {
  const std::string uri = "https://doi.org/10.1000/abc_DEF-1.2";
  Result<void> opened = opener_.open_uri(uri);
  ASSERT_TRUE(opened.ok()) << opened.error();
  EXPECT_EQ(desktop_->recorded(), uri);
}

TEST_F(UriOpenerTest, RefusesEverythingButHttpsWithoutLaunching) {
  for (const char* uri : {"http://doi.org/10.1/x", "file:///etc/passwd", "doi.org/10.1/x", "", "javascript:1"}) {
    EXPECT_FALSE(opener_.open_uri(uri).ok()) << uri;
  }
  // The handler would have written down anything it was handed; a later
  // https launch proves it runs, so its silence above is meaningful.
  ASSERT_TRUE(opener_.open_uri("https://doi.org/10.1/after").ok());
  EXPECT_EQ(desktop_->recorded(), "https://doi.org/10.1/after");
}

}  // namespace
}  // namespace orvane::shell::gtk
