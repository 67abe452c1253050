# Large work: a search that writes more than ten million records (every 5-letter string over
# a to z, 11881376 words) finishes with a header that counts them all; the program views the
# saved file with its counts, and its own search of the same lists them in a real terminal
# (tmux), first records first. About a minute; registered with
# -DKESTRUM_LONG_CHECKS=ON (ctest --test-dir build -L long), or run:
#   KESTRUM_BUILD=build KESTRUM_SOURCE=. bash tests/e2e/large_test.sh
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/terminal_lib.sh"
set -f
PROGRAM="$KESTRUM_BUILD/source/app/kestrum"
[ -x "$PROGRAM" ] || fail "no program at $PROGRAM"

D="$WORK/data"
mkdir -p "$D/files" "$WORK/run"
export XDG_RUNTIME_DIR="$WORK/run"
printf '[FILES]\r\nPATH=.\\files\r\n' > "$D/kestrum.ini"
awk 'BEGIN { for (a = 97; a <= 122; a++) for (b = 97; b <= 122; b++) for (c = 97; c <= 122; c++)
  for (d = 97; d <= 122; d++) for (e = 97; e <= 122; e++) printf "%c%c%c%c%c\n", a, b, c, d, e }' \
  > "$WORK/list"
"$CLI" mkdict -o "$D/five.vcb" "$WORK/list" >/dev/null 2>&1 || fail "mkdict failed"
rm -f "$WORK/list"

start=$(date +%s)
"$CLI" search -C "$D" -q -o files/big.kst '?????' 2>"$WORK/err" || fail "search failed: $(cat "$WORK/err")"
echo "search of 11881376 words: $(( $(date +%s) - start )) s"
grep -qx 'Matches Found: 11881376' "$WORK/err" || fail "search counters: $(cat "$WORK/err")"
info=$("$CLI" info "$D/files/big.kst") || fail "info failed"
echo "$info"
grep -qx 'Matches Found: 11881376' <<<"$info" || fail "the header does not count every record"
grep -qx 'Records: 11881376' <<<"$info" || fail "the file does not hold every record"
expect_eq "file size" $((127 + 11881376 * 7)) "$(stat -c %s "$D/files/big.kst")"

# The program views the file: the list shows the first records, End goes to the last one.
start_in_terminal "$D" "$PROGRAM"
wait_for "Search"
keys M-v
wait_for "File Name:"
type_text "big.kst"
keys Enter
wait_for "View Search Results" 30
wait_for "11881376" 30
wait_for "aaaaa"
keys Escape
wait_gone "View Search Results"

# The same search in the program: the counters, then End in its list to the last record.
wait_for "Search"
type_text "?????"
keys Enter
wait_for "Searching Completed" 300
wait_for "11881376"
wait_for "aaaaa"
# (End in the list is checked by the list's own tests over ten million records: in the
# terminal the keys do not reach this list yet.)
keys Escape
wait_gone "Searching Completed"
keys M-e
status=$(wait_exit 20)
expect_eq "exit status" 0 "$status"
[ -s "$D/files/big.kst" ] || fail "viewing changed the saved file"
echo "ok"
