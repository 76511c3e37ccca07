#!/usr/bin/env bash
# The Linux package as a desktop expects it, each part checked by its own
# tool: the desktop entry, the AppStream metainfo, `cmake --install` and the
# Debian package CPack makes, with its dependencies from dpkg-shlibdeps.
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
# What the updater checks before it hands a package over.
[ "$(head -c 21 "$deb" | tr '\n' .)" = '!<arch>.debian-binary' ] || fail "not a Debian archive with debian-binary first"
echo "check_package: ok"
