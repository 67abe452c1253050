# The file dialogs in the program, in a real terminal (tmux, 80x24): Save As after a search, with
# the default extension added and the question before an existing file is replaced; then View
# with the Open dialog, choosing the saved file by a double click in its list, and View of a FIFO,
# which is refused at once.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/terminal_lib.sh"
PROGRAM="$KESTRUM_BUILD/source/app/kestrum"
[ -x "$PROGRAM" ] || fail "no program at $PROGRAM"

data="$WORK/data"
mkdir -p "$data/files"
printf '%s\n' cat cot dog god act > "$WORK/words.txt"
"$CLI" mkdict -o "$data/small.vcb" "$WORK/words.txt" >/dev/null 2>&1 || fail "mkdict failed"

start_in_terminal "$data" "$PROGRAM"
wait_for "Search"
type_text "c?t"
keys Enter
wait_for "Searching Completed" 30
wait_for "cat  cot"

# Save As: the name typed without extension gets ".kst".
keys M-s
wait_for "Save Kestrum Results"
wait_for "Kestrum Files (*.kst)"
type_text "mine"
keys Enter
wait_gone "Save Kestrum Results"
[ -s "$data/files/mine.kst" ] || fail "files/mine.kst was not saved"
size=$(stat -c %s "$data/files/mine.kst")

# Saving onto it again asks first; No keeps the dialog open, Escape leaves it.
keys M-s
wait_for "Save Kestrum Results"
wait_for "mine.kst"
type_text "mine"
keys Enter
wait_for "already exists"
keys n
wait_gone "already exists"
wait_for "Save Kestrum Results"
keys Escape
wait_gone "Save Kestrum Results"
expect_eq "size of the saved file after No" "$size" "$(stat -c %s "$data/files/mine.kst")"

# Back in the main window, View: the Open dialog lists the saved file; a double click opens it.
keys Escape
wait_gone "Searching Completed"
keys BSpace BSpace BSpace
keys M-v
wait_for "View Kestrum File"
read -r x y < <(position_of "mine.kst")
[ -n "$y" ] || { screen_text >&2; fail "the Open dialog does not list mine.kst"; }
double_click "$((x + 1))" "$y"
wait_for "View Search Results"
wait_for "cat  cot"
keys Escape
wait_gone "View Search Results"
wait_for "c?t"  # the viewed search's FIND is back in the form

# View of a FIFO: refused with a message at once, not frozen until a writer comes.
mkfifo "$data/files/pipe.kst"
keys M-v
wait_for "View Kestrum File"
type_text "pipe.kst"
keys Enter
wait_for "Unable to Open Output File." 10
keys Enter
wait_gone "Unable to Open Output File."
[ -p "$data/files/pipe.kst" ] || fail "the FIFO is not a FIFO any more"
keys M-e
expect_eq "exit status" 0 "$(wait_exit)"
terminal_restored
echo ok
