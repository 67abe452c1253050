#!/usr/bin/env bash
# How long one long search takes on each of the program's screens: the terminal (a tmux pane of
# 80x24), the desktop window as a screen of pixels, and the desktop window as a grid of cells
# (KESTRUM_DESKTOP_UNITS=cells). Each run starts the program afresh in a data folder of its own,
# types FIND and FROM, and times from the Return that starts the search until the results window
# says "Searching Completed" (read from the tmux pane, or from the file the desktop window writes
# after each frame, KESTRUM_DRAWN). The three places are taken in turn, their order rotated each
# round, and the program is pinned to one core; the polling runs on the other cores. Prints each
# run (with the CPU time the program used in it), then the median, lowest and highest time of
# each place, and the machine's load. The desktop window's times include writing KESTRUM_DRAWN
# after each frame (at most ten a second), which only the tests and this script ask for.
#
#   bench/window_search_time.sh [BUILD_DIR]        (default: build)
#
# Settings, from the environment:
#   RUNS=5                      runs of each place
#   CORE=2                      the core the program is pinned to (taskset -c)
#   FIND='* * * *'  FROM=painterslodgec   the search
#   PLACES='terminal pixels cells'         which screens to time
#
# Needs tmux, Xvfb and xdotool (Debian: tmux, xvfb, xdotool) and the default word list
# (wamerican). Uses a tmux server and an X display of its own, and an instance registry of its
# own (XDG_RUNTIME_DIR), so that it runs beside the tests. This is a measurement, not a test: on
# a shared machine the figures are noisy, so compare medians of alternated runs.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
RUNS=${RUNS:-5}
CORE=${CORE:-2}
FIND=${FIND:-'* * * *'}
FROM=${FROM:-painterslodgec}
PLACES=${PLACES:-terminal pixels cells}
PROGRAM="$BUILD/source/app/kestrum"
CLI="$BUILD/source/cli/kestrum-cli"
LIST=/usr/share/dict/american-english
for tool in tmux Xvfb xdotool taskset; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
[ -x "$PROGRAM" ] && [ -x "$CLI" ] || { echo "no program in $BUILD (build it first)" >&2; exit 1; }
[ -f "$LIST" ] || { echo "no word list at $LIST (Debian package wamerican)" >&2; exit 1; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrum-window-time.XXXXXX")
SOCKET="kestrum-window-time-$$"
XVFB_PID=""
PROGRAM_PID=""
tmx() { tmux -L "$SOCKET" -f /dev/null "$@"; }
finish() {
    set +e
    [ -n "$PROGRAM_PID" ] && kill -9 "$PROGRAM_PID" 2>/dev/null
    tmx kill-server 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    rm -rf "$WORK"
}
trap finish EXIT
unset DISPLAY WAYLAND_DISPLAY KESTRUM_UI KESTRUM_DESKTOP_UNITS
mkdir -p "$WORK/run"
export XDG_RUNTIME_DIR="$WORK/run"
"$CLI" mkdict -o "$WORK/english.vcb" "$LIST" >/dev/null 2>&1 || { echo "mkdict failed" >&2; exit 1; }

now() { date +%s.%N; }
# cpu_ticks PID: the process's user and system time so far, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# elapsed T0 T1 C0 C1: "seconds cpu-seconds" between two readings.
elapsed() { awk -v a="$1" -v b="$2" -v c="$3" -v d="$4" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.3f %.2f\n", b - a, (d - c) / hz }'; }
# until_true SECONDS COMMAND...: polls the command every 10 ms; 1 when the deadline passes.
until_true() {
    local end=$((SECONDS + $1)); shift
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.01
    done
}

# ---- The terminal ----
pane_shows() { tmx capture-pane -p -t kestrum:0.0 | grep -qF -- "$1"; }
run_terminal() { # DATA: prints the seconds
    local data=$1 t0 t1 c0 c1
    cat >"$WORK/pane.sh" <<SCRIPT
cd "$data" || exit 1
export TERM=tmux-256color KESTRUM_UI=terminal
unset DISPLAY WAYLAND_DISPLAY
echo \$\$ >"$WORK/pane.pid"
exec taskset -c $CORE "$PROGRAM"
SCRIPT
    rm -f "$WORK/pane.pid"
    tmx new-session -d -s kestrum -x 80 -y 24 "bash $WORK/pane.sh"
    until_true 10 test -s "$WORK/pane.pid"
    PROGRAM_PID=$(cat "$WORK/pane.pid")
    until_true 20 pane_shows "Use All FROM Letters" || { echo "the terminal showed no main window" >&2; exit 1; }
    tmx send-keys -t kestrum:0.0 BSpace; sleep 0.1
    tmx send-keys -t kestrum:0.0 -l -- "$FIND"; sleep 0.1
    tmx send-keys -t kestrum:0.0 Tab; sleep 0.1
    tmx send-keys -t kestrum:0.0 -l -- "$FROM"; sleep 0.3
    c0=$(cpu_ticks "$PROGRAM_PID")
    t0=$(now)
    tmx send-keys -t kestrum:0.0 Enter
    until_true 120 pane_shows "Searching Completed" || { echo "the terminal's search did not end" >&2; exit 1; }
    t1=$(now)
    c1=$(cpu_ticks "$PROGRAM_PID")
    tmx send-keys -t kestrum:0.0 Escape; sleep 0.3
    tmx send-keys -t kestrum:0.0 M-e
    until_true 10 eval '! kill -0 "$PROGRAM_PID" 2>/dev/null' || kill -9 "$PROGRAM_PID"
    PROGRAM_PID=""
    tmx kill-server 2>/dev/null || true
    elapsed "$t0" "$t1" "$c0" "$c1"
}

# ---- The desktop window ----
start_x() {
    exec 3>"$WORK/display"
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1600x1000x24 >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    exec 3>&-
    until_true 10 test -s "$WORK/display" || { cat "$WORK/xvfb.log" >&2; exit 1; }
    export DISPLAY=":$(head -n 1 "$WORK/display")"
}
drawn_shows() { grep -qF -- "$1" "$WORK/drawn.txt" 2>/dev/null; }
key() { xdotool key --clearmodifiers "$1"; sleep 0.05; }
run_desktop() { # DATA UNITS: prints the seconds
    local data=$1 units=$2 t0 t1 c0 c1 window
    rm -f "$WORK/drawn.txt"
    (cd "$data" && exec env KESTRUM_UI=desktop KESTRUM_DRAWN="$WORK/drawn.txt" KESTRUM_DESKTOP_UNITS="$units" \
        taskset -c "$CORE" "$PROGRAM" >"$WORK/program.out" 2>&1) &
    PROGRAM_PID=$!
    until_true 20 drawn_shows "Use All FROM Letters" || { cat "$WORK/program.out" >&2; exit 1; }
    window=$(xdotool search --sync --onlyvisible --pid "$PROGRAM_PID" 2>/dev/null | head -n 1)
    xdotool windowfocus --sync "$window"
    key End; key BackSpace
    xdotool type --delay 20 -- "$FIND"
    key Tab
    xdotool type --delay 20 -- "$FROM"
    sleep 0.3
    c0=$(cpu_ticks "$PROGRAM_PID")
    t0=$(now)
    xdotool key --clearmodifiers Return
    until_true 120 drawn_shows "Searching Completed" || { echo "the window's search did not end" >&2; exit 1; }
    t1=$(now)
    c1=$(cpu_ticks "$PROGRAM_PID")
    key Escape; sleep 0.3
    key alt+e
    until_true 10 eval '! kill -0 "$PROGRAM_PID" 2>/dev/null' || kill -9 "$PROGRAM_PID"
    wait "$PROGRAM_PID" 2>/dev/null || true
    PROGRAM_PID=""
    elapsed "$t0" "$t1" "$c0" "$c1"
}

case " $PLACES " in *" pixels "* | *" cells "*) start_x ;; esac
read -ra places <<<"$PLACES"
declare -A TIMES
echo "load before: $(uptime)"
for ((round = 0; round < RUNS; round++)); do
    for ((i = 0; i < ${#places[@]}; i++)); do
        place=${places[(i + round) % ${#places[@]}]}
        data="$WORK/data"
        rm -rf "$data" && mkdir -p "$data" && cp "$WORK/english.vcb" "$data/"
        case $place in
            terminal) read -r t cpu < <(run_terminal "$data") ;;
            pixels) read -r t cpu < <(run_desktop "$data" pixels) ;;
            cells) read -r t cpu < <(run_desktop "$data" cells) ;;
            *) echo "no such place: $place" >&2; exit 1 ;;
        esac
        printf 'round %d %-8s %.3f s  (the program busy %.2f s of it)\n' "$((round + 1))" "$place" "$t" "$cpu"
        TIMES[$place]+="$t "
    done
done
echo "load after: $(uptime)"
for place in "${places[@]}"; do
    tr ' ' '\n' <<<"${TIMES[$place]}" | sed '/^$/d' | sort -g |
        awk -v p="$place" '{ v[NR] = $1 } END {
            m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
            printf "%-8s median %.3f s  lowest %.3f  highest %.3f  (%d runs)\n", p, m, v[1], v[NR], NR }'
done
