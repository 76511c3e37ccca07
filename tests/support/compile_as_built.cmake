# Compiles SOURCE for syntax only, with the command the configured build
# compiles it with (its entry in COMMANDS, the build's compile_commands.json)
# and DEFINE defined when given: the probe is held to the build's own
# warning flags, not to a copy of them. Prints what the compiler says; the
# exit status is the compiler's.
# Usage: cmake -DCOMMANDS=<json> -DSOURCE=<file> [-DDEFINE=<name>] -P compile_as_built.cmake
file(READ "${COMMANDS}" entries)
string(JSON count LENGTH "${entries}")
math(EXPR last "${count} - 1")
set(command "")
foreach(index RANGE ${last})
  string(JSON file GET "${entries}" ${index} file)
  if(file STREQUAL SOURCE)
    string(JSON command GET "${entries}" ${index} command)
    string(JSON directory GET "${entries}" ${index} directory)
    break()
  endif()
endforeach()
if(command STREQUAL "")
  message(FATAL_ERROR "${SOURCE} is not in ${COMMANDS}: configure the build again")
endif()

# The object file and its dependency file are left out: syntax only.
separate_arguments(arguments UNIX_COMMAND "${command}")
set(kept "")
set(skip_next OFF)
foreach(argument IN LISTS arguments)
  if(skip_next)
    set(skip_next OFF)
  elseif(argument MATCHES "^-(o|MT|MF)$")
    set(skip_next ON)
  elseif(NOT argument MATCHES "^-(c|MD)$" AND NOT argument STREQUAL SOURCE)
    list(APPEND kept "${argument}")
  endif()
endforeach()
if(DEFINE)
  list(APPEND kept "-D${DEFINE}")
endif()
execute_process(COMMAND ${kept} -fsyntax-only "${SOURCE}" WORKING_DIRECTORY "${directory}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the compiler refused ${SOURCE}")
endif()
