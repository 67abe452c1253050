# The README's run command in a fresh data directory builds the default dictionary there.
. "$(dirname "$0")/lib.sh"
export KESTRUM_DATA="$WORK/data"
out=$("$KESTRUM_SOURCE/scripts/run" </dev/null 2>"$WORK/err") || { cat "$WORK/err" >&2; fail "run command failed"; }
[ -s "$KESTRUM_DATA/english.vcb" ] || fail "no english.vcb in the data directory"
echo "$out" | grep -q ' 3 letters:' || fail "no word count per length in: $out"
total=$(echo "$out" | awk '/total:/ {print $2}')
expected=$(grep -cE '^[a-z]{1,15}$' /usr/share/dict/american-english)
expect_eq "words in english.vcb" "$expected" "$total"
