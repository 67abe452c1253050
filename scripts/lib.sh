# Shared helpers of the set-up scripts: installing what the project needs and building it.
# Sourced, never run on its own.

KESTRUM_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
KESTRUM_BUILD=${KESTRUM_BUILD:-$KESTRUM_ROOT/build}
KESTRUM_DATA=${KESTRUM_DATA:-${XDG_DATA_HOME:-$HOME/.local/share}/kestrum}

# ensure_packages PKG...: installs the Debian packages of the list that are missing.
ensure_packages() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing Debian packages: ${missing[*]}" >&2
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then sudo=(sudo); else
      echo "error: these packages are missing and this user cannot install them: ${missing[*]}" >&2
      echo "       install them as root (apt-get install ${missing[*]}) and run this again." >&2
      return 1
    fi
  fi
  if ! "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" >&2; then
    "${sudo[@]}" apt-get update -q >&2 || true
    if ! "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" >&2; then
      echo "error: could not install: ${missing[*]}" >&2
      return 1
    fi
  fi
}

# ensure_terminal_type: the terminal type that the tests run the program under (tmux's own,
# tmux-256color) has a terminfo entry; older systems have it only in ncurses-term.
ensure_terminal_type() {
  infocmp tmux-256color >/dev/null 2>&1 || ensure_packages ncurses-term
}

# The desktop window builds on SDL2, SDL2_ttf and fontconfig (found with pkg-config), and draws
# with the DejaVu Sans font.
BUILD_PACKAGES=(g++ cmake make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libncurses-dev
  libsdl2-dev libsdl2-ttf-dev libfontconfig-dev)
RUN_PACKAGES=(wamerican fonts-dejavu-core)
# The installation tests read the manual pages (groff-base, man-db), build the Debian package
# (dpkg-dev, for dpkg-shlibdeps), try the completion (bash-completion) and check the desktop
# entry (desktop-file-utils). The desktop window's tests run the program on an X server of their
# own (xvfb), type and click with xdotool, read window properties with xprop (x11-utils), take
# screenshots with imagemagick's import and put text on the X clipboard and read it with xclip;
# on Wayland, under weston.
TEST_PACKAGES=(tmux wamerican an valgrind groff-base man-db dpkg-dev bash-completion desktop-file-utils
  xvfb xdotool x11-utils imagemagick fonts-dejavu-core xclip weston)

# build_project [TARGET...]: configures (once) and builds the checkout in $KESTRUM_BUILD.
build_project() {
  cmake -S "$KESTRUM_ROOT" -B "$KESTRUM_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || return 1
  local jobs
  jobs=$(nproc 2>/dev/null || echo 2)
  if [ $# -gt 0 ]; then
    local t args=()
    for t in "$@"; do args+=(--target "$t"); done
    cmake --build "$KESTRUM_BUILD" -j "$jobs" "${args[@]}"
  else
    cmake --build "$KESTRUM_BUILD" -j "$jobs"
  fi
}
