# The README's run command in a fresh data directory builds the default dictionary there (the
# words of wamerican, of the one-letter ones only a and i), and with KESTRUM_WORDLIST the
# dictionary of another list, named after it.
. "$(dirname "$0")/lib.sh"
export KESTRUM_DATA="$WORK/data"
out=$("$KESTRUM_SOURCE/scripts/run" </dev/null 2>"$WORK/err") || { cat "$WORK/err" >&2; fail "run command failed"; }
[ -s "$KESTRUM_DATA/english.vcb" ] || fail "no english.vcb in the data directory"
[ -s "$KESTRUM_DATA/kestrum.hlp" ] || fail "no help file in the data directory"
grep -q ' 3 letters:' <<<"$out" || fail "no word count per length in: $out"
total=$(echo "$out" | awk '/total:/ {print $2}')
expected=$(grep -cE '^([a-z]{2,15}|a|i)$' /usr/share/dict/american-english)
expect_eq "words in english.vcb" "$expected" "$total"
expect_eq "one-letter words" 2 "$(echo "$out" | awk '/ 1 letters:/ {print $3}')"
grep -q 'building the dictionary english.vcb' "$WORK/err" || fail "no progress message: $(cat "$WORK/err")"

# Another word list, given by its path: its own dictionary beside the first.
printf '%s\n' zebra yak x > "$WORK/animals.txt"
out=$(KESTRUM_WORDLIST="$WORK/animals.txt" "$KESTRUM_SOURCE/scripts/run" </dev/null 2>"$WORK/err") ||
  { cat "$WORK/err" >&2; fail "run command with KESTRUM_WORDLIST failed"; }
grep -q '^animals.vcb, words per length:' <<<"$out" || fail "not the animals dictionary: $out"
expect_eq "words in animals.vcb" 2 "$(echo "$out" | awk '/total:/ {print $2}')"
expect_eq "dictionaries" "animals.vcb english.vcb" "$(cd "$KESTRUM_DATA" && ls *.vcb | tr '\n' ' ' | sed 's/ $//')"
