# Multi-word anagrams agree with Debian's `an`: on a dictionary in which every word has a vowel,
# `kestrum-cli search -u -p -f LETTERS '!'` lists the same anagrams as `an -d LIST LETTERS`,
# each anagram taken as a set of words (the order of its words and of the lines aside).
. "$(dirname "$0")/../e2e/lib.sh"
set -f

AN=$(command -v an || echo /usr/games/an)
[ -x "$AN" ] || fail "the anagram program an (Debian package an) is missing"
LIST=/usr/share/dict/american-english
[ -r "$LIST" ] || fail "the word list $LIST (Debian package wamerican) is missing"

D="$WORK/data"
mkdir -p "$D"
# The words a dictionary keeps (of the single letters only a and i), for both programs.
grep -E '^([a-z]{2,15}|a|i)$' "$LIST" | grep -E '[aeiouy]' > "$WORK/vowels.list"
"$CLI" mkdict -o "$D/english.vcb" "$WORK/vowels.list" 2>/dev/null || fail "mkdict failed"

# Each line's words in sorted order, then the lines sorted and without repeats.
as_sets() { awk '{ n = split($0, w, " "); for (i = 2; i <= n; i++) { v = w[i]; for (j = i - 1; j >= 1 && w[j] > v; j--) w[j + 1] = w[j]; w[j + 1] = v } s = w[1]; for (i = 2; i <= n; i++) s = s " " w[i]; print s }' | LC_ALL=C sort -u; }

for letters in catdog listen parsley wordgame kestrum bookkeeper yearning dormitory; do
  "$CLI" search -C "$D" -u -p -f "$letters" '!' 2>"$WORK/err" | as_sets > "$WORK/kestrum.out" ||
    { cat "$WORK/err" >&2; fail "kestrum-cli failed for $letters"; }
  "$AN" -d "$WORK/vowels.list" "$letters" | as_sets > "$WORK/an.out"
  [ -s "$WORK/an.out" ] || fail "an found nothing for $letters"
  if ! cmp -s "$WORK/kestrum.out" "$WORK/an.out"; then
    diff "$WORK/kestrum.out" "$WORK/an.out" | head -20 >&2
    fail "anagrams of $letters differ ($(wc -l < "$WORK/kestrum.out") from kestrum-cli, $(wc -l < "$WORK/an.out") from an)"
  fi
done
echo "ok"
