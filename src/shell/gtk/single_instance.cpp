/*
 * Keeps one instance running per user. The first launch takes an exclusive flock on a lock file in
 * the runtime folder and, as PrimaryInstance, listens on a Unix socket next to it. A later launch
 * finds the lock taken and connects to that socket to send the show message. The primary reads
 * each accepted connection asynchronously and drops peers of another user. It runs the show
 * callback only when the text read is the show message. Because listen() deletes any existing
 * socket file at that path, it must only be called while the lock is held.
 */
#include "shell/gtk/single_instance.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>
#include <glib/gstdio.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "shell/gtk/instance_message.h"

namespace orvane::shell::gtk {
namespace {

// Together these give hand_over_to_primary about 40 attempts, 50 ms apart, before it gives up on a
// primary that is still starting.
constexpr auto kConnectPatience = std::chrono::seconds(2);
constexpr auto kConnectRetryPause = std::chrono::milliseconds(50);

void warn(const std::string& what) {
  std::fprintf(stderr, "orvane: single instance: %s\n", what.c_str());
}

using ShowCallback = std::function<void()>;

// One accepted connection while its message is read. It holds the callback
// weakly: the instance may be gone by the time the read completes.
struct PendingRead {
  GSocketConnection* connection;
  std::weak_ptr<ShowCallback> on_show;
  // read_all stops when this buffer is full or the stream ends, so is_show_message sees at most
  // kInstanceMessageLimit bytes.
  char buffer[kInstanceMessageLimit];
};

void on_read(GObject* stream, GAsyncResult* result, gpointer data) {
  auto* read = static_cast<PendingRead*>(data);
  gsize length = 0;
  GError* error = nullptr;
  // On a failed read nothing runs, but the connection and the PendingRead are released either way.
  if (g_input_stream_read_all_finish(G_INPUT_STREAM(stream), result, &length, &error)) {
    const bool is_show = is_show_message(std::string_view(read->buffer, length));
    // lock() yields null once the PrimaryInstance destructor has reset on_show_, so a read that
    // finishes after the instance is gone calls nothing; an empty std::function is skipped too.
    if (auto on_show = read->on_show.lock(); is_show && on_show && *on_show) (*on_show)();
  }
  g_clear_error(&error);
  g_object_unref(read->connection);
  delete read;
}

bool peer_is_this_user(GSocketConnection* connection) {
  GError* error = nullptr;
  GCredentials* credentials =
      g_socket_get_credentials(g_socket_connection_get_socket(connection), &error);
  // Credentials that cannot be read make the peer count as another user, and the connection is
  // dropped.
  if (credentials == nullptr) {
    g_clear_error(&error);
    return false;
  }
  const uid_t peer = g_credentials_get_unix_user(credentials, &error);
  g_clear_error(&error);
  g_object_unref(credentials);
  return peer == getuid();
}

}  // namespace

// For example, folder "/run/user/1000" and identifier "app" give "/run/user/1000/app.lock" and
// "/run/user/1000/app.sock".
InstancePaths instance_paths(const std::string& runtime_folder, const std::string& identifier) {
  return InstancePaths{runtime_folder + "/" + identifier + ".lock",
                       runtime_folder + "/" + identifier + ".sock"};
}

Result<InstanceClaim> InstanceClaim::claim(const InstancePaths& paths) {
  const std::string named = "the instance lock " + paths.lock;
  // O_NOFOLLOW makes a symbolic link fail with ELOOP. O_NONBLOCK keeps open from blocking on a
  // FIFO at the path, which the S_ISREG check then refuses.
  const int fd =
      open(paths.lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) {
    if (errno == ELOOP) return fail(named + " is a symbolic link");
    return fail(named + " cannot be opened: " + std::strerror(errno));
  }
  // Root opens any file: only the owner says whose lock it is.
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return fail(named + " is not a plain file");
  }
  if (info.st_uid != geteuid()) {
    close(fd);
    return fail(named + " belongs to user " + std::to_string(info.st_uid));
  }
  InstanceClaim claim;
  // EWOULDBLOCK means another process holds the lock: the claim succeeds with an empty primary
  // rather than failing.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int failure = errno;
    close(fd);
    if (failure == EWOULDBLOCK) return claim;
    return fail(named + " cannot be taken: " + std::strerror(failure));
  }
  // The descriptor passes to PrimaryInstance, whose destructor closes it and so releases the lock.
  claim.primary.reset(new PrimaryInstance(paths, fd));
  return claim;
}

PrimaryInstance::PrimaryInstance(InstancePaths paths, int lock_fd)
    : paths_(std::move(paths)), lock_fd_(lock_fd) {}

PrimaryInstance::~PrimaryInstance() {
  // Reset first so that the weak pointers of reads still pending expire before the service goes.
  on_show_.reset();
  if (service_ != nullptr) {
    g_socket_service_stop(service_);
    g_socket_listener_close(G_SOCKET_LISTENER(service_));
    g_object_unref(service_);
    g_unlink(paths_.socket.c_str());  // ours: the lock is still held
  }
  close(lock_fd_);
}

void PrimaryInstance::listen(std::function<void()> on_show) {
  if (service_ != nullptr) return;
  on_show_ = std::make_shared<ShowCallback>(std::move(on_show));

  // Holding the lock, any socket file here is a dead instance's.
  g_unlink(paths_.socket.c_str());
  service_ = g_socket_service_new();
  GSocketAddress* address = g_unix_socket_address_new(paths_.socket.c_str());
  GError* error = nullptr;
  const bool bound = g_socket_listener_add_address(G_SOCKET_LISTENER(service_), address,
                                                   G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_DEFAULT,
                                                   nullptr, nullptr, &error);
  g_object_unref(address);
  if (!bound) {
    warn("cannot listen on " + paths_.socket + ": " + error->message);
    g_clear_error(&error);
    g_clear_object(&service_);
    return;
  }
  // Only the owner may connect through the file; peer_is_this_user checks every connection as
  // well.
  chmod(paths_.socket.c_str(), 0600);

  auto incoming = +[](GSocketService*, GSocketConnection* connection, GObject*,
                      gpointer self) -> gboolean {
    // Returning TRUE claims the connection; an unanswered one closes once the service drops its
    // reference.
    if (!peer_is_this_user(connection)) return TRUE;  // dropped unanswered
    auto* read = new PendingRead{G_SOCKET_CONNECTION(g_object_ref(connection)),
                                 static_cast<PrimaryInstance*>(self)->on_show_, {}};
    g_input_stream_read_all_async(g_io_stream_get_input_stream(G_IO_STREAM(connection)),
                                  read->buffer, sizeof read->buffer, G_PRIORITY_DEFAULT, nullptr,
                                  on_read, read);
    return TRUE;
  };
  g_signal_connect(service_, "incoming", G_CALLBACK(incoming), this);
  g_socket_service_start(service_);
}

bool hand_over_to_primary(const InstancePaths& paths) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path must also hold the terminating NUL, so a path exactly its size is refused.
  if (paths.socket.size() >= sizeof address.sun_path) {
    warn("socket path too long: " + paths.socket);
    return false;
  }
  std::memcpy(address.sun_path, paths.socket.c_str(), paths.socket.size() + 1);

  const auto deadline = std::chrono::steady_clock::now() + kConnectPatience;
  for (;;) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      warn(std::string("socket: ") + std::strerror(errno));
      return false;
    }
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      // A short send counts as failure. MSG_NOSIGNAL turns a peer that has already closed into an
      // error instead of a SIGPIPE.
      const bool sent = send(fd, kShowMessage.data(), kShowMessage.size(), MSG_NOSIGNAL) ==
                        static_cast<ssize_t>(kShowMessage.size());
      close(fd);
      return sent;
    }
    const int failure = errno;
    close(fd);
    // Not there yet, or a dead instance's socket: the running one may still
    // be starting.
    const bool worth_retrying = failure == ENOENT || failure == ECONNREFUSED || failure == EAGAIN;
    if (!worth_retrying || std::chrono::steady_clock::now() >= deadline) {
      warn("cannot reach the running instance: " + std::string(std::strerror(failure)));
      return false;
    }
    std::this_thread::sleep_for(kConnectRetryPause);
  }
}

}  // namespace orvane::shell::gtk
