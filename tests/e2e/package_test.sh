# The Debian package: `cpack -G DEB` gives kestrum_VERSION_amd64.deb with the installed files
# under /usr, Depends from dpkg-shlibdeps and Recommends: wamerican. With
# KESTRUM_PACKAGE_INSTALL=1 and run as root (as CI runs it, on a machine of its own), the
# package is also installed with apt-get, searched with, and removed, leaving nothing behind.
. "$(dirname "$0")/lib.sh"
set -f
command -v dpkg-shlibdeps >/dev/null 2>&1 || fail "dpkg-shlibdeps is missing (Debian package dpkg-dev)"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$KESTRUM_BUILD/CMakeCache.txt")
arch=$(dpkg --print-architecture)
(cd "$KESTRUM_BUILD" && cpack -G DEB -B "$WORK/package" >"$WORK/cpack.log" 2>&1) ||
  { cat "$WORK/cpack.log" >&2; fail "cpack -G DEB failed"; }
deb="$WORK/package/kestrum_${version}_${arch}.deb"
[ -f "$deb" ] || fail "no $deb; cpack made: $(ls "$WORK/package")"

expected="./usr/bin/kestrum
./usr/bin/kestrum-cli
./usr/libexec/kestrum/kestrum
./usr/share/applications/kestrum.desktop
./usr/share/bash-completion/completions/kestrum
./usr/share/bash-completion/completions/kestrum-cli
./usr/share/icons/hicolor/128x128/apps/kestrum.png
./usr/share/icons/hicolor/32x32/apps/kestrum.png
./usr/share/icons/hicolor/48x48/apps/kestrum.png
./usr/share/kestrum/kestrum.hlp
./usr/share/kestrum/wordlists
./usr/share/man/man1/kestrum-cli.1
./usr/share/man/man1/kestrum.1"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | LC_ALL=C sort)
expect_eq "files of the package" "$expected" "$files"
dpkg-deb -c "$deb" | awk '{ print $2 }' | grep -qvx 'root/root' && fail "files not owned by root in the package"

expect_eq "Package" kestrum "$(dpkg-deb -f "$deb" Package)"
expect_eq "Version" "$version" "$(dpkg-deb -f "$deb" Version)"
expect_eq "Architecture" "$arch" "$(dpkg-deb -f "$deb" Architecture)"
expect_eq "Recommends" wamerican "$(dpkg-deb -f "$deb" Recommends)"
depends=$(dpkg-deb -f "$deb" Depends)
# The program's libraries, as dpkg-shlibdeps names them with their versions.
for library in libc6 libncurses libtinfo; do
  grep -qE "(^|, )$library[a-z0-9]* \(>= [0-9]" <<<"$depends" || fail "Depends lacks $library: $depends"
done
dpkg-deb -f "$deb" Maintainer | grep -q . || fail "no Maintainer"

if [ "${KESTRUM_PACKAGE_INSTALL:-}" != 1 ] || [ "$(id -u)" -ne 0 ]; then
  echo "ok (the package was not installed: KESTRUM_PACKAGE_INSTALL=1 and root do that)"
  exit 0
fi

# Installed on this machine: the programs are on the PATH, a search works in a fresh directory.
dpkg-query -W -f='${Status}' kestrum 2>/dev/null | grep -q 'install ok installed' &&
  fail "a kestrum package is installed already; this test will not replace it"
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=300 "$@" >>"$WORK/apt.log" 2>&1; }
E2E_AT_EXIT+=("apt_get purge kestrum")
apt_get install "$deb" || { cat "$WORK/apt.log" >&2; fail "apt-get install of the package failed"; }
installed=$(dpkg -L kestrum)
[ "$(command -v kestrum-cli)" = /usr/bin/kestrum-cli ] || fail "kestrum-cli is not on the PATH"
D="$WORK/fresh"
mkdir -p "$D"
printf '%s\n' cat cot cut dog > "$WORK/list"
(cd "$D" && kestrum-cli mkdict -o english.vcb "$WORK/list" 2>/dev/null) || fail "installed mkdict failed"
expect_eq "search with the installed package" "$(printf 'cat\ncot\ncut')" "$(cd "$D" && kestrum-cli search 'c?t' 2>/dev/null)"
expect_eq "installed launcher" "kestrum $version" "$(kestrum --version)"
man -w kestrum-cli >/dev/null 2>&1 || fail "man does not find kestrum-cli(1)"

# Removed, it leaves none of its files.
apt_get purge kestrum || { cat "$WORK/apt.log" >&2; fail "apt-get purge kestrum failed"; }
dpkg-query -W -f='${Status}' kestrum 2>/dev/null | grep -q 'install ok installed' && fail "still installed"
while read -r path; do
  [ -f "$path" ] && fail "$path is left after the package was removed"
  case $path in /usr/share/kestrum | /usr/libexec/kestrum) [ -e "$path" ] && fail "$path is left" ;; esac
done <<<"$installed"
echo "ok"
