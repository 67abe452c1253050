#!/usr/bin/env bash
# Multi-word anagrams, side by side: `kestrum-cli search -q -u -p -f LETTERS '!'` on the default
# dictionary against Debian's `an -d LIST LETTERS` on the same word list, in the same run, for
# letter sets of 12 and of 15 letters. Prints both times (wall clock, best of REPEAT runs), the
# number of lines each printed, and the ratio kestrum-cli / an.
#
#   bench/anagram_bench.sh [BUILD_DIR]        (default: $KESTRUM_BUILD, else build/)
#   REPEAT=3 LETTERS12=... LETTERS15=... bench/anagram_bench.sh
#
# Needs the Debian packages wamerican (the word list) and an.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${KESTRUM_BUILD:-$ROOT/build}}
CLI="$BUILD/source/cli/kestrum-cli"
LIST=/usr/share/dict/american-english
AN=$(command -v an || echo /usr/games/an)
REPEAT=${REPEAT:-1}
LETTERS12=${LETTERS12:-kestrumwords}
LETTERS15=${LETTERS15:-anagramsolution}
[ -x "$CLI" ] || { echo "error: build kestrum-cli first ($CLI)" >&2; exit 1; }
[ -x "$AN" ] || { echo "error: the program an is missing (Debian package an)" >&2; exit 1; }
[ -r "$LIST" ] || { echo "error: $LIST is missing (Debian package wamerican)" >&2; exit 1; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrum-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
# The default dictionary is made from the list's lower-case words of 1 to 15 letters a-z; an
# reads exactly those words.
grep -E '^[a-z]{1,15}$' "$LIST" > "$WORK/english.list"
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

printf '%-16s %7s %12s %10s %12s %10s %9s\n' letters count kestrum-cli lines an lines ratio
for letters in "$LETTERS12" "$LETTERS15"; do
  tk=$(best_of "$REPEAT" "$CLI" search -C "$WORK" -u -p -f "$letters" '!')
  lk=$(wc -l < "$WORK/out")
  ta=$(best_of "$REPEAT" "$AN" -d "$WORK/english.list" "$letters")
  la=$(wc -l < "$WORK/out")
  ratio=$(awk -v k="$tk" -v a="$ta" 'BEGIN { printf "%.3f", (a > 0 ? k / a : 0) }')
  printf '%-16s %7d %11.3fs %10d %11.3fs %10d %8.1fx\n' "$letters" "${#letters}" "$tk" "$lk" "$ta" "$la" "$ratio"
done
