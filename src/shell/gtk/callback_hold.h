#pragma once
// A GLib callback's own reference to an object it shares with the code that
// started the call. GLib carries it as a gpointer; the callback that ends
// the call takes it back, and a destroy notify releases it for callbacks
// that run more than once.

#include <glib.h>

#include <memory>

namespace orvane::shell::gtk {

template <class T>
std::shared_ptr<T>* hold(const std::shared_ptr<T>& shared) {
  return new std::shared_ptr<T>(shared);
}

template <class T>
std::shared_ptr<T> take(gpointer held) {
  auto* pointer = static_cast<std::shared_ptr<T>*>(held);
  std::shared_ptr<T> shared = std::move(*pointer);
  delete pointer;
  return shared;
}

template <class T>
void release(gpointer held) {
  delete static_cast<std::shared_ptr<T>*>(held);
}

}  // namespace orvane::shell::gtk
