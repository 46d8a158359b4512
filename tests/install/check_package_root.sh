#!/usr/bin/env bash
# Installs the built Debian package into a throwaway copy of the clean Debian
# root made by scripts/setup-package-root, offline, with only the package's
# dependencies (from the root's apt cache), then checks that every binary
# finds its libraries and that the installed program starts without a
# session bus and renders its window. Runs without network: the root's
# commands run in a network namespace of their own, which has no interface
# but loopback. Needs root (chroot and mounts), as CI runs.
#   check_package_root.sh DEB PRIVATE_LIBDIR OUT_DIR
# OUT_DIR keeps the logs, the first frame (shot.png) and every screen (gallery/).
set -euo pipefail
deb=$1 private_libdir=$2 out=$3
clean=${OSTREL_PACKAGE_ROOT:-/var/cache/ostrel/package-root}

fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "installing into a clean root needs root (chroot, mounts): run the package tests as root, as CI does"
[ -f "$clean/.ostrel-package-root" ] || fail "no clean root in $clean: scripts/setup-package-root (run by scripts/setup) makes it"
[ -f "$deb" ] || fail "no package at $deb"

rm -rf --one-file-system "$out"
mkdir -p "$out"
scratch=$out/scratch
root=$scratch/root
cleanup() {
  awk -v s="$scratch/" 'index($2, s) == 1 { print $2 }' /proc/mounts | sort -r | while read -r m; do
    umount "$m" || umount -l "$m" || true
  done
  rm -rf --one-file-system "$scratch"
}
trap cleanup EXIT
mkdir -p "$scratch/upper" "$scratch/work" "$root"
# The clean root stays clean: an overlay takes the changes where the kernel
# allows one here, a copy otherwise.
if ! mount -t overlay overlay -o "lowerdir=$clean,upperdir=$scratch/upper,workdir=$scratch/work" "$root" 2>/dev/null; then
  echo "no overlay mount here; copying the clean root"
  cp -a --one-file-system "$clean/." "$root/"
fi
mount -t proc proc "$root/proc"
# The root is thrown away afterwards: dpkg need not sync every file it writes.
echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/throwaway-root"
mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"

in_root() {
  unshare --net chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}
seconds() { echo $(( $(date +%s) - $1 )); }

started=$(date +%s)
cp "$deb" "$root/tmp/"
name=$(basename "$deb")
# dpkg leaves the package unconfigured for want of its dependencies; apt then
# installs them from the root's cache, never downloading, without Recommends:
# the program must start with its dependencies alone.
in_root dpkg -i "/tmp/$name" >"$out/dpkg.log" 2>&1 || true
if ! in_root apt-get install -f -y -q --no-download --no-install-recommends >"$out/apt.log" 2>&1; then
  cat "$out/dpkg.log" "$out/apt.log" >&2
  fail "the dependencies did not install offline from the root's cache (is one missing from scripts/packages/package-root.runtime?)"
fi
status=$(in_root dpkg-query -W -f '${Status}' ostrel 2>/dev/null || true)
[ "$status" = "install ok installed" ] || { cat "$out/apt.log" >&2; fail "ostrel is '$status' after installing"; }
echo "installed with its dependencies in $(seconds "$started") s"

in_root sh -c "ldd /usr/bin/ostrel /usr/bin/ostrel-cli /usr/$private_libdir/*.so" >"$out/ldd.txt" 2>&1 ||
  { cat "$out/ldd.txt" >&2; fail "ldd failed"; }
if grep -q 'not found' "$out/ldd.txt"; then
  grep -E '^/|not found' "$out/ldd.txt" >&2
  fail "libraries not found"
fi
grep -q "^/usr/$private_libdir/libostrel_pgp.so:" "$out/ldd.txt" || fail "no libostrel_pgp.so in /usr/$private_libdir"
grep -q "^/usr/$private_libdir/libvexal_transport.so:" "$out/ldd.txt" || fail "no libvexal_transport.so in /usr/$private_libdir"

# A user with an empty home and no session bus: no keychain, no tray, no
# notifications; the program starts all the same.
mkdir -p "$root/tmp/home" && mkdir -m 0700 "$root/tmp/runtime"
as_user() {
  in_root env HOME=/tmp/home XDG_RUNTIME_DIR=/tmp/runtime XDG_CONFIG_HOME=/tmp/home/.config \
    XDG_DATA_HOME=/tmp/home/.local/share XDG_CACHE_HOME=/tmp/home/.cache QT_QPA_PLATFORM=offscreen \
    timeout 120 "$@"
}
version=$(dpkg-deb --field "$deb" Version)
as_user ostrel --version >"$out/version.txt" 2>&1 || { cat "$out/version.txt" >&2; fail "ostrel --version failed"; }
grep -qF "$version" "$out/version.txt" || fail "ostrel --version says '$(cat "$out/version.txt")', not $version"

started=$(date +%s)
if ! as_user ostrel --screenshot /tmp/shot.png >"$out/ostrel.log" 2>&1; then
  cat "$out/ostrel.log" >&2
  fail "ostrel --screenshot failed"
fi
[ -s "$root/tmp/shot.png" ] || { cat "$out/ostrel.log" >&2; fail "no screenshot written"; }
cp "$root/tmp/shot.png" "$out/shot.png"
echo "started and rendered in $(seconds "$started") s: $out/shot.png"
read -r width height colours < <(identify -format '%w %h %k\n' "$out/shot.png")
[ "$width" = 1100 ] && [ "$height" = 720 ] || fail "the screenshot is ${width}x${height}, not the window's 1100x720"
[ "$colours" -gt 1 ] || fail "the screenshot is a single colour"

# Every screen with sample data: each view, and every QML module and plugin
# it needs, loads from what the package's dependencies installed.
started=$(date +%s)
if ! as_user ostrel --gallery /tmp/gallery >"$out/gallery.log" 2>&1; then
  cat "$out/gallery.log" >&2
  fail "ostrel --gallery failed"
fi
if grep -E 'is not installed|plugin cannot be loaded|Cannot load library|failed to load component' "$out/gallery.log" >&2; then
  fail "a view lacks a module or plugin (above)"
fi
pictures=$(find "$root/tmp/gallery" -name '*.png' | wc -l)
[ "$pictures" -gt 0 ] || fail "the gallery wrote no pictures"
mkdir -p "$out/gallery"
cp "$root/tmp/gallery/"*.png "$out/gallery/"
echo "rendered $pictures screens in $(seconds "$started") s: $out/gallery"
echo "package runs in a clean root: first frame ${width}x${height}, $colours colours"
