#include "shell/gtk/color_scheme.h"

#include <gtest/gtest.h>

namespace orvane::shell::gtk {
namespace {

struct Case {
  const char* name;
  const char* value;  // GVariant text; nullptr for no value
  ColorScheme expected;
};

TEST(ColorSchemeFromPortal, OnlyAUint32OfOneOrTwoStatesAPreference) {
  const Case cases[] = {
      {"ReadOne: prefer dark", "<uint32 1>", ColorScheme::PreferDark},
      {"ReadOne: prefer light", "<uint32 2>", ColorScheme::PreferLight},
      {"ReadOne: no preference", "<uint32 0>", ColorScheme::NoPreference},
      {"Read: prefer dark", "<<uint32 1>>", ColorScheme::PreferDark},
      {"Read: prefer light", "<<uint32 2>>", ColorScheme::PreferLight},
      {"unwrapped number", "uint32 1", ColorScheme::PreferDark},
      {"wrapped once more than Read", "<<<uint32 1>>>", ColorScheme::NoPreference},
      {"number out of range", "<uint32 3>", ColorScheme::NoPreference},
      {"largest number", "<uint32 4294967295>", ColorScheme::NoPreference},
      {"signed number", "<int32 1>", ColorScheme::NoPreference},
      {"byte", "<byte 1>", ColorScheme::NoPreference},
      {"64-bit number", "<uint64 1>", ColorScheme::NoPreference},
      {"text", "<'prefer-dark'>", ColorScheme::NoPreference},
      {"boolean", "<true>", ColorScheme::NoPreference},
      {"number in a tuple", "<(uint32 1,)>", ColorScheme::NoPreference},
      {"number in an array", "<[uint32 1]>", ColorScheme::NoPreference},
      {"maybe number", "<just uint32 1>", ColorScheme::NoPreference},
      {"no value", nullptr, ColorScheme::NoPreference},
  };
  for (const Case& c : cases) {
    GVariant* value = nullptr;
    if (c.value != nullptr) {
      GError* error = nullptr;
      value = g_variant_parse(nullptr, c.value, nullptr, nullptr, &error);
      ASSERT_NE(value, nullptr) << c.name << ": " << error->message;
      g_variant_ref_sink(value);
    }
    EXPECT_EQ(color_scheme_from_portal(value), c.expected) << c.name;
    if (value != nullptr) g_variant_unref(value);
  }
}

}  // namespace
}  // namespace orvane::shell::gtk
