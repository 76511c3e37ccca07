#!/usr/bin/env bash
# check_hardening.sh against small programs each built without one point of
# the hardening set: that point, and only that one, reads "no", and the
# check fails. With every point it passes.
# Usage: check_hardening_test.sh <C compiler> <objcopy>
set -euo pipefail
compiler=$1
objcopy=$2
check=$(dirname "${BASH_SOURCE[0]}")/check_hardening.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A stack buffer for the protector, calls that fortification checks.
cat >"$work/program.c" <<'C'
#include <stdio.h>
#include <string.h>
int main(int argc, char** argv) {
  char name[64];
  strcpy(name, argv[argc - 1]);
  printf("%s\n", name);
  return 0;
}
C
hardened=(-O2 -fstack-protector-strong -fstack-clash-protection -fcf-protection
          -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -fPIE -pie -Wl,-z,relro,-z,now)

# <case>|<the point that reads no, or none>|<flags after the hardened set>|<.comment removed>
cases=(
  "hardened|none||yes"
  "not position-independent|Position Independent Executable|-fno-PIE -no-pie|yes"
  "no stack protector|Stack protected|-fno-stack-protector|yes"
  "not fortified|Fortify Source functions|-U_FORTIFY_SOURCE|yes"
  "relocations left writable|Read-only relocations|-Wl,-z,norelro|yes"
  "symbols bound lazily|Immediate binding|-Wl,-z,lazy|yes"
  "compilers' records kept|No .comment section||no"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name missing extra comment_removed <<<"$row"
  read -ra flags <<<"$extra"
  "$compiler" "${hardened[@]}" "${flags[@]}" "$work/program.c" -o "$work/program"
  [ "$comment_removed" = no ] || "$objcopy" --remove-section=.comment "$work/program"
  status=0
  report=$("$check" "$work/program") || status=$?
  expected_status=1
  [ "$missing" = none ] && expected_status=0
  refused=$(grep -E ': no$' <<<"$report" | sed -E 's/^ *(.*): no$/\1/' || true)
  expected_refused=$missing
  [ "$missing" = none ] && expected_refused=""
  if [ "$status" != "$expected_status" ] || [ "$refused" != "$expected_refused" ]; then
    echo "check_hardening_test: $name: exit $status, missing '${refused//$'\n'/, }'; expected exit $expected_status, missing '$expected_refused'" >&2
    echo "$report" >&2
    failures=1
  fi
done
[ "$failures" = 0 ] && echo "check_hardening_test: ok"
exit "$failures"
