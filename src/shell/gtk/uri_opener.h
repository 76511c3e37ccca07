#pragma once
// Hands an https address to the user's default browser. Safe from any
// thread: the launch runs on the main thread.

#include <memory>

#include "shell/gtk/main_queue.h"
#include "shell/shell.h"

namespace orvane::shell::gtk {

class UriOpener final : public Opener {
 public:
  explicit UriOpener(std::shared_ptr<MainQueue> queue) : queue_(std::move(queue)) {}
  // Refuses anything but an https address.
  Result<void> open_uri(const std::string& uri) override;

 private:
  std::shared_ptr<MainQueue> queue_;
};

}  // namespace orvane::shell::gtk
