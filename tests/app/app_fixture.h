#pragma once
// The program's handlers behind the headless shell, with the data folder in
// a temporary directory: commands take the page's whole road (permission
// check, strict arguments, dispatcher, real SQLite files).

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/app_context.h"
#include "app/app_handlers.h"
#include "app/dispatcher.h"
#include "app/local_navigation.h"
#include "app/prepare.h"
#include "config/app_config.h"
#include "shell/headless/headless_shell.h"
#include "support/sqlite.h"

namespace orvane::app::testing {

inline constexpr char kPassphrase[] = "correct horse battery staple";

// Whether the private log's vault opened (and was not switched off since).
inline bool vault_open(logging::PrivateLogging& logging) {
  const MutexLock held(logging.mutex);
  return logging.vault.has_value();
}

class AppFixture : public ::testing::Test {
 protected:
  AppFixture() : config_(config::build_app_config(config::AssetTable{})) {
    config_.default_icon = config::Icon{};
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-app-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    ::setenv("XDG_DATA_HOME", root_.c_str(), 1);
  }
  ~AppFixture() override {
    shell_.reset();
    std::filesystem::remove_all(root_);
  }

  std::string data_dir() const { return (root_ / "app.orvane.desktop").string(); }
  std::string clock_path() const { return data_dir() + "/clock.sqlite"; }
  std::string records_path() const { return data_dir() + "/logging/records.sqlite"; }

  // Starts the program: builds the shell and runs the set-up hook.
  shell::HeadlessShell& start() {
    context_.config = &config_;
    // The program's own handlers: among them the one that stops the
    // reminder thread before the shell goes away.
    shell_ = std::make_unique<shell::HeadlessShell>(config_, app_handlers(context_));
    prepared_ = shell_->prepare();
    return *shell_;
  }

  shell::HeadlessShell& shell() { return *shell_; }
  shell::Answer call(const std::string& key, const Json& args = Json::object()) {
    return shell_->call(key, args);
  }

  // A connection of our own to a database file, as another process would hold.
  static sqlite::Database open(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    auto db = sqlite::Database::open(path);
    EXPECT_TRUE(db.ok());
    EXPECT_TRUE(db->set_busy_timeout(3000));
    return std::move(*db);
  }
  static std::string query(const std::string& path, sqlite::Sql sql) {
    auto db = open(path);
    auto statement = db.prepare(sql);
    if (!statement || statement->step() != sqlite::Step::Row) return "<none>";
    return std::string(statement->column_text(0));
  }

  config::AppConfig config_;
  std::filesystem::path root_;
  AppContext context_;
  std::unique_ptr<shell::HeadlessShell> shell_;
  Result<void> prepared_;
};

}  // namespace orvane::app::testing
