#!/usr/bin/env bash
# The shipped program is built with Debian's hardening set, read from the
# ELF file itself the way Debian's hardening-check reads it: one line per
# point, and a non-zero exit when any point is missing. Two of that tool's
# lines are left out: stack-clash protection, which it reports as found or
# unknown but never as missing; and control-flow integrity, whose mark the
# linker sets only when every object carries it, and Debian 12's C start
# files (Scrt1.o, crti.o, crtn.o) do not, so no program linked there has it.
# Usage: check_hardening.sh <program>
set -euo pipefail
program=$1
missing=0

report() {
  local point=$1 found=$2
  if [ "$found" = yes ]; then
    echo "  $point: yes"
  else
    echo "  $point: no"
    missing=1
  fi
}
# yes when the text holds a line that matches the extended pattern. The text
# goes in whole: grep -q stops at the first match, and under pipefail a
# broken pipe would read as no match.
holds() { if grep -Eq -- "$2" <<<"$1"; then echo yes; else echo no; fi; }
lacks() { if grep -Eq -- "$2" <<<"$1"; then echo no; else echo yes; fi; }

headers=$(readelf -lW "$program")
dynamic=$(readelf -dW "$program")
symbols=$(readelf -sW "$program")
sections=$(readelf -SW "$program")
# Functions the program takes from its libraries, versions dropped.
imported=$(awk '$7 == "UND" && $4 ~ /FUNC|NOTYPE/ { sub(/@.*/, "", $8); print $8 }' <<<"$symbols")

echo "$program:"
position_independent=no
if [ "$(holds "$headers" '^Elf file type is DYN')" = yes ] &&
   [ "$(holds "$dynamic" '\(FLAGS_1\).*\bPIE\b')" = yes ]; then
  position_independent=yes
fi
report "Position Independent Executable" "$position_independent"
report "Stack protected" "$(holds "$imported" '^__stack_chk_fail$')"
# Fortified calls are the libc's __<name>_chk.
report "Fortify Source functions" "$(holds "$imported" '^__[a-z0-9_]+_chk$')"
report "Read-only relocations" "$(holds "$headers" '^ *GNU_RELRO ')"
report "Immediate binding" "$(holds "$dynamic" '\(BIND_NOW\)|\(FLAGS\).*\bBIND_NOW\b|\(FLAGS_1\).*\bNOW\b')"
# The compilers' records of themselves, which lintian calls unneeded.
report "No .comment section" "$(lacks "$sections" '\] \.comment ')"
exit "$missing"
