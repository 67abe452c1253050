# The program in a real terminal (tmux, 80x24): keys and typing, mouse clicks, the system menu,
# minimising to an icon at the bottom and restoring it with a double click, dragging the caption,
# Move from the keyboard, a resized terminal, F1 and the help window (links, Back, sizing it by
# its corner), and the terminal given back clean after a normal
# exit, a request to end (SIGTERM) and a crash (SIGSEGV); then the look without colour.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/terminal_lib.sh"
PROGRAM="$KESTRUM_BUILD/source/app/kestrum"
[ -x "$PROGRAM" ] || fail "no program at $PROGRAM"

data="$WORK/data"
mkdir -p "$data"
printf '%s\n' cat act tac dog god > "$WORK/words.txt"
"$CLI" mkdict -o "$data/small.vcb" "$WORK/words.txt" >/dev/null 2>&1 || fail "mkdict failed"
cp "$KESTRUM_SOURCE/resources/kestrum.hlp" "$data/"

# ---- A session with keys and the mouse ----
start_in_terminal "$data" "$PROGRAM"
wait_for "Kestrum for Windows"
wait_for "Search"
[ "$(tmx display -p -t "$TMUX_PANE" '#{alternate_on}')" = 1 ] || fail "the program is not on the alternate screen"

# Typing: FIND has the focus with "*" selected; the caret follows the text.
type_text "c?t"
wait_for "c?t"
read -r fx fy < <(position_of "c?t")
expect_eq "caret after the typed text" "$((fx + 3)),$fy" "$(tmx display -p -t "$TMUX_PANE" '#{cursor_x},#{cursor_y}')"
keys Left Left
expect_eq "caret after two Left keys" "$((fx + 1)),$fy" "$(tmx display -p -t "$TMUX_PANE" '#{cursor_x},#{cursor_y}')"
keys End

# A click on a check box toggles it.
read -r x y < <(position_of "[X] Use All FROM Letters")
[ -n "$y" ] || { screen_text >&2; fail "no checked Use All FROM Letters box"; }
click "$((x + 1))" "$y"
wait_for "[ ] Use All FROM Letters"

# The system menu, from the keyboard, and minimising to an icon on the bottom row.
keys M-Space
wait_for "Minimize"
wait_for "Move"
keys n
wait_gone "Kestrum for Windows"
icon=$(screen_text | sed -n 24p)
echo "$icon" | grep -q '[^ ]' || { screen_text >&2; fail "no icon on the bottom row"; }
ix=$(echo "$icon" | awk '{ match($0, /[^ ]/); print RSTART - 1 }')
sleep 0.6  # so that the double click is not paired with the last click
double_click "$((ix + 1))" 23
wait_for "Use All FROM Letters"
wait_for "Kestrum for Windows"

# Dragging the caption moves the window.
read -r cx cy < <(position_of "Kestrum for Windows")
sleep 0.6
drag "$cx" "$cy" "$cx" "$((cy + 2))"
expect_eq "caption row after the drag" "$((cy + 2))" "$(row_of "Kestrum for Windows")"

# Move from the system menu, with the keyboard: two rows down.
keys M-Space
wait_for "Move"
keys m Down Down Enter
sleep 0.3
expect_eq "caption row after Move" "$((cy + 4))" "$(row_of "Kestrum for Windows")"
keys M-Space
wait_for "Move"
keys m Up Up Up Up Enter
sleep 0.3

# A smaller terminal: the window is moved back within reach.
tmx resize-window -t kestrum -x 60 -y 16
sleep 0.5
row=$(row_of "Kestrum for Windows")
[ -n "$row" ] && [ "$row" -lt 15 ] || { screen_text >&2; fail "the caption is out of reach after the resize"; }
tmx resize-window -t kestrum -x 80 -y 24
sleep 0.5

# F1 opens the help contents; Tab and Enter follow a link; Backspace goes back; Escape closes.
keys F1
wait_for "Help - Kestrum Help Contents"
keys Tab Enter
wait_for "Help - The search form"
keys BSpace
wait_for "Help - Kestrum Help Contents"
# Sizing the help window by its corner: the text is laid out again in the new width.
read -r hx hy < <(screen_text | awk 'NR > 1 { i = index($0, "/"); if (i) { print i - 1, NR - 1; exit } }')
[ -n "$hy" ] || { screen_text >&2; fail "no sizing corner on the help window"; }
sleep 0.6
drag "$hx" "$hy" "$((hx - 20))" "$((hy - 4))"
wait_for "| anagram or a letter game."
# Size from the system menu, with the keyboard: five columns wider again.
keys M-Space
wait_for "Size"
keys s Right Right Right Right Right Enter
sleep 0.3
read -r sx sy < <(screen_text | awk 'NR > 1 { i = index($0, "/"); if (i) { print i - 1, NR - 1; exit } }')
expect_eq "help window corner after Size" "$((hx - 15)),$((hy - 4))" "$sx,$sy"
keys Escape
wait_gone "Help - "
wait_for "Kestrum for Windows"

keys M-e
expect_eq "exit status after Exit" 0 "$(wait_exit)"
terminal_restored
tmx kill-server

# ---- A request to end, then a crash ----
for signal in TERM SEGV; do
    rm -f "$WORK/status"
    start_in_terminal "$data" "$PROGRAM"
    wait_for "Kestrum for Windows"
    pid=$(program_pid)
    [ -n "$pid" ] || fail "no process for the program"
    kill "-$signal" "$pid"
    status=$(wait_exit)
    case $signal in
        TERM) expect_eq "exit status after SIGTERM" 0 "$status" ;;
        SEGV) expect_eq "exit status after SIGSEGV" 139 "$status" ;;
    esac
    terminal_restored
    tmx kill-server
done

# ---- Colours, and a readable look without them ----
rm -f "$WORK/status"
start_in_terminal "$data" "$PROGRAM"
wait_for "Search"
sleep 0.3
[ -n "$(colour_codes)" ] || fail "no colours on a terminal that has them"
keys M-e
wait_exit >/dev/null
tmx kill-server

rm -f "$WORK/status"
start_in_terminal "$data" env NO_COLOR=1 "$PROGRAM"
wait_for "Search"
sleep 0.3
codes=$(colour_codes)
[ -z "$codes" ] || fail "colour codes with NO_COLOR set: $(echo $codes)"
row_attrs "Kestrum for Windows" | grep -qE $'\e\\[([0-9]+;)*7(;[0-9]+)*m\\[-\\] +Kestrum for Windows' ||
    fail "the active caption is not in reverse video without colour"
row_attrs "Suppress Permutations" | grep -qE $'\e\\[([0-9]+;)*2(;[0-9]+)*m\\[ \\]' ||
    fail "the disabled check box is not dim without colour"
row_attrs "From" | grep -qE $'\e\\[([0-9]+;)*4(;[0-9]+)*m {20}' ||
    fail "the empty FROM field is not underlined without colour"
keys M-e
expect_eq "exit status without colour" 0 "$(wait_exit)"
terminal_restored
echo ok
