// The portal's color-scheme: any serialized variant maps to one of the three
// preferences, and a stated one is a uint32 of 1 or 2 inside at most two
// variants.

#include <cstddef>
#include <cstdint>

#include <glib.h>

#include "fuzz_check.h"
#include "shell/gtk/color_scheme.h"

using orvane::shell::gtk::ColorScheme;

namespace {

// The number a stated preference must come from, or -1.
long wrapped_number(GVariant* value) {
  GVariant* held = g_variant_ref(value);
  for (int depth = 0; depth < 2 && g_variant_is_of_type(held, G_VARIANT_TYPE_VARIANT); ++depth) {
    GVariant* inner = g_variant_get_variant(held);
    g_variant_unref(held);
    held = inner;
  }
  const long number = g_variant_is_of_type(held, G_VARIANT_TYPE_UINT32) ? g_variant_get_uint32(held) : -1;
  g_variant_unref(held);
  return number;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // D-Bus hands over untrusted bytes the same way: checked, never trusted.
  GBytes* bytes = g_bytes_new(data, size);
  GVariant* value = g_variant_ref_sink(g_variant_new_from_bytes(G_VARIANT_TYPE_VARIANT, bytes, FALSE));
  g_bytes_unref(bytes);
  const ColorScheme scheme = orvane::shell::gtk::color_scheme_from_portal(value);
  switch (scheme) {
    case ColorScheme::PreferDark: FUZZ_CHECK(wrapped_number(value) == 1); break;
    case ColorScheme::PreferLight: FUZZ_CHECK(wrapped_number(value) == 2); break;
    case ColorScheme::NoPreference: {
      const long number = wrapped_number(value);
      FUZZ_CHECK(number != 1 && number != 2);
      break;
    }
  }
  g_variant_unref(value);
  return 0;
}
