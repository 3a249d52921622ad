#!/usr/bin/env bash
# Installs into a staging folder and builds the Debian package, checks what
# each holds and that lintian, desktop-file-validate and appstreamcli accept
# them, then installs the package, runs the installed binary and removes it.
#   package-test.sh BUILD_DIR SOURCE_DIR FONT_PACKAGE NAME VERSION APP_ID TITLE
# (the last four as the top CMakeLists.txt sets them). Installing needs root;
# without it (and outside CI) that part is skipped.
set -euo pipefail
Build=$1
Source=$2
FontPackage=$3
Name=$4
PackageVersion=$5
Id=$6
Title=$7
Stage=$(mktemp -d)
Installed=
XvfbPid=
cleanup() {
    [ -n "$XvfbPid" ] && kill "$XvfbPid" 2>/dev/null
    [ -n "$Installed" ] && apt-get purge -y -q -o DPkg::Lock::Timeout=300 flprotocol >/dev/null
    rm -rf "$Stage"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

cmake --install "$Build" --prefix "$Stage/usr" >/dev/null
# The lintian overrides belong to the package alone.
! test -e "$Stage/usr/share/lintian" || fail "a plain install holds the package's lintian overrides"
Desktop=$Stage/usr/share/applications/$Id.desktop
test -x "$Stage/usr/bin/flprotocol" || fail "no binary"
test -f "$Desktop" || fail "no desktop entry named after $Id"
test -f "$Stage/usr/share/icons/hicolor/scalable/apps/$Id.svg" || fail "no icon named after $Id"
for Line in "Name=$Title" "Exec=$Name" "Icon=$Id" "Categories=Utility;"; do
    grep -qx "$Line" "$Desktop" || fail "desktop entry lacks $Line"
done
grep -q "^Comment=." "$Desktop" || fail "desktop entry has no comment"
grep -q "^Keywords=." "$Desktop" || fail "desktop entry has no keywords"
desktop-file-validate "$Desktop" || fail "desktop-file-validate"
grep -q "<launchable type=\"desktop-id\">$Id.desktop</launchable>" \
    "$Stage/usr/share/metainfo/$Id.metainfo.xml" || fail "metainfo does not launch $Id.desktop"
grep -q "<id>$Id</id>" "$Stage/usr/share/metainfo/$Id.metainfo.xml" || fail "metainfo lacks the id"
grep -q "<release version=\"$PackageVersion\"" "$Stage/usr/share/metainfo/$Id.metainfo.xml" ||
    fail "metainfo lacks the release"
# Offline: the home page and screenshot addresses are not fetched. Warnings
# fail the validation as errors do.
appstreamcli validate --no-net "$Stage/usr/share/metainfo/$Id.metainfo.xml" || fail "appstreamcli"

(cd "$Build" && cpack -G DEB -B "$Stage/package" >/dev/null)
Deb=$(ls "$Stage/package/${Name}_${PackageVersion}"_*.deb)
dpkg-deb -f "$Deb" Version | grep -qx "$PackageVersion" || fail "version"
head -n 1 "$Source/packaging/linux/changelog" | grep -q "^$Name ($PackageVersion) " ||
    fail "the changelog's last entry is not $PackageVersion: $(head -n 1 "$Source/packaging/linux/changelog")"
zcat "$Build/packaging/linux/flprotocol.1.gz" | grep -q "^\.TH FLPROTOCOL 1 [0-9-]* \"$Name $PackageVersion\"" ||
    fail "the manual page is not of version $PackageVersion"
Depends=$(dpkg-deb -f "$Deb" Depends)
grep -q "libqt6widgets6" <<<"$Depends" || fail "no Qt in Depends: $Depends"
grep -Eq "(^|, )$FontPackage(,|$)" <<<"$Depends" || fail "no $FontPackage in Depends: $Depends"
dpkg-deb -f "$Deb" Recommends | grep -qx "qt6-wayland" || fail "Recommends"
dpkg-deb -f "$Deb" Maintainer | grep -q "<.*@.*>" || fail "maintainer without an address"
Contents=$(dpkg-deb -c "$Deb")
for File in usr/bin/flprotocol usr/lib/flprotocol/flprotocol-window "usr/share/applications/$Id.desktop" \
    "usr/share/icons/hicolor/scalable/apps/$Id.svg" "usr/share/metainfo/$Id.metainfo.xml" \
    usr/share/man/man1/flprotocol.1.gz usr/share/doc/flprotocol/copyright \
    usr/share/doc/flprotocol/changelog.gz usr/share/bash-completion/completions/flprotocol \
    usr/share/ansible/plugins/modules/flprotocol.py usr/share/lintian/overrides/flprotocol; do
    grep -q " \./$File\$" <<<"$Contents" || fail "package lacks $File"
done

# Where Ansible takes a module from: ansible-doc names the file.
module_file() {
    ansible-doc -t module -j flprotocol | python3 -c \
        'import json, sys; print(json.load(sys.stdin)["flprotocol"]["doc"]["filename"])'
}
# Installed under another prefix, the module is where the install says to
# point ANSIBLE_LIBRARY, and Ansible finds it there.
Modules=$Stage/local/share/ansible/plugins/modules
Said=$(cmake --install "$Build" --prefix "$Stage/local")
grep -qF "ANSIBLE_LIBRARY=$Modules " <<<"$Said" ||
    fail "the install into $Stage/local does not say to set ANSIBLE_LIBRARY=$Modules"
if command -v ansible-doc >/dev/null; then
    Found=$(ANSIBLE_LIBRARY=$Modules module_file) || fail "ansible-doc with ANSIBLE_LIBRARY=$Modules"
    [ "$Found" = "$Modules/flprotocol.py" ] || fail "Ansible took the module from $Found"
else
    [ -n "${CI:-}" ] && fail "ansible-doc is not installed (package ansible-core)"
    echo "package: ansible-core is not installed; where Ansible finds the module is not checked"
fi

# lintian as an unprivileged user, on the package in a folder it can read.
# An error or a warning fails, and so do the hardening and desktop-entry notes.
chmod 755 "$Stage" "$Stage/package"
Lintian=(lintian --fail-on "error,warning" --display-info "$Deb")
[ "$(id -u)" -eq 0 ] && Lintian=(runuser -u nobody -- "${Lintian[@]}")
Report=$(cd "$Stage" && "${Lintian[@]}" 2>&1) || { echo "$Report"; fail "lintian"; }
[ -n "$Report" ] && echo "$Report"
! grep -Eq 'hardening-|desktop-entry-' <<<"$Report" || fail "lintian"

# Opens the binary's window on a sample prefix in an Xvfb display of its own.
opens_window() {
    local Binary=$1 Pid Found=
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$Stage/display" \
        2>"$Stage/xvfb.log" &
    XvfbPid=$!
    until [ -s "$Stage/display" ]; do
        kill -0 "$XvfbPid" 2>/dev/null || fail "Xvfb did not start: $(cat "$Stage/xvfb.log")"
        sleep 0.1
    done
    mkdir -m 700 "$Stage/runtime"
    bash "$Source/scripts/make-demo-prefix" "$Stage/prefix" >/dev/null
    DISPLAY=":$(cat "$Stage/display")" XDG_RUNTIME_DIR="$Stage/runtime" \
        WINEPREFIX="$Stage/prefix" "$Binary" >"$Stage/run.log" 2>&1 &
    Pid=$!
    # As long as it runs; a hang is ended by the test's time limit, and the
    # bound here only lets the failure be told first.
    for _ in $(seq 1200); do
        DISPLAY=":$(cat "$Stage/display")" xdotool search --onlyvisible --name \
            '^Freshlane Protocol$' >/dev/null 2>&1 && Found=1 && break
        kill -0 "$Pid" 2>/dev/null || break
        sleep 0.1
    done
    kill "$Pid" 2>/dev/null || true
    wait "$Pid" 2>/dev/null || true
    [ -n "$Found" ] || fail "the installed binary opened no window: $(cat "$Stage/run.log")"
}

if [ "$(id -u)" -ne 0 ]; then
    [ -n "${CI:-}" ] && fail "installing the package needs root"
    echo "package: installing it skipped (needs root)"
elif dpkg-query -W -f='${Status}' flprotocol 2>/dev/null | grep -q "install ok installed"; then
    [ -n "${CI:-}" ] && fail "flprotocol is installed already"
    echo "package: installing it skipped (flprotocol is installed on this machine already)"
else
    # Builds on the same machine share one package database: one at a time.
    exec 4>/run/lock/flprotocol-package-test
    flock 4
    Installed=1
    apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=300 "$Deb" >/dev/null
    test -x /usr/bin/flprotocol || fail "nothing installed at /usr/bin/flprotocol"
    Version=$(/usr/bin/flprotocol --version 2>&1) || fail "flprotocol --version: $Version"
    [ "$Version" = "$Name $PackageVersion" ] || fail "flprotocol --version printed: $Version"
    # Ansible finds the package's module without being told where.
    if command -v ansible-doc >/dev/null; then
        Found=$(
            unset ANSIBLE_LIBRARY
            module_file
        ) ||
            fail "ansible-doc does not find the installed module"
        [ "$Found" = /usr/share/ansible/plugins/modules/flprotocol.py ] ||
            fail "Ansible took the module from $Found"
    fi
    # With no arguments the installed binary starts the installed window program.
    opens_window /usr/bin/flprotocol
    apt-get purge -y -q -o DPkg::Lock::Timeout=300 flprotocol >/dev/null
    Installed=
    ! test -e /usr/bin/flprotocol || fail "/usr/bin/flprotocol is left after removal"
    echo "package: installed, ran from /usr/bin/flprotocol and removed"
fi
echo "package: $(basename "$Deb"), depends on $Depends"
