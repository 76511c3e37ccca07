# Debian's hardening set for the program and every library in it: the
# program holds a person's passphrase and private log. A flag this toolchain
# refuses stops the configure step rather than building without it.
#
# The sanitizer build goes without: AddressSanitizer replaces the checked
# library calls that fortification brings in, and its program is never
# shipped.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)
include(CMakeDependentOption)

cmake_dependent_option(ORVANE_HARDENING
  "Build with Debian's hardening flags (stack protector, fortified library calls, PIE, full RELRO)"
  ON "NOT ORVANE_SANITIZE" OFF)

# Whether the build type's flags optimise: fortified library calls need
# optimisation, and without it glibc warns and checks nothing.
function(orvane_build_optimises result)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
  set(flags " ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${build_type}} ")
  # The last -O wins, as it does for the compiler.
  string(REGEX MATCHALL " -O[^ ]*" levels "${flags}")
  list(POP_BACK levels level)
  if(level AND NOT level STREQUAL " -O0")
    set(${result} ON PARENT_SCOPE)
  else()
    set(${result} OFF PARENT_SCOPE)
  endif()
endfunction()

# Adds compile options the C++ compiler accepts (the C compiler is its sibling);
# one it refuses stops the configure step.
function(orvane_require_compile_options)
  foreach(option ${ARGN})
    string(MAKE_C_IDENTIFIER "ORVANE_ACCEPTS${option}" accepted)
    check_cxx_compiler_flag(${option} ${accepted})
    if(NOT ${accepted})
      message(FATAL_ERROR "ORVANE_HARDENING: the compiler refuses ${option} (turn ORVANE_HARDENING off to build without it)")
    endif()
  endforeach()
  add_compile_options(${ARGN})
endfunction()

# The glibc checks of sizes in memcpy, snprintf and the like. Any level the
# toolchain sets by itself goes first, so every build checks at the same one.
set(ORVANE_FORTIFY_OPTIONS -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)

if(ORVANE_HARDENING)
  # -fcf-protection marks each of Orvane's objects for indirect-branch
  # tracking and shadow stacks, but the linked program is not marked: the
  # linker marks it only when every object is, and Debian 12's C start files
  # (Scrt1.o, crti.o, crtn.o) are not. It is kept so that a toolchain
  # whose start files are marked links a marked program.
  orvane_require_compile_options(-fstack-protector-strong -fstack-clash-protection -fcf-protection)
  orvane_build_optimises(optimised)
  if(optimised)
    add_compile_options(${ORVANE_FORTIFY_OPTIONS})
  else()
    message(WARNING "ORVANE_HARDENING: the ${CMAKE_BUILD_TYPE} build does not optimise, so library calls go unfortified")
  endif()

  # Every library is static and ends up in an executable, so all code is
  # compiled as an executable's (-fPIE: direct access to its own data, no
  # interposition) and only executables link as PIE.
  check_pie_supported(LANGUAGES CXX)
  if(NOT CMAKE_CXX_LINK_PIE_SUPPORTED)
    message(FATAL_ERROR "ORVANE_HARDENING: the toolchain cannot link a position-independent executable")
  endif()
  add_compile_options(-fPIE)
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-pie>)

  # Relocations read-only after start-up, every symbol bound before main.
  check_linker_flag(CXX "LINKER:-z,relro,-z,now" ORVANE_LINKS_FULL_RELRO)
  if(NOT ORVANE_LINKS_FULL_RELRO)
    message(FATAL_ERROR "ORVANE_HARDENING: the linker refuses -z relro -z now")
  endif()
  add_link_options(LINKER:-z,relro,-z,now)
endif()
