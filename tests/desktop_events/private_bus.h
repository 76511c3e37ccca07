#pragma once
// A private D-Bus daemon for tests, standing in for both the system and the
// session bus, with python3-dbusmock services on it (logind, the
// notification daemon) that the test drives through their Mock interface.
// It runs on the project's own configuration (ORVANE_PRIVATE_BUS_CONFIG),
// so it can start only the services a test lists, none of the machine's.

#include <fcntl.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace orvane::testing {

// A service the bus starts on demand: its .service file's Name and Exec.
struct ActivatableService {
  std::string name;
  std::string exec;
};

class PrivateBus {
 public:
  explicit PrivateBus(const std::vector<ActivatableService>& activatable = {}) {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-bus-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    address_ = "unix:path=" + escaped_address_value(dir_ / "bus");
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address_.c_str(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    const std::filesystem::path config = write_config(activatable);
    if (config.empty()) return;  // no bus: every call through it fails
    spawn({"dbus-daemon", "--config-file=" + config.string(), "--nofork", "--address=" + address_});
    // The socket's file appears a moment before the daemon listens on it.
    std::string why;
    wait_until([&] {
      GError* error = nullptr;
      driver_ = g_dbus_connection_new_for_address_sync(
          address_.c_str(),
          GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                               G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
          nullptr, nullptr, &error);
      if (driver_ != nullptr) return true;
      why = error->message;
      g_error_free(error);
      return false;
    });
    if (driver_ == nullptr) ADD_FAILURE() << "private bus: " << why;
  }

  ~PrivateBus() {
    if (driver_ != nullptr) {
      g_dbus_connection_close_sync(driver_, nullptr, nullptr);
      g_object_unref(driver_);
    }
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
      ::kill(*it, SIGTERM);
      ::waitpid(*it, nullptr, 0);
    }
    std::filesystem::remove_all(dir_);
  }

  const std::filesystem::path& dir() const { return dir_; }

  // Starts a dbusmock template (a name or a file; `parameters` as JSON) and
  // waits until it owns `name`. Answers the service's process id.
  pid_t start_mock(const std::string& template_name, const std::string& name,
                   const std::string& log_file = "", const std::string& parameters = "") {
    std::vector<std::string> args{"/usr/bin/python3", "-m", "dbusmock", "--template", template_name};
    if (!log_file.empty()) {
      args.push_back("--logfile");
      args.push_back(log_file);
    }
    if (!parameters.empty()) {
      args.push_back("--parameters");
      args.push_back(parameters);
    }
    const pid_t pid = spawn(args);
    if (pid > 0) wait_until([&] { return has_owner(name); });
    return pid;
  }

  // A bare dbusmock object at `path` with `interface`, owning `name`; its
  // methods are added through mock(…, "AddMethod", …).
  pid_t start_object(const std::string& name, const std::string& path,
                     const std::string& interface) {
    const pid_t pid = spawn({"/usr/bin/python3", "-m", "dbusmock", name, path, interface});
    wait_until([&] { return has_owner(name); });
    return pid;
  }

  // Ends a service started by start_mock and waits until `name` is free.
  void stop_mock(pid_t pid, const std::string& name) {
    if (pid <= 0) return;  // never started
    stop(pid);
    wait_until([&] { return !has_owner(name); });
  }

  // Ends one service started here.
  void stop(pid_t pid) {
    for (auto it = children_.begin(); it != children_.end(); ++it) {
      if (*it != pid) continue;
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
      children_.erase(it);
      return;
    }
  }

  // A method of the Mock interface of the object at `path`.
  GVariant* mock(const std::string& service, const std::string& path, const char* method,
                 GVariant* args) {
    return call(service, path, "org.freedesktop.DBus.Mock", method, args);
  }

  GVariant* call(const std::string& service, const std::string& path, const char* interface,
                 const char* method, GVariant* args) {
    if (driver_ == nullptr) {
      ADD_FAILURE() << method << ": no private bus";
      if (args != nullptr) g_variant_unref(g_variant_ref_sink(args));
      return nullptr;
    }
    GError* error = nullptr;
    // A loaded machine can be slow to answer; the bus's own default wait.
    GVariant* reply = g_dbus_connection_call_sync(driver_, service.c_str(), path.c_str(), interface,
                                                  method, args, nullptr, G_DBUS_CALL_FLAGS_NONE,
                                                  -1, nullptr, &error);
    if (reply == nullptr) {
      ADD_FAILURE() << method << ": " << error->message;
      g_error_free(error);
    }
    return reply;
  }

  // How many connections this process holds on the bus, the driver's own
  // among them.
  int connections_of_this_process() {
    GVariant* names = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "ListNames", nullptr);
    if (names == nullptr) return -1;
    int count = 0;
    GVariantIter* iter = nullptr;
    const char* name = nullptr;
    g_variant_get(names, "(as)", &iter);
    while (g_variant_iter_next(iter, "&s", &name)) {
      if (name[0] != ':') continue;  // well-known names repeat a connection
      GVariant* pid = g_dbus_connection_call_sync(
          driver_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
          "GetConnectionUnixProcessID", g_variant_new("(s)", name), G_VARIANT_TYPE("(u)"),
          G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
      if (pid == nullptr) continue;  // gone meanwhile
      guint32 owner = 0;
      g_variant_get(pid, "(u)", &owner);
      g_variant_unref(pid);
      count += owner == static_cast<guint32>(::getpid());
    }
    g_variant_iter_free(iter);
    g_variant_unref(names);
    return count;
  }

  // The body of a mock method (dbusmock's AddMethod code) that hangs: it
  // creates `asked`, waits until `release` exists, then answers `ret`.
  static std::string hanging_method(const std::filesystem::path& asked,
                                     const std::filesystem::path& release, const std::string& ret) {
    return "import os, time\nopen('" + asked.string() + "', 'w').close()\nwhile not os.path.exists('" +
           release.string() + "'): time.sleep(0.02)\nret = " + ret;
  }

  // Whether the thread's default main context goes on running: `n` ticks of
  // a timer pass.
  static bool loop_keeps_running(int n) {
    int ticks = 0;
    const guint ticker = g_timeout_add(
        10,
        [](gpointer count) -> gboolean {
          ++*static_cast<int*>(count);
          return G_SOURCE_CONTINUE;
        },
        &ticks);
    const bool ran = pump_until([&] { return ticks >= n; });
    g_source_remove(ticker);
    return ran;
  }

  // Runs the thread's default main context until `done` holds (`limit` at
  // most).
  static bool pump_until(const std::function<bool()>& done,
                         std::chrono::seconds limit = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (!g_main_context_iteration(nullptr, FALSE)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
    return true;
  }

 private:
  bool has_owner(const std::string& name) {
    if (driver_ == nullptr) return false;
    GVariant* reply = g_dbus_connection_call_sync(
        driver_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
    if (reply == nullptr) return false;
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
  }

  // The project's bus configuration with this bus's folders, and a .service
  // file in its service folder for each of `activatable`; empty when the
  // configuration cannot be read or written.
  std::filesystem::path write_config(const std::vector<ActivatableService>& activatable) {
    const std::filesystem::path services = dir_ / "services";
    std::filesystem::create_directory(services);
    for (const ActivatableService& service : activatable) {
      std::ofstream(services / (service.name + ".service"))
          << "[D-BUS Service]\nName=" << service.name << "\nExec=" << service.exec << "\n";
    }
    std::stringstream text;
    text << std::ifstream(ORVANE_PRIVATE_BUS_CONFIG).rdbuf();
    std::string config = text.str();
    if (config.empty()) {
      ADD_FAILURE() << "private bus: cannot read " << ORVANE_PRIVATE_BUS_CONFIG;
      return {};
    }
    replace_all(config, "@SOCKET_DIR@", escaped_markup(escaped_address_value(dir_)));
    replace_all(config, "@SERVICE_DIR@", escaped_markup(services.string()));
    const std::filesystem::path file = dir_ / "bus.conf";
    if (!(std::ofstream(file) << config)) {
      ADD_FAILURE() << "private bus: cannot write " << file;
      return {};
    }
    return file;
  }

  static std::string escaped_address_value(const std::filesystem::path& path) {
    gchar* escaped = g_dbus_address_escape_value(path.c_str());
    std::string value = escaped;
    g_free(escaped);
    return value;
  }

  static std::string escaped_markup(const std::string& text) {
    gchar* escaped = g_markup_escape_text(text.data(), static_cast<gssize>(text.size()));
    std::string markup = escaped;
    g_free(escaped);
    return markup;
  }

  static void replace_all(std::string& text, const std::string& placeholder,
                          const std::string& value) {
    for (auto at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
      text.replace(at, placeholder.size(), value);
    }
  }

  pid_t spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The mocks narrate every call; keep the test's output readable.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) {
      ADD_FAILURE() << "could not start " << args[0];
      return -1;
    }
    children_.push_back(pid);
    return pid;
  }

  static void wait_until(const std::function<bool()>& ready) {
    // Generous: a dbus-daemon or python3 start on a loaded machine is slow.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ready()) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "private bus: a service did not come up or go";
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  std::filesystem::path dir_;
  std::string address_;
  GDBusConnection* driver_ = nullptr;
  std::vector<pid_t> children_;
};

}  // namespace orvane::testing
