# Helpers of the whole-program tests of the desktop window: an X server of the test's own (Xvfb
# on a display it picks itself), the program in a window there, real X input through xdotool,
# and what the program drew read back from the file it is told to keep (KESTRUM_DRAWN: the
# window's title, the cell size, the shapes and the screen's text). Sourced after lib.sh.
#
# Waits poll the drawn file with deadlines, as the terminal tests poll their pane. A screenshot
# of each step goes to $KESTRUM_BUILD/desktop-screens/.
for tool in Xvfb xdotool import xprop xclip; do
    command -v "$tool" >/dev/null 2>&1 ||
        fail "$tool is not installed (Debian packages xvfb, xdotool, imagemagick, x11-utils, xclip)"
done
# (Those of a run with the window a grid of cells, KESTRUM_DESKTOP_UNITS=cells, go to
# desktop-screens/cells/.)
SCREENS="$KESTRUM_BUILD/desktop-screens"
case "${KESTRUM_DESKTOP_UNITS:-}" in [Cc][Ee][Ll][Ll][Ss]) SCREENS="$SCREENS/cells" ;; esac
mkdir -p "$SCREENS"
RUN=0

# start_x: an X server on a free display; Xvfb chooses the number and writes it to the pipe.
start_x() {
    exec 3>"$WORK/display"
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1600x1000x24 >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    exec 3>&-
    E2E_AT_EXIT+=("kill $XVFB_PID")
    poll 10 test -s "$WORK/display" || { cat "$WORK/xvfb.log" >&2; fail "Xvfb did not start"; }
    export DISPLAY=":$(head -n 1 "$WORK/display")"
}

# start_desktop DIR [ENV=VALUE...]: the program in DIR in its desktop window; waits for its
# first frame. Each start is a run of its own (RUN counts them), with its own drawn file, pid,
# exit status and window; use_run N makes an earlier run the one the helpers below act on.
declare -A RUN_PID RUN_WINDOW
start_desktop() {
    local dir=$1; shift
    RUN=$((RUN + 1))
    local run=$RUN
    DRAWN="$WORK/drawn.$run.txt"
    # In a sanitizer build every fault is still reported, but not the allocations that the
    # desktop's own libraries (the session bus, X, fontconfig) keep until the process ends:
    # the fast unwinder cannot follow their stacks to tell them from ours. The program's own
    # memory is checked for leaks by the headless tests and the valgrind session.
    # Its exit status lands in $WORK/status.N, written last.
    (
        cd "$dir" || exit 1
        env ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" KESTRUM_UI=desktop \
            KESTRUM_DRAWN="$DRAWN" "$@" "$PROGRAM" >"$WORK/program.$run.out" 2>&1 &
        echo $! >"$WORK/pid.$run"
        wait $! && rc=0 || rc=$?
        echo "$rc" >"$WORK/status.$run"
    ) &
    poll 10 test -s "$WORK/pid.$run" || fail "the program did not start"
    PROGRAM_PID=$(cat "$WORK/pid.$run")
    E2E_AT_EXIT+=("kill -9 $PROGRAM_PID")
    poll 20 test -s "$DRAWN" || { cat "$WORK/program.$run.out" >&2; fail "the program drew no frame"; }
    WINDOW=$(xdotool search --sync --onlyvisible --pid "$PROGRAM_PID" 2>/dev/null | head -n 1)
    [ -n "$WINDOW" ] || fail "no window of the program"
    RUN_PID[$run]=$PROGRAM_PID
    RUN_WINDOW[$run]=$WINDOW
    xdotool windowfocus --sync "$WINDOW"
}
use_run() {
    RUN=$1
    DRAWN="$WORK/drawn.$RUN.txt"
    PROGRAM_PID=${RUN_PID[$RUN]}
    WINDOW=${RUN_WINDOW[$RUN]}
    xdotool windowfocus --sync "$WINDOW"
}

drawn_text() { sed -n '/^screen:$/,$p' "$DRAWN" 2>/dev/null | tail -n +2; }
# The lines drawn in proportion (help text, message boxes), whole: their cells hold only what
# fits in them.
drawn_lines() { sed -nE 's/^shape: text .* says "(.*)"$/\1/p' "$DRAWN" 2>/dev/null; }
drawn_field() { sed -n "s/^$1: //p" "$DRAWN" 2>/dev/null | head -n 1; }
shows() {
    local all
    all=$(drawn_text; drawn_lines)
    grep -qF -- "$1" <<<"$all"
}
lacks() { ! shows "$1"; }
title_is() { [ "$(drawn_field title)" = "$1" ]; }
has_shape() { grep -qE "^shape: $1( |$)" "$DRAWN" 2>/dev/null; }

# KESTRUM_E2E_GO_ON=1 (for looking at a run, never for the suite) makes a wait that fails say so
# and go on, so that the screenshots show how far each later step gets.
wait_failed() {
    if [ -n "${KESTRUM_E2E_GO_ON:-}" ]; then
        echo "FAILED (going on): $1" >&2
        return 0
    fi
    drawn_text >&2
    fail "$1"
}
wait_for() {
    poll "${2:-15}" shows "$1" && return 0
    wait_failed "the window does not show \"$1\""
}
wait_gone() {
    poll "${2:-15}" lacks "$1" && return 0
    wait_failed "the window still shows \"$1\""
}
wait_until() { # MESSAGE SECONDS COMMAND...
    local message=$1 limit=$2; shift 2
    poll "$limit" "$@" && return 0
    wait_failed "$message"
}

# keys KEY...: X key names (Return, Escape, alt+s, F1...), one after another, as real input
# (the X test extension) to the window that has the focus.
keys() {
    local k
    for k in "$@"; do xdotool key --clearmodifiers "$k"; sleep 0.05; done
}
type_text() { xdotool type --delay 20 -- "$1"; }

# cell_size: "W H" of a cell in pixels, from the drawn file.
cell_size() { drawn_field window | sed -E 's/.* cells of ([0-9]+)x([0-9]+) .*/\1 \2/'; }
# in_pixels: whether the window is a screen of pixels (unless KESTRUM_DESKTOP_UNITS=cells): its shapes
# are then in pixels, and its text is kept as runs at the pixels where they begin.
in_pixels() { [ "$(drawn_field units)" = pixels ]; }
# position_of TEXT: "X Y" (cells) of the first place the window shows TEXT; on a screen of pixels
# the pixel of its first character (the run's first pixel, moved on by the average character
# for each character before TEXT in the run).
position_of() {
    if in_pixels; then
        local cw
        read -r cw _ < <(cell_size)
        sed -nE 's/^text: ([0-9]+),([0-9]+) "(.*)" ends [0-9]+$/\1 \2 \3/p' "$DRAWN" |
            awk -v t="$1" -v cw="$cw" '{ x = $1; y = $2; s = substr($0, length($1) + length($2) + 3)
                                         i = index(s, t); if (i) { print x + (i - 1) * (cw - 2), y; exit } }'
        return
    fi
    drawn_text | awk -v t="$1" '{ i = index($0, t); if (i) { print i - 1, NR - 1; exit } }'
}
# click_cell X Y [CLICKS]: the left button in the middle of cell (X, Y).
click_cell() {
    local cw ch
    read -r cw ch < <(cell_size)
    xdotool mousemove --window "$WINDOW" $(($1 * cw + cw / 2)) $(($2 * ch + ch / 2)) click --repeat "${3:-1}" --delay 80 1
    sleep 0.1
}
# click_text TEXT [CLICKS]: clicks the middle of the first character of TEXT.
click_text() {
    local x y
    read -r x y < <(position_of "$1")
    [ -n "$y" ] || { drawn_text >&2; fail "nothing to click: the window does not show \"$1\""; }
    if in_pixels; then
        local ch
        read -r _ ch < <(cell_size)
        xdotool mousemove --window "$WINDOW" $((x + 2)) $((y + ch / 2)) click --repeat "${2:-1}" --delay 80 1
        sleep 0.1
        return
    fi
    click_cell "$x" "$y" "${2:-1}"
}

# screenshot NAME: the whole X screen as $SCREENS/NAME.png.
screenshot() { import -window root "$SCREENS/$1.png" 2>/dev/null || fail "no screenshot $1"; }

# wait_exit [SECONDS]: waits for the program to end; prints its status.
wait_exit() {
    poll "${1:-15}" test -s "$WORK/status.$RUN" && { cat "$WORK/status.$RUN"; return 0; }
    drawn_text >&2
    fail "the program did not end"
}
