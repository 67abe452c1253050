# Searching from the main window in a real terminal (tmux, 80x24), on the default dictionary:
# c?t shows cat among its results; the long list of c* is browsed with Page Down and End; a
# multi-word search with FROM letters passes through "Analysing Dictionaries" and runs long
# enough to be paused (the list shows what was found), resumed and ended with Exit and Yes;
# afterwards no temporary or subset file of the instance is left.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/terminal_lib.sh"
PROGRAM="$KESTRUM_BUILD/source/app/kestrum"
[ -x "$PROGRAM" ] || fail "no program at $PROGRAM"
LIST=/usr/share/dict/american-english
[ -f "$LIST" ] || fail "no default word list at $LIST (Debian package wamerican)"

data="$WORK/data"
mkdir -p "$data"
"$CLI" mkdict -o "$data/english.vcb" "$LIST" >/dev/null 2>&1 || fail "mkdict failed"

# The instance's own files: the temporary results file and the subset files.
leftovers() { (cd "$data" && ls -1 -- *.tmp *.{} 2>/dev/null) || true; }

mkdir -p "$WORK/run"
start_in_terminal "$data" env XDG_RUNTIME_DIR="$WORK/run" "$PROGRAM"
wait_for "Kestrum for Windows"
wait_for "Search"

# One word: FIND holds "*" and has the focus.
keys BSpace
type_text "c?t"
wait_for "c?t"
keys Enter
wait_for "Searching Completed" 20
shows_cat() { screen_text | grep -qE '(^|[^a-z])cat([^a-z]|$)'; }
wait_until "cat is not among the results of c?t" 15 shows_cat
keys Escape
wait_gone "Searching Completed"
expect_eq "files left after the one-word search" "" "$(leftovers)"

# A list longer than the window: Page Down and End move in it. The list shows the records in
# the order kestrum-cli gives them, three to a row.
mapfile -t records < <("$CLI" search -C "$data" 'c*' 2>/dev/null)
[ "${#records[@]}" -gt 100 ] || fail "c* found only ${#records[@]} words"
# list_row N: the screen row (0-based) that shows list row N (records 3N to 3N+2), if any.
list_row() {
    local first=$(($1 * 3)) pattern="(^|[ |])" i
    for ((i = first; i < first + 3 && i < ${#records[@]}; i++)); do pattern+="${records[i]} +"; done
    screen_text | grep -nE -- "${pattern% +}( |\$)" | head -n 1 | cut -d: -f1 | awk '{ print $1 - 1 }'
}
list_row_at() { [ "$(list_row "$1")" = "$2" ]; }
list_row_shown() { [ -n "$(list_row "$1")" ]; }
keys End BSpace BSpace BSpace
type_text "c*"
wait_for "c*"
keys Enter
wait_for "Searching Completed" 20
wait_until "the list does not start with ${records[*]:0:3}" 15 list_row_shown 0
top=$(list_row 0)
shown=0
while [ -n "$(list_row "$shown")" ]; do shown=$((shown + 1)); done
[ "$shown" -ge 3 ] || fail "the list shows only $shown rows"
# The first Page Down moves the selection to the last row shown; the second shows that row at
# the top.
keys NPage NPage
wait_until "Page Down did not bring list row $((shown - 1)) to the top" 15 list_row_at "$((shown - 1))" "$top"
# End: the last row at the bottom, the first rows gone.
last=$(((${#records[@]} - 1) / 3))
keys End
wait_until "End did not show the last row of the list at the bottom" 15 list_row_at "$last" "$((top + shown - 1))"
[ -z "$(list_row "$((shown - 1))")" ] || fail "End left an earlier page of the list on the screen"
keys Escape
wait_gone "Searching Completed"

# Three free words from 17 letters: subsets first, then a search that takes a while.
keys End BSpace BSpace BSpace
type_text "* * *"
keys Tab
type_text "painterslodgecubs"
keys Enter
# The subset step is short: the screen is read as often as it can be until the search begins.
seen=""
end=$((SECONDS + 10 * E2E_PATIENCE))
while [ "$SECONDS" -lt "$end" ]; do
    screen=$(screen_text)
    if grep -qF "Analysing Dictionaries" <<<"$screen"; then seen=yes; break; fi
    grep -qF "Searching" <<<"$screen" && break
done
[ -n "$seen" ] || fail "the multi-word search did not pass through Analysing Dictionaries"
wait_for "Searching" 20
wait_gone "Analysing Dictionaries"
[ -n "$(cd "$data" && ls -1 -- *.{} 2>/dev/null)" ] || fail "no subset file was written"

# Pause once the search runs (before its first yield the window is only waiting to start).
found_some() { screen_text | grep -qE 'Matches Found:[ -]*[1-9]'; }
wait_until "the search found nothing to pause on" 10 found_some
keys M-p
wait_for "Searching Paused" 10
wait_for "Resume"
# The list shows matches of three words each.
screen_text | grep -qE '\|  [a-z]+ [a-z]+ [a-z]+ ' || { screen_text >&2; fail "the paused list shows no matches"; }
[ -n "$(cd "$data" && ls -1 -- *.tmp 2>/dev/null)" ] || fail "no temporary results file while paused"

keys M-r
wait_gone "Searching Paused"
wait_for "Pause"
keys Escape
wait_for "Do You Really Want to End Search?"
keys Enter
wait_gone "Do You Really Want to End Search?"
wait_gone "Matches Found"
no_temporary() { [ -z "$(cd "$data" && ls -1 -- *.tmp 2>/dev/null)" ]; }
wait_until "the temporary results file was left after Exit" 10 no_temporary

keys M-e
status=$(wait_exit 10)
expect_eq "exit status" 0 "$status"
expect_eq "files of the instance left after the program" "" "$(leftovers)"
echo "ok"
