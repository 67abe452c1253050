# The program in a real terminal (tmux, 80x24), where the keyboard goes: a Help button brings
# the help window up on top and Escape closes only it; without the help file, F1's message is
# answered from the keyboard and the keys then go back to the window F1 was pressed in; an
# accented letter typed into a filtered field is refused with a beep; a plain letter in the
# results list presses no button and Delete asks first; a maximised results window follows the
# terminal when it shrinks back from 120x40 to 80x24.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/terminal_lib.sh"
set -f
PROGRAM="$KESTRUM_BUILD/source/app/kestrum"
[ -x "$PROGRAM" ] || fail "no program at $PROGRAM"

running() { [ ! -s "$WORK/status" ]; }
still_running() { sleep 0.3; running || { screen_text >&2; fail "the program ended: $1"; }; }
# Bells the terminal has heard since the start of the session.
bells() { [ -f "$WORK/bells" ] && wc -l <"$WORK/bells" || echo 0; }
start() {
    rm -f "$WORK/status" "$WORK/bells"
    start_in_terminal "$@"
    tmx set-option -g monitor-bell on
    tmx set-hook -g alert-bell "run-shell 'echo bell >>$WORK/bells'"
}
# The text of the row that shows LABEL, from LABEL on.
row_after() { screen_text | grep -F -- "$1" | head -n 1 | sed "s/.*$1//"; }
find_holds() { row_after "|Find" | grep -qE "^ +$1 "; }
new_word_holds() { row_after "Enter Word to be Added:" | grep -qE "^ *$1"; }
top_row_shows() { screen_text | sed -n 1p | grep -qF -- "$1"; }
exit_on_screen() { screen_text | sed -n 1,24p | grep -qF "< Exit >"; }

data="$WORK/data"
mkdir -p "$data/files"
printf '%s\n' cat act tac dog god cot cut > "$WORK/words.txt"
"$CLI" mkdict -o "$data/small.vcb" "$WORK/words.txt" >/dev/null 2>&1 || fail "mkdict failed"
"$CLI" search -C "$data" -q -o files/kept.kst 'c?t' 2>/dev/null || fail "no saved results file"
cp "$KESTRUM_SOURCE/resources/kestrum.hlp" "$data/"

# ---- With the help file ----
start "$data" "$PROGRAM"
wait_for "Search"

# Alt+H: the help window on top with the keyboard; letters stay there; Escape closes only it.
keys M-h
wait_for "Help - The search form"
wait_for "The search form is Kestrum's main window"
type_text "zz"
keys Escape
wait_gone "Help - "
still_running "Escape after Alt+H"
wait_for "Use All FROM Letters"
lacks "zz" || fail "the letters typed in the help window reached the main window"

# An accented letter in FIND: refused with a beep, the field unchanged.
before=$(bells)
type_text "é"
wait_until "no beep for an accented letter in FIND" 15 test "$(bells)" -gt "$before"
type_text "ab"
wait_until "FIND does not hold ab" 15 find_holds ab
keys M-c  # Clear All: FIND back to *

# View a saved file: a plain d in the list presses nothing; Alt+D asks first, No keeps it.
keys M-v
wait_for "View Kestrum File"
type_text "kept.kst"
keys Enter
wait_for "View Search Results"
wait_for "cat"
type_text "d"
still_running "d in the list"
shows "View Search Results" || { screen_text >&2; fail "d in the list closed the results window"; }
lacks "kept.kst?" || { screen_text >&2; fail "d in the list asked to delete"; }
[ -f "$data/files/kept.kst" ] || fail "d in the list deleted the file"
keys M-d
wait_for "kept.kst?"
keys Enter  # No is the default
wait_gone "kept.kst?"
[ -f "$data/files/kept.kst" ] || fail "No deleted the file"
shows "View Search Results" || { screen_text >&2; fail "No closed the results window"; }
keys Escape
wait_gone "View Search Results"

# A maximised results window follows the terminal back from 120x40 to 80x24.
tmx resize-window -t kestrum -x 120 -y 40
keys Enter
wait_for "Searching Completed"
keys M-Space
wait_for "Maximize"
keys x
wait_until "the results window is not maximised" 15 top_row_shows "Searching Completed"
tmx resize-window -t kestrum -x 80 -y 24
wait_until "the results window's Exit is off the screen after the shrink" 15 exit_on_screen
keys Escape
wait_gone "Searching Completed"
keys M-e
expect_eq "exit status" 0 "$(wait_exit)"
terminal_restored
tmx kill-server

# ---- Without the help file ----
rm "$data/kestrum.hlp"
start "$data" "$PROGRAM"
wait_for "Search"
# F1 in the main window: one message, answered with Enter.
keys F1
wait_for "cannot be opened"
keys Enter
wait_gone "cannot be opened"
still_running "F1's message answered in the main window"
lacks "cannot be opened" || fail "F1 showed its message twice"
# In Add New Word: after the message the keys go to the dialog, and Escape closes it.
keys M-n
wait_for "Add New Word"
keys F1
wait_for "cannot be opened"
keys Enter
wait_gone "cannot be opened"
type_text "ab"
wait_until "the letters did not go into the Add New Word field" 15 new_word_holds ab
keys Escape
wait_gone "Add New Word"
still_running "Escape in Add New Word"
# In the results window: Escape exits it after the message.
keys Enter
wait_for "Searching Completed"
keys F1
wait_for "cannot be opened"
keys Enter
wait_gone "cannot be opened"
keys Escape
wait_gone "Searching Completed"
still_running "Escape in the results window"
keys M-e
expect_eq "exit status without the help file" 0 "$(wait_exit)"
terminal_restored
echo ok
