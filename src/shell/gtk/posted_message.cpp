#include "shell/gtk/posted_message.h"

#include <sodium.h>

#include <string>
#include <string_view>

namespace orvane::shell::gtk {
namespace {

// The `length` of a script value as a number, or -1.
double length_of(JSCValue* value) {
  JSCValue* length = jsc_value_object_get_property(value, "length");
  const double units = jsc_value_is_number(length) ? jsc_value_to_double(length) : -1;
  g_object_unref(length);
  return units;
}

// A string element's UTF-8 bytes, held while the message is read.
class PostedItem {
 public:
  PostedItem(JSCValue* array, guint index) {
    JSCValue* item = jsc_value_object_get_property_at_index(array, index);
    if (jsc_value_is_string(item)) {
      bytes_ = jsc_value_to_string_as_bytes(item);
      gsize size = 0;
      const auto* data = static_cast<const char*>(g_bytes_get_data(bytes_, &size));
      // A string the conversion cut short (at an unpaired surrogate) is
      // not the string the page posted.
      whole_ = converted_whole(std::string_view(data == nullptr ? "" : data, size), length_of(item));
    }
    g_object_unref(item);
  }
  // The bytes may be a command's argument text with a passphrase in it:
  // they are taken back from the GBytes (ours alone) and zeroed before
  // they are freed.
  ~PostedItem() {
    if (bytes_ == nullptr) return;
    gsize size = 0;
    gpointer data = g_bytes_unref_to_data(bytes_, &size);
    if (data != nullptr) sodium_memzero(data, size);
    g_free(data);
  }
  PostedItem(const PostedItem&) = delete;
  PostedItem& operator=(const PostedItem&) = delete;

  PostedString text() const {
    if (bytes_ == nullptr || !whole_) return std::nullopt;
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes_, &size));
    return std::string_view(data == nullptr ? "" : data, size);
  }

 private:
  GBytes* bytes_ = nullptr;
  bool whole_ = false;
};

std::size_t item_count(JSCValue* array) {
  const double count = length_of(array);
  // An array's length is a whole number below 2^32.
  return count >= 0 && count < 4294967296.0 ? static_cast<std::size_t>(count) : 0;
}

}  // namespace

Result<PageMessage> read_posted_message(JSCValue* message) {
  if (!jsc_value_is_array(message)) return fail(std::string(kMalformedMessageText));
  const PostedItem key(message, 0);
  const PostedItem args(message, 1);
  return read_page_message(item_count(message), key.text(), args.text());
}

}  // namespace orvane::shell::gtk
