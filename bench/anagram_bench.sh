#!/usr/bin/env bash
# Multi-word anagrams, side by side: `kestrum-cli search -u -p -f LETTERS '!'` on the default
# dictionary's words that have a vowel against Debian's `an -d LIST LETTERS` and
# `wordplay LETTERS -s -a -i -f LIST` on the same word list, in the same run, for letter sets
# of 12, 15 and 16 letters. Prints the times (wall clock, best of REPEAT runs), the number of
# lines each printed, and the ratios kestrum-cli / an and kestrum-cli / wordplay. (The full
# suite, with medians and checked results, is bench/suite.sh.)
#
#   bench/anagram_bench.sh [BUILD_DIR]        (default: $KESTRUM_BUILD, else build/)
#   REPEAT=3 LETTERS12=... LETTERS15=... LETTERS16=... LIST=... bench/anagram_bench.sh
#   (each LETTERS variable may hold several letter sets, blank-separated, as in bench/suite.sh)
#
# Needs the Debian packages wamerican (the word list), an and wordplay.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${KESTRUM_BUILD:-$ROOT/build}}
CLI="$BUILD/source/cli/kestrum-cli"
LIST=${LIST:-/usr/share/dict/american-english}
AN=$(command -v an || echo /usr/games/an)
WORDPLAY=$(command -v wordplay || echo /usr/games/wordplay)
REPEAT=${REPEAT:-1}
LETTERS12=${LETTERS12:-kestrumwords}
LETTERS15=${LETTERS15:-anagramsolution}
LETTERS16=${LETTERS16:-kestrumwordgames}
[ -x "$CLI" ] || { echo "error: build kestrum-cli first ($CLI)" >&2; exit 1; }
[ -x "$AN" ] || { echo "error: the program an is missing (Debian package an)" >&2; exit 1; }
[ -x "$WORDPLAY" ] || { echo "error: the program wordplay is missing (Debian package wordplay)" >&2; exit 1; }
[ -r "$LIST" ] || { echo "error: $LIST is missing (Debian package wamerican)" >&2; exit 1; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrum-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
# The default dictionary is made from the list's lower-case words of 1 to 15 letters a-z (of
# the single letters only a and i); a multi-word answer never holds a word without a vowel, so
# all three read the others.
LC_ALL=C grep -E '^([a-z]{2,15}|a|i)$' "$LIST" | LC_ALL=C grep -E '[aeiouy]' > "$WORK/english.list"
"$CLI" mkdict -o "$WORK/english.vcb" "$WORK/english.list" 2>/dev/null

now() { date +%s.%N; }
# best_of N COMMAND...: the shortest wall-clock time of N runs; the last run's output in $WORK/out.
best_of() {
  local n=$1 best="" start end t
  shift
  for _ in $(seq "$n"); do
    start=$(now)
    "$@" > "$WORK/out" 2>/dev/null
    end=$(now)
    t=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }')
    if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; fi
  done
  echo "$best"
}

printf '%-18s %5s %12s %9s %12s %9s %12s %9s %8s %8s\n' letters count kestrum-cli lines an lines wordplay lines "k/an" "k/wp"
for letters in $LETTERS12 $LETTERS15 $LETTERS16; do
  tk=$(best_of "$REPEAT" "$CLI" search -C "$WORK" -u -p -f "$letters" '!')
  lk=$(wc -l < "$WORK/out")
  ta=$(best_of "$REPEAT" "$AN" -d "$WORK/english.list" "$letters")
  la=$(wc -l < "$WORK/out")
  tw=$(best_of "$REPEAT" "$WORDPLAY" "$letters" -s -a -i -f "$WORK/english.list")
  lw=$(wc -l < "$WORK/out")
  ra=$(awk -v k="$tk" -v a="$ta" 'BEGIN { printf "%.3f", (a > 0 ? k / a : 0) }')
  rw=$(awk -v k="$tk" -v w="$tw" 'BEGIN { printf "%.3f", (w > 0 ? k / w : 0) }')
  printf '%-18s %5d %11.3fs %9d %11.3fs %9d %11.3fs %9d %7.2fx %7.2fx\n' "$letters" "${#letters}" "$tk" "$lk" "$ta" "$la" "$tw" "$lw" "$ra" "$rw"
done
