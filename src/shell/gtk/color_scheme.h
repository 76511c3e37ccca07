#pragma once
// The desktop's dark-style preference as the Settings portal states it
// (org.freedesktop.appearance color-scheme), read without any toolkit.

#include <gio/gio.h>

namespace orvane::shell::gtk {

enum class ColorScheme { NoPreference, PreferDark, PreferLight };

// `value` is the variant the portal sent for color-scheme: ReadOne's reply
// and SettingChanged's value hold the number in one variant, the older Read's
// reply in two. Only a uint32 of 1 (dark) or 2 (light) states a preference;
// any other type or number, deeper wrapping, or no value is no preference.
ColorScheme color_scheme_from_portal(GVariant* value);

}  // namespace orvane::shell::gtk
