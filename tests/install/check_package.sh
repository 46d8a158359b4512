#!/usr/bin/env bash
# Checks the built Debian package without installing it: its control fields,
# that its files are where the system looks for them, lintian's verdict, and
# the desktop entry, AppStream metadata and icons through their validators
# (offline).
#   check_package.sh DEB APP_ID PRIVATE_LIBDIR WORK_DIR
set -euo pipefail
deb=$1 app_id=$2 private_libdir=$3 work=$4

fail() { echo "FAIL: $*" >&2; exit 1; }
[ -f "$deb" ] || fail "no package at $deb"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = ostrel ] || fail "Package is $(field Package)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is $(field Architecture)"
[ "$(field Section)" = net ] || fail "Section is $(field Section)"
[ "$(basename "$deb")" = "ostrel_$(field Version)_$(field Architecture).deb" ] || fail "file name $(basename "$deb")"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer is '$(field Maintainer)'"
[[ "$(field Homepage)" == https://* ]] || fail "Homepage is '$(field Homepage)'"
depends=$(field Depends)
# What dpkg-shlibdeps finds, and what the program loads that it cannot see.
for needed in libqt6quick6 libqt6core6 librnp0 libssl3 libqt6keychain1 \
              qml6-module-qtquick-controls qml6-module-qtmultimedia qml6-module-qtquick-shapes; do
  [[ ", $depends," == *", $needed"[\ ,]* ]] || fail "Depends lacks $needed: $depends"
done
[[ "$(field Recommends)" == *gnome-keyring* ]] || fail "Recommends lacks a Secret Service: $(field Recommends)"

contents=$(dpkg-deb --contents "$deb" | awk '{ print $1, $6 }')
expect_file() {
  grep -qxF -- "$1 ./$2" <<<"$contents" || fail "the package lacks $2 with mode $1"
}
expect_file -rwxr-xr-x usr/bin/ostrel
expect_file -rwxr-xr-x usr/bin/ostrel-cli
expect_file -rw-r--r-- "usr/$private_libdir/libostrel_pgp.so"
expect_file -rw-r--r-- "usr/$private_libdir/libvexal_transport.so"
expect_file -rw-r--r-- "usr/share/applications/$app_id.desktop"
expect_file -rw-r--r-- "usr/share/metainfo/$app_id.metainfo.xml"
for size in 16 22 24 32 48 64 128 256 512; do
  expect_file -rw-r--r-- "usr/share/icons/hicolor/${size}x${size}/apps/ostrel.png"
done
expect_file -rw-r--r-- usr/share/man/man1/ostrel.1.gz
expect_file -rw-r--r-- usr/share/man/man1/ostrel-cli.1.gz
expect_file -rw-r--r-- usr/share/doc/ostrel/copyright
expect_file -rw-r--r-- usr/share/doc/ostrel/changelog.gz
# Only the package's own folders: nothing in /usr/local, /opt, /etc or the
# public library folders.
if strays=$(awk '{ print $2 }' <<<"$contents" |
    grep -vE '^\./(usr/?|usr/bin/.*|usr/share/.*|usr/lib/?|usr/'"${private_libdir%/ostrel}"'/?|usr/'"$private_libdir"'/.*)$'); then
  fail "files outside the package's folders: $strays"
fi

rm -rf "$work"
mkdir -p "$work"
dpkg-deb --extract "$deb" "$work/tree"

# The binaries are stripped and carry no RUNPATH.
for binary in "$work/tree/usr/bin/ostrel" "$work/tree/usr/bin/ostrel-cli" "$work/tree/usr/$private_libdir/"*.so; do
  file -b "$binary" | grep -q ', stripped' || fail "$binary is not stripped"
  if readelf -d "$binary" | grep -qE 'RPATH|RUNPATH'; then fail "$binary has a run path"; fi
done

desktop-file-validate "$work/tree/usr/share/applications/$app_id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$work/tree/usr/share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli validate"
# The metadata, desktop entry and icons together, as software centres read them.
appstreamcli validate-tree --no-net "$work/tree" || fail "appstreamcli validate-tree"

# Warnings and errors fail. An exception that is so by design would be an
# override shipped in the package (usr/share/lintian/overrides/ostrel) with
# its reason; none is needed.
status=0
lintian --fail-on error,warning --no-tag-display-limit "$deb" || status=$?
[ "$status" -eq 0 ] || fail "lintian reports errors or warnings (above)"
rm -rf "$work"
echo "package checks passed: $(basename "$deb")"
