# Keeping results in the program, in a real terminal (tmux, 80x24): a search, Save to a results
# file the user names (byte for byte what kestrum-cli saves for the same search), Exit; View of
# the saved file; Save ASCII writes the same report as kestrum-cli export of that file; Delete
# asks first and, on Yes, removes the viewed file and closes the window; the viewed search is
# then in the form, where Search repeats it.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/terminal_lib.sh"
PROGRAM="$KESTRUM_BUILD/source/app/kestrum"
[ -x "$PROGRAM" ] || fail "no program at $PROGRAM"

data="$WORK/data"
mkdir -p "$data" "$WORK/run"
printf '%s\n' cat act tac cot cut dog god > "$WORK/words.txt"
"$CLI" mkdict -o "$data/small.vcb" "$WORK/words.txt" >/dev/null 2>&1 || fail "mkdict failed"

start_in_terminal "$data" env XDG_RUNTIME_DIR="$WORK/run" "$PROGRAM"
wait_for "Kestrum for Windows"
wait_for "Search"

# FIND holds "*", selected: a one-word search for c?t.
type_text "c?t"
keys Enter
wait_for "Searching Completed" 20
wait_for "cat"

keys M-s
wait_for "Save Kestrum Results"
type_text "mine"
keys Enter
wait_file "$data/mine.kst"
wait_gone "Save Kestrum Results"
"$CLI" search -C "$data" -q -u -o "$WORK/cli.kst" "c?t" 2>/dev/null || fail "kestrum-cli search failed"
cmp -s "$data/mine.kst" "$WORK/cli.kst" || fail "the saved file differs from kestrum-cli's"

keys M-e
wait_gone "Searching Completed"
keys M-c   # Clear All: FIND is "*" again
wait_gone "c?t"

keys M-v
wait_for "View Kestrum File"
type_text "mine.kst"
keys Enter
wait_for "View Search Results"
wait_for "cat  cot  cut"

keys M-a
wait_for "Save Results as ASCII File"
type_text "mine"
keys Enter
wait_gone "Save as ASCII" 20
wait_file "$data/mine.asc"
"$CLI" export "$data/mine.kst" > "$WORK/cli.asc" 2>/dev/null || fail "kestrum-cli export failed"
cmp -s "$data/mine.asc" "$WORK/cli.asc" || fail "the ASCII file differs from kestrum-cli export"

keys M-d
wait_for "mine.kst?"   # Delete asks first
keys M-y
wait_gone "View Search Results"
[ ! -e "$data/mine.kst" ] || fail "Delete left the viewed file"
[ -e "$data/mine.asc" ] || fail "Delete removed the ASCII file"
wait_for "c?t"   # the viewed search is back in the form, and Search repeats it
keys Enter
wait_for "Searching Completed" 20
wait_for "cat  cot  cut"
keys M-e
wait_gone "Searching Completed"

keys M-e
status=$(wait_exit 10)
expect_eq "exit status" 0 "$status"
ls "$data" | grep -qiE '^[0-9a-f]+\.tmp$' && fail "a temporary results file was left behind"
echo "ok"
