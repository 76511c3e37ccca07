/*
 * Unwraps the portal's color-scheme value up to two variant levels and maps a uint32 of 1 to dark
 * and 2 to light; anything else gives no preference.
 */
#include "shell/gtk/color_scheme.h"

namespace orvane::shell::gtk {
namespace {

// ReadOne answers the value in one variant, Read in two.
constexpr int kMostWrapping = 2;

}  // namespace

ColorScheme color_scheme_from_portal(GVariant* value) {
  if (value == nullptr) return ColorScheme::NoPreference;
  GVariant* held = g_variant_ref(value);
  // A value wrapped three deep still holds a variant after two passes, so it fails the uint32
  // check below and gives NoPreference.
  for (int depth = 0; depth < kMostWrapping && g_variant_is_of_type(held, G_VARIANT_TYPE_VARIANT);
       ++depth) {
    GVariant* inner = g_variant_get_variant(held);
    g_variant_unref(held);
    held = inner;
  }
  ColorScheme scheme = ColorScheme::NoPreference;
  if (g_variant_is_of_type(held, G_VARIANT_TYPE_UINT32)) {
    switch (g_variant_get_uint32(held)) {
      case 1: scheme = ColorScheme::PreferDark; break;
      case 2: scheme = ColorScheme::PreferLight; break;
      default: break;
    }
  }
  g_variant_unref(held);
  return scheme;
}

}  // namespace orvane::shell::gtk
