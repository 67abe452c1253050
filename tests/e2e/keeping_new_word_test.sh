# Add New Word in the program, in a real terminal (tmux, 80x24): New Word opens the dialog, a
# word typed (capitals taken as lower case) is added, a word the dictionary holds is refused
# with message 2 and stays in the field, Escape closes the dialog; the word is then in kestrum.usr, in its order,
# the old list in kestrum.bak, and the next search (kestrum-cli search) finds it.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/terminal_lib.sh"
PROGRAM="$KESTRUM_BUILD/source/app/kestrum"
[ -x "$PROGRAM" ] || fail "no program at $PROGRAM"

data="$WORK/data"
mkdir -p "$data"
printf '%s\n' cat act dog > "$WORK/words.txt"
"$CLI" mkdict -o "$data/small.vcb" "$WORK/words.txt" >/dev/null 2>&1 || fail "mkdict failed"
printf 'at\r\nowl\r\nable\r\n' > "$data/kestrum.usr"

# A registry of instances of its own, so that other programs running meanwhile do not count.
mkdir -p "$WORK/run"
start_in_terminal "$data" env XDG_RUNTIME_DIR="$WORK/run" "$PROGRAM"
wait_for "Kestrum for Windows"
wait_for "Search"

keys M-n
wait_for "Add New Word"
wait_for "Enter Word to be Added:"
type_text "eMu"
typed() { screen_text | grep -qiF "emu"; }
wait_until "the typed word is not in the field" 15 typed
keys Enter
added=$(printf 'at\r\nemu\r\nowl\r\nable\r\n')
usr_is() { [ "$(cat "$data/kestrum.usr" 2>/dev/null)" = "$1" ]; }
wait_until "kestrum.usr does not hold the word added" 15 usr_is "$added"
expect_eq "kestrum.bak after Add Word" "$(printf 'at\r\nowl\r\nable\r\n')" "$(cat "$data/kestrum.bak")"

# A word the dictionary holds: message 2, and the word stays in the field.
type_text "dog"
keys Enter
wait_for "The word to be added already exists."
wait_for "Dictionary Update Failed."
keys Enter
wait_gone "The word to be added already exists."
expect_eq "kestrum.usr after a refused word" "$(printf 'at\r\nemu\r\nowl\r\nable\r\n')" "$(cat "$data/kestrum.usr")"
# The refused word is still in the field: Add Word once more asks the same.
keys Enter
wait_for "The word to be added already exists."
keys Enter
wait_gone "The word to be added already exists."

keys Escape
wait_gone "Add New Word"
keys M-e
status=$(wait_exit 10)
expect_eq "exit status" 0 "$status"
[ ! -e "$data/Kest{}.tmp" ] || fail "the temporary file of the update was left behind"

found=$("$CLI" search -C "$data" "e?u")
expect_eq "the next search finds the word" "emu" "$found"
echo "ok"
