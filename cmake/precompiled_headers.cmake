# Headers most sources include, parsed once per target rather than once per
# source: nlohmann/json alone is about half of a typical source's compile.
# Only targets of several sources get one; for a single source the header
# would cost what it saves.
set(ORVANE_COMMON_HEADERS
  <nlohmann/json.hpp> <algorithm> <chrono> <cstdint> <filesystem> <functional> <memory> <optional>
  <string> <string_view> <utility> <vector>)

# orvane_precompile(<target> [TESTS] [GTK] [GIO])
#   TESTS adds GoogleTest, GTK adds GTK and WebKit, GIO adds GIO.
function(orvane_precompile target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "TESTS;GTK;GIO" "" "")
  set(headers ${ORVANE_COMMON_HEADERS})
  if(arg_TESTS)
    list(APPEND headers <gtest/gtest.h>)
  endif()
  if(arg_GIO OR arg_GTK)
    list(APPEND headers <gio/gio.h>)
  endif()
  if(arg_GTK)
    list(APPEND headers <gtk/gtk.h> <webkit2/webkit2.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
