/*
 * Writes the package into a fresh folder under the settings' base and starts the shell step with
 * posix_spawn, without waiting for it. The package path, the folder, this program's path and this
 * process's id follow the command as arguments. Any failure before the spawn removes the folder;
 * after the spawn, only the script removes it.
 */
#include "updates/installer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>

extern char** environ;

namespace orvane::desktop_updates {
namespace {

// Every value comes in as an argument; nothing is spliced into the script.
constexpr const char* kInstallScript = R"(deb=$1 dir=$2 program=$3 parent=$4
waited=0
while kill -0 "$parent" 2>/dev/null && [ "$waited" -lt 600 ]; do sleep 0.1; waited=$((waited + 1)); done
pkexec /usr/bin/apt-get install -y -- "$deb"
rm -rf -- "$dir"
exec "$program"
)";

// Retries a write cut short by a signal and treats a zero-byte write as failure, so the loop
// cannot spin. The fsync puts the bytes on disk before the step reads them.
bool write_all(int fd, const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return ::fsync(fd) == 0;
}

std::string own_program() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  bool ready = false;
  SpawnSetup() {
    if (posix_spawn_file_actions_init(&actions) != 0) return;
    if (posix_spawnattr_init(&attributes) != 0) {
      posix_spawn_file_actions_destroy(&actions);
      return;
    }
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // The child gets a new session, no blocked signal and every signal at its default action.
    // Descriptors 0 to 2 become /dev/null, and every descriptor from 3 up is closed.
    ready = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                                      POSIX_SPAWN_SETSIGDEF) == 0 &&
            posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
            posix_spawnattr_setsigdefault(&attributes, &all) == 0 &&
            posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0) == 0 &&
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0) == 0 &&
            posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0;
  }
  ~SpawnSetup() {
    if (!ready) return;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
};

}  // namespace

InstallerSettings production_installer() {
  std::error_code error;
  std::string base = std::filesystem::temp_directory_path(error).string();
  if (error) base = "/tmp";
  // With sh -c, the word after the script becomes $0, so the four arguments start_installer
  // appends land in $1 to $4. The script polls the parent up to 600 times at 0.1 s, about a
  // minute, and then installs anyway.
  return InstallerSettings{{"/bin/sh", "-c", kInstallScript, "sh"}, base};
}

Result<void> start_installer(const InstallerSettings& settings, const std::string& file_name,
                             const std::string& package) {
  if (settings.command.empty()) return fail("no installer step");
  const std::string program = own_program();
  if (program.empty()) return fail("the program's own path is unknown");
  std::string pattern = settings.temp_base + "/orvane-update-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return fail("no private folder");  // made 0700
  const std::string folder = pattern;
  const std::string path = folder + "/" + file_name;
  auto remove_folder = [&folder] {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  };

  // O_EXCL and O_NOFOLLOW make the open fail if the name already exists or is a symbolic link.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    remove_folder();
    return fail("the package could not be written");
  }
  const bool written = write_all(fd, package);
  // The descriptor is closed even after a failed write, and a failing close counts as a failed
  // write too.
  if (::close(fd) != 0 || !written) {
    remove_folder();
    return fail("the package could not be written");
  }

  std::vector<std::string> arguments = settings.command;
  arguments.insert(arguments.end(), {path, folder, program, std::to_string(::getpid())});
  std::vector<char*> argv;
  // These pointers into arguments stay valid only while arguments is left unchanged, which holds
  // until posix_spawn returns.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  SpawnSetup setup;
  pid_t child = 0;
  if (!setup.ready ||
      posix_spawn(&child, argv[0], &setup.actions, &setup.attributes, argv.data(), environ) != 0) {
    remove_folder();
    return fail("the installer step could not be started");
  }
  return {};
}

}  // namespace orvane::desktop_updates
