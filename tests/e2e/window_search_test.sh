# Searching from the main window in a real terminal (tmux, 80x24), on the default dictionary:
# c?t shows cat among its results; a multi-word search with FROM letters passes through
# "Analysing Dictionaries" and runs long enough to be paused (the list shows what was found),
# resumed and ended with Exit and Yes; afterwards no temporary or subset file of the instance
# is left.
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
sleep 0.3

# One word: FIND holds "*" and has the focus.
keys BSpace
type_text "c?t"
keys Enter
wait_for "Searching Completed" 20
screen_text | grep -qE '(^|[^a-z])cat([^a-z]|$)' || { screen_text >&2; fail "cat is not among the results of c?t"; }
keys Escape
wait_gone "Searching Completed"
expect_eq "files left after the one-word search" "" "$(leftovers)"

# Three free words from 17 letters: subsets first, then a search that takes a while.
keys End BSpace BSpace BSpace
type_text "* * *"
keys Tab
type_text "painterslodgecubs"
keys Enter
seen=""
for ((i = 0; i < 600; i++)); do
    if screen_text | grep -qF "Analysing Dictionaries"; then seen=yes; break; fi
    screen_text | grep -qF "Searching" && break
    sleep 0.01
done
[ -n "$seen" ] || fail "the multi-word search did not pass through Analysing Dictionaries"
wait_for "Searching" 20
wait_gone "Analysing Dictionaries"
[ -n "$(cd "$data" && ls -1 -- *.{} 2>/dev/null)" ] || fail "no subset file was written"

# Pause once the search runs (before its first yield the window is only waiting to start).
for ((i = 0; i < 200; i++)); do
    screen_text | grep -qE 'Matches Found:[ -]*[1-9]' && break
    sleep 0.05
done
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
for ((i = 0; i < 100; i++)); do [ -z "$(cd "$data" && ls -1 -- *.tmp 2>/dev/null)" ] && break; sleep 0.05; done
[ -z "$(cd "$data" && ls -1 -- *.tmp 2>/dev/null)" ] || fail "the temporary results file was left after Exit"

keys M-e
status=$(wait_exit 10)
expect_eq "exit status" 0 "$status"
expect_eq "files of the instance left after the program" "" "$(leftovers)"
echo "ok"
