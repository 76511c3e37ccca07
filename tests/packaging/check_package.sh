#!/usr/bin/env bash
# The Linux package as a desktop expects it, each part checked by its own
# tool: the desktop entry, the AppStream metainfo, `cmake --install` and the
# Debian package CPack makes, with its dependencies from dpkg-shlibdeps, its
# copyright, changelog and manual page, and its program's hardening, checked
# by lintian and by check_hardening.sh.
# Usage: check_package.sh <build dir> <source dir>
set -euo pipefail
build=$1
source=$2
app_id=app.orvane.desktop
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check_package: $*" >&2; exit 1; }

desktop-file-validate "$source/packaging/$app_id.desktop"
appstreamcli validate --no-net "$build/packaging/$app_id.metainfo.xml"

# Docks match the window by WM_CLASS (GTK's program name, the identifier)
# and on Wayland by the app id (the GApplication id, the same identifier).
grep -qx "StartupWMClass=$app_id" "$source/packaging/$app_id.desktop" || fail "StartupWMClass is not $app_id"
grep -qx "Icon=$app_id" "$source/packaging/$app_id.desktop" || fail "Icon is not $app_id"
grep -q "\"identifier\": \"$app_id\"" "$source/config/orvane.conf.json.in" || fail "the identifier is not $app_id"

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for file in bin/orvane share/applications/$app_id.desktop share/metainfo/$app_id.metainfo.xml; do
  [ -f "$work/prefix/$file" ] || fail "not installed: $file"
done
for size in 16 24 32 48 64 128 256; do
  icon="$work/prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  [ -f "$icon" ] || fail "no ${size}px icon"
  python3 - "$icon" "$size" <<'PY' || fail "the ${size}px icon has another size"
import struct, sys
data = open(sys.argv[1], "rb").read(24)
width, height = struct.unpack(">II", data[16:24])
sys.exit(0 if data[:8] == b"\x89PNG\r\n\x1a\n" and width == height == int(sys.argv[2]) else 1)
PY
done
[ -f "$work/prefix/share/icons/hicolor/128x128@2/apps/$app_id.png" ] || fail "no 128px@2 icon"

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" >/dev/null)
deb=$(ls "$work"/Orvane-*-linux-amd64.deb)
[ "$(dpkg-deb -f "$deb" Package)" = orvane ] || fail "the package is not named orvane"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in pkexec apt libwebkit2gtk-4.1-0 libgtk-3-0 libcurl4 libsodium23 libc6; do
  grep -q "\b$needed\b" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
# The listing is read whole first: grep -q stops at the first match, and
# under pipefail the listing's broken pipe would fail the check.
listing=$(dpkg-deb -c "$deb")
grep -q "\./usr/share/applications/$app_id\.desktop$" <<<"$listing" || fail "the package has no desktop entry"
for file in usr/share/doc/orvane/copyright usr/share/doc/orvane/changelog.Debian.gz \
            usr/share/man/man1/orvane.1.gz; do
  grep -q "\./$file$" <<<"$listing" || fail "the package has no $file"
done
# The changelog's latest entry is this package's version.
dpkg-deb -x "$deb" "$work/unpacked"
gzip -dc "$work/unpacked/usr/share/doc/orvane/changelog.Debian.gz" >"$work/changelog"
changelog_version=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
[ "$changelog_version" = "$(dpkg-deb -f "$deb" Version)" ] ||
  fail "the changelog's latest entry is $changelog_version, the package $(dpkg-deb -f "$deb" Version)"
# Everything the binary carries besides our own code has its licence in the
# copyright file: the page's npm dependencies and every font.
copyright="$work/unpacked/usr/share/doc/orvane/copyright"
for dependency in $(python3 -c 'import json, sys; print(*json.load(open(sys.argv[1]))["dependencies"])' "$source/package.json"); do
  grep -q "^Files: node_modules/$dependency/\*$" "$copyright" || fail "the copyright file does not name $dependency"
done
for font in "$source"/web/fonts/*.woff2; do
  grep -q "^Files: web/fonts/$(basename "$font")$" "$copyright" || fail "the copyright file does not name $(basename "$font")"
done
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 3 ] || fail "the package has no long description"

# The packaged program is hardened, and Debian's own checker agrees: it
# finds no error (it exits non-zero on one) and, among its notes too, no
# hardening it misses and no unneeded section. The program is stripped,
# which keeps the package far below the updater's 25 MiB limit.
"$source/tests/packaging/check_hardening.sh" "$work/unpacked/usr/bin/orvane" || fail "the packaged program is not hardened"
lintian_report=$(lintian --fail-on error --display-info "$deb") || { echo "$lintian_report"; fail "lintian reports errors"; }
echo "$lintian_report"
if grep -E ': (hardening-[a-z-]+|binary-has-unneeded-section)\b' <<<"$lintian_report"; then
  fail "lintian finds the program's hardening wanting"
fi
size=$(stat -c %s "$deb")
[ "$size" -lt $((8 * 1024 * 1024)) ] || fail "the package is $size bytes, not under 8 MiB"

# What the updater checks before it hands a package over.
[ "$(head -c 21 "$deb" | tr '\n' .)" = '!<arch>.debian-binary' ] || fail "not a Debian archive with debian-binary first"
echo "check_package: ok"
