# The program in a real terminal (tmux, 80x24): keys and typing, mouse clicks, the system menu,
# minimising to an icon at the bottom and restoring it with a double click, dragging the caption,
# Move from the keyboard, a resized terminal, F1 and the help window (links, Back, sizing it by
# its corner), and the terminal given back clean after a normal
# exit, a request to end (SIGTERM) and a crash (SIGSEGV); then the look without colour.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/terminal_lib.sh"
PROGRAM="$KESTRUM_BUILD/source/app/kestrum"
[ -x "$PROGRAM" ] || fail "no program at $PROGRAM"

caret_at() { [ "$(tmx display -p -t "$TMUX_PANE" '#{cursor_x},#{cursor_y}')" = "$1" ]; }
caption_at() { [ "$(row_of "Kestrum for Windows")" = "$1" ]; }
caption_above() { local row; row=$(row_of "Kestrum for Windows"); [ -n "$row" ] && [ "$row" -lt "$1" ]; }
# The program has drawn in the part of the screen that a terminal of COLUMNS x ROWS did not
# have (tmux keeps the old cells of the rows it kept, so those rows do not tell).
drawn_beyond() {
    screen_text | awk -v c="$1" -v r="$2" 'NR > r && length($0) > c { found = 1 } END { exit !found }'
}
# "X Y" of the sizing corner ("/") of the help window.
help_corner() { screen_text | awk 'NR > 1 { i = index($0, "/"); if (i) { print i - 1, NR - 1; exit } }'; }
corner_at() { [ "$(help_corner | tr ' ' ,)" = "$1" ]; }
has_colours() { [ -n "$(colour_codes)" ]; }
reverse_caption() {
    row_attrs "Kestrum for Windows" | grep -qE $'\e\\[([0-9]+;)*7(;[0-9]+)*m\\[-\\] +Kestrum for Windows'
}
dim_check_box() { row_attrs "Suppress Permutations" | grep -qE $'\e\\[([0-9]+;)*2(;[0-9]+)*m\\[ \\]'; }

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
wait_until "the caret is not after the typed text" 15 caret_at "$((fx + 3)),$fy"
keys Left Left
wait_until "the caret is not two places back after two Left keys" 15 caret_at "$((fx + 1)),$fy"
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
wait_gone "Use All FROM Letters"
icon=$(screen_text | sed -n 24p)
grep -q "Kestrum for Windows" <<<"$icon" || { screen_text >&2; fail "the icon does not show the whole caption"; }
grep -q '[^ ]' <<<"$icon" || { screen_text >&2; fail "no icon on the bottom row"; }
ix=$(echo "$icon" | awk '{ match($0, /[^ ]/); print RSTART - 1 }')
sleep 0.6  # so that the double click is not paired with the last click
double_click "$((ix + 1))" 23
wait_for "Use All FROM Letters"
wait_for "Kestrum for Windows"

# Dragging the caption moves the window.
read -r cx cy < <(position_of "Kestrum for Windows")
sleep 0.6
drag "$cx" "$cy" "$cx" "$((cy + 2))"
wait_until "the caption is not at row $((cy + 2)) after the drag" 15 caption_at "$((cy + 2))"

# Move from the system menu, with the keyboard: two rows down.
keys M-Space
wait_for "Move"
keys m Down Down Enter
wait_until "the caption is not at row $((cy + 4)) after Move" 15 caption_at "$((cy + 4))"
keys M-Space
wait_for "Move"
keys m Up Up Up Up Enter
wait_until "the caption is not back at row $cy after Move" 15 caption_at "$cy"

# A smaller terminal: the window is moved back within reach.
tmx resize-window -t kestrum -x 60 -y 16
wait_until "the caption is out of reach after the resize" 15 caption_above 15
tmx resize-window -t kestrum -x 80 -y 24
wait_until "the program did not draw across the larger terminal again" 15 drawn_beyond 60 16

# F1 opens the help contents; Tab and Enter follow a link; Backspace goes back; Escape closes.
keys F1
wait_for "Help - Kestrum Help Contents"
keys Tab Enter
wait_for "Help - The search form"
keys BSpace
wait_for "Help - Kestrum Help Contents"
# Sizing the help window by its corner: the text is laid out again in the new width.
read -r hx hy < <(help_corner)
[ -n "$hy" ] || { screen_text >&2; fail "no sizing corner on the help window"; }
sleep 0.6
drag "$hx" "$hy" "$((hx - 20))" "$((hy - 4))"
wait_for "| anagram or a letter game."
# Size from the system menu, with the keyboard: five columns wider again.
keys M-Space
wait_for "Size"
keys s Right Right Right Right Right Enter
wait_until "the help window's corner is not at $((hx - 15)),$((hy - 4)) after Size (at $(help_corner))" 15 \
    corner_at "$((hx - 15)),$((hy - 4))"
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
wait_until "no colours on a terminal that has them" 15 has_colours
keys M-e
wait_exit >/dev/null
tmx kill-server

rm -f "$WORK/status"
start_in_terminal "$data" env NO_COLOR=1 "$PROGRAM"
wait_for "Search"
# The form drawn whole first, then no colour anywhere in it.
wait_until "the active caption is not in reverse video without colour" 15 reverse_caption
wait_until "the disabled check box is not dim without colour" 15 dim_check_box
codes=$(colour_codes)
[ -z "$codes" ] || fail "colour codes with NO_COLOR set: $(echo $codes)"
row_attrs "From" | grep -qE $'\e\\[([0-9]+;)*4(;[0-9]+)*m {20}' ||
    fail "the empty FROM field is not underlined without colour"
keys M-e
expect_eq "exit status without colour" 0 "$(wait_exit)"
terminal_restored
echo ok
