# The program in a Wayland window: weston as the compositor, the program on SDL's wayland
# driver with no X display of its own, driven with real input. Weston runs on an X server of
# the test's own (its x11 backend, software-rendered, with its kiosk shell: no panel, the
# program's window filling weston's), since its headless backend offers no seat and SDL's
# wayland driver does not start without one; the X input goes to weston, which passes it to the
# program as Wayland input. The window appears with the main window's caption and its shapes,
# c?t is searched and cat shown in the results list, and Exit ends the program in order.
# Skipped where weston is not installed.
. "$(dirname "$0")/lib.sh"
command -v weston >/dev/null 2>&1 || { echo "SKIP: weston is not installed (Debian package weston)"; exit 77; }
. "$(dirname "$0")/desktop_lib.sh"
PROGRAM="$KESTRUM_BUILD/source/app/kestrum"
[ -x "$PROGRAM" ] || fail "no program at $PROGRAM"
LIST=/usr/share/dict/american-english
[ -f "$LIST" ] || fail "no default word list at $LIST (Debian package wamerican)"

data="$WORK/data"
mkdir -p "$data"
"$CLI" mkdict -o "$data/english.vcb" "$LIST" >/dev/null 2>&1 || fail "mkdict failed"
printf 'owl\r\n' >"$data/kestrum.usr"
cp "$KESTRUM_SOURCE/resources/kestrum.hlp" "$data/kestrum.hlp"

start_x
# Weston with a runtime directory and a socket of the test's own.
mkdir -m 700 "$WORK/wayland"
SOCKET="kestrum-e2e-wayland-$$"
XDG_RUNTIME_DIR="$WORK/wayland" weston --no-config --backend=x11-backend.so --use-pixman --shell=kiosk-shell.so --socket="$SOCKET" \
    --width=1200 --height=800 --idle-time=0 >"$WORK/weston.log" 2>&1 &
E2E_AT_EXIT+=("kill $!")
poll 15 test -S "$WORK/wayland/$SOCKET" || { cat "$WORK/weston.log" >&2; fail "weston did not start"; }
weston_window() { xwininfo -root -children 2>/dev/null | sed -nE 's/^ +(0x[0-9a-f]+) "Weston Compositor.*/\1/p' | head -n 1; }
poll 10 test -n "$(weston_window)" || fail "weston has no window on the X server"
WINDOW=$(weston_window)

RUN=1
DRAWN="$WORK/drawn.$RUN.txt"
(
    cd "$data" || exit 1
    env -u DISPLAY ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" KESTRUM_UI=desktop \
        SDL_VIDEODRIVER=wayland WAYLAND_DISPLAY="$SOCKET" XDG_RUNTIME_DIR="$WORK/wayland" KESTRUM_DRAWN="$DRAWN" \
        "$PROGRAM" >"$WORK/program.$RUN.out" 2>&1 &
    echo $! >"$WORK/pid.$RUN"
    wait $! && rc=0 || rc=$?
    echo "$rc" >"$WORK/status.$RUN"
) &
poll 10 test -s "$WORK/pid.$RUN" || fail "the program did not start"
E2E_AT_EXIT+=("kill -9 $(cat "$WORK/pid.$RUN")")
poll 20 test -s "$DRAWN" || { cat "$WORK/program.$RUN.out" >&2; fail "the program drew no frame"; }
expect_eq "the video driver" wayland "$(drawn_field driver)"
wait_until "the window is not titled after the main window" 15 title_is "Kestrum for Windows"
wait_for "Use All FROM Letters"
for shape in frame button check sunken droparrow; do
    has_shape "$shape" || { cat "$DRAWN" >&2; fail "the main window has no $shape drawn"; }
done
xdotool windowfocus --sync "$WINDOW"
screenshot wayland-01-main-window

# Typed into FIND through weston, searched with Enter.
click_text "Find"
keys End shift+Home
type_text "c?t"
wait_for "c?t"
keys Return
shows_cat() { drawn_text | grep -qE '\bcat\b'; }
wait_until "the results list does not show cat" 20 shows_cat
wait_for "Searching Completed" 20
screenshot wayland-02-results-of-c-t
keys Escape
wait_gone "Searching Completed"
keys alt+e
expect_eq "exit status" 0 "$(wait_exit 15)"
echo ok
