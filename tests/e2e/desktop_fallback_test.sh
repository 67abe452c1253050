# Asked for the desktop window where there is no display, the program says why and runs in the
# terminal instead, as usual, and ends normally; a KESTRUM_UI it does not know is refused with a
# message before anything is drawn.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/terminal_lib.sh"
PROGRAM="$KESTRUM_BUILD/source/app/kestrum"
[ -x "$PROGRAM" ] || fail "no program at $PROGRAM"

data="$WORK/data"
mkdir -p "$data"
printf '%s\n' cat cot dog > "$WORK/words.txt"
"$CLI" mkdict -o "$data/small.vcb" "$WORK/words.txt" >/dev/null 2>&1 || fail "mkdict failed"

# No DISPLAY or WAYLAND_DISPLAY here (lib.sh): the desktop cannot open.
start_in_terminal "$data" env KESTRUM_UI=desktop XDG_RUNTIME_DIR="$WORK/run" "$PROGRAM"
wait_for "Kestrum for Windows"
wait_for "Search"
keys M-e
expect_eq "exit status" 0 "$(wait_exit 10)"
# The terminal is given back: the reason stands above the shell's prompt.
wait_for "kestrum: the desktop window cannot open"
wait_for "running in the terminal"
terminal_restored

out=$(cd "$data" && KESTRUM_UI=window "$PROGRAM" </dev/null 2>&1) && fail "KESTRUM_UI=window was accepted"
expect_eq "message for an unknown KESTRUM_UI" 'kestrum: KESTRUM_UI must be "terminal" or "desktop", not "window"' "$out"
echo ok
