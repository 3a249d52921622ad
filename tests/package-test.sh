#!/usr/bin/env bash
# Installs into a staging folder and builds the Debian package, checking what
# each holds.
#   package-test.sh BUILD_DIR
set -euo pipefail
Build=$1
Stage=$(mktemp -d)
trap 'rm -rf "$Stage"' EXIT
cmake --install "$Build" --prefix "$Stage/usr" >/dev/null
test -x "$Stage/usr/bin/flprotocol"
grep -qx "Name=FL Protocol" "$Stage/usr/share/applications/flprotocol.desktop"
grep -qx "Categories=Utility;" "$Stage/usr/share/applications/flprotocol.desktop"
(cd "$Build" && cpack -G DEB -B "$Stage/package" >/dev/null)
Deb=$(ls "$Stage"/package/flprotocol_1.0.0.0_*.deb)
dpkg-deb -f "$Deb" Version | grep -qx "1.0.0.0"
dpkg-deb -f "$Deb" Depends | grep -q "libqt6widgets6"
Contents=$(dpkg-deb -c "$Deb")
grep -q "usr/bin/flprotocol" <<<"$Contents"
echo "package: $(basename "$Deb"), depends on $(dpkg-deb -f "$Deb" Depends)"
