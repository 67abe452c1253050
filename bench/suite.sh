#!/usr/bin/env bash
# Kestrum side by side with the programs a user would pick instead, on the same work in the same
# run. Each case first checks that the results agree and stops loudly when they do not; then it
# runs every program REPEAT times, alternating them, and prints the median wall-clock times, the
# ratio Kestrum/peer (at most 1.0 is the target) and Kestrum's "Words Checked" per second.
#
#   bench/suite.sh BUILD_DIR [CASE...]     CASE: anagrams, patterns, from, scan, userdict (default: all)
#   REPEAT=5 LISTS="american-english" bench/suite.sh build-bench anagrams
#
# Word lists: Debian's wamerican and wamerican-large (/usr/share/dict/american-english and
# american-english-large). Each is taken as the default dictionary takes it, the lower-case
# words of 1 to 15 letters a-z (of the single letters only a and i), compiled with `kestrum-cli mkdict` and given to the others as a
# plain list. For the anagram programs the list leaves out the words without a vowel (a, e, i,
# o, u, y), since a multi-word search never spells one.
#
# Cases:
#   anagrams  `kestrum-cli search -u -p -f LETTERS '!'` against `an -d LIST LETTERS` and
#             `wordplay LETTERS -s -a -i -f LIST` (silent, a word may recur, the letters
#             themselves may be an answer), letter sets of 12, 15 and 16 letters (LETTERS12,
#             LETTERS15, LETTERS16, then the everyday mixes of LETTERS_MORE; LETTERS_MORE=""
#             leaves those out); the answers are compared as sets of words.
#   patterns  one-word FIND c?t, ?a?e?, *ing, re*, s*t*s, 15 against `grep -x` with the same
#             expression; the words are compared without regard to order.
#   from      one-word FIND * with FROM of 12 letters against `an -w`.
#   scan      the whole-dictionary scan of `kestrum-cli search '*'` on the largest list (the
#             in-memory figures, words decoded per second against the copy rate, come from
#             kestrum_bench; scripts/bench runs both).
#   userdict  `kestrum-cli search -q -p -f conservationist '!'` with a user dictionary of 1,000
#             words (words of wamerican-large that wamerican lacks, every 37th) against the same
#             search without one, on wamerican; target: at most 1.2 times as long. The run with
#             it must list every answer of the run without it.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:?usage: bench/suite.sh BUILD_DIR [CASE...]}
shift
CASES=${*:-anagrams patterns from scan userdict}
USERDICT_FROM=${USERDICT_FROM:-conservationist}
CLI="$BUILD/source/cli/kestrum-cli"
AN=${AN:-/usr/games/an}
WORDPLAY=${WORDPLAY:-/usr/games/wordplay}
REPEAT=${REPEAT:-5}
LISTS=${LISTS:-american-english american-english-large}
LETTERS12=${LETTERS12:-kestrumwords}
LETTERS15=${LETTERS15:-anagramsolution}
LETTERS16=${LETTERS16:-kestrumwordgames}
LETTERS_MORE=${LETTERS_MORE-conservationist internationally experimentation misunderstanding uncharacteristic counterintuitive}
FROM12=${FROM12:-kestrumwords}

die() { echo "bench: $*" >&2; exit 1; }
[ -x "$CLI" ] || die "kestrum-cli is not built ($CLI)"
for p in "$AN" "$WORDPLAY"; do [ -x "$p" ] || die "$p is missing (Debian packages an, wordplay)"; done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrum-suite.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

# prepare LIST: $WORK/LIST/{words.list,vowels.list,words/,vowels/} with the compiled dictionaries.
prepare() {
  local name=$1 src=/usr/share/dict/$1 d=$WORK/$1
  [ -r "$src" ] || die "$src is missing (Debian package wamerican or wamerican-large)"
  mkdir -p "$d/words" "$d/vowels"
  LC_ALL=C grep -E '^([a-z]{2,15}|a|i)$' "$src" > "$d/words.list"
  LC_ALL=C grep -E '[aeiouy]' "$d/words.list" > "$d/vowels.list"
  "$CLI" mkdict -o "$d/words/english.vcb" "$d/words.list" 2>/dev/null || die "mkdict failed on $src"
  "$CLI" mkdict -o "$d/vowels/english.vcb" "$d/vowels.list" 2>/dev/null || die "mkdict failed on $src"
}

now() { echo "$EPOCHREALTIME"; }
# timed NAME OUTFILE COMMAND...: runs it once, stdout to OUTFILE, stderr to OUTFILE.err; appends
# the wall-clock seconds to $WORK/times.NAME.
timed() {
  local name=$1 out=$2 start end
  shift 2
  start=$(now)
  if ! "$@" > "$out" 2> "$out.err"; then
    cat "$out.err" >&2
    die "failed: $*"
  fi
  end=$(now)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }' >> "$WORK/times.$name"
}
median() { sort -g "$WORK/times.$1" | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.6f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Each answer's words in sorted order, then the answers sorted, without repeats.
as_sets() { tr 'A-Z' 'a-z' | awk '{ n = split($0, w, " "); if (n == 0) next; for (i = 2; i <= n; i++) { v = w[i]; for (j = i - 1; j >= 1 && w[j] > v; j--) w[j + 1] = w[j]; w[j + 1] = v } s = w[1]; for (i = 2; i <= n; i++) s = s " " w[i]; print s }' | LC_ALL=C sort -u; }
as_words() { LC_ALL=C sort -u; }

# agree WHAT NORMALISER FILE...: every file gives the same normalised set as the first.
agree() {
  local what=$1 norm=$2 first=$3 f
  shift 3
  "$norm" < "$first" > "$WORK/expected"
  [ -s "$WORK/expected" ] || die "$what: no results at all from $(basename "$first")"
  for f in "$@"; do
    "$norm" < "$f" > "$WORK/got"
    if ! cmp -s "$WORK/expected" "$WORK/got"; then
      echo "RESULTS DIFFER for $what: $(basename "$first") $(wc -l < "$WORK/expected"), $(basename "$f") $(wc -l < "$WORK/got")" >&2
      diff "$WORK/expected" "$WORK/got" | head -10 >&2
      die "results disagree ($what)"
    fi
  done
}

# Kestrum's "Words Checked" as kestrum-cli prints it (a 64-bit count; a negative figure, from a
# build whose counter wrapped at 2^31, is read back as the unsigned 32-bit count it was).
checked_from() { awk -F': ' '/^Words Checked:/ { n = $2 } END { n += 0; if (n < 0) n += 4294967296; printf "%.0f\n", n }' "$1"; }

# race WHAT NORMALISER kestrum-command -- peer-name peer-command [-- peer-name peer-command]...
# Checks the results agree, then runs all of them REPEAT times in turn (the order rotating from
# one round to the next) and prints one line per peer.
race() {
  local what=$1 norm=$2
  shift 2
  local -a names=(kestrum) cmds=()
  local cmd=() arg
  for arg in "$@"; do
    if [ "$arg" = "--" ]; then
      cmds+=("$(printf '%q ' "${cmd[@]}")")
      cmd=()
      continue
    fi
    cmd+=("$arg")
  done
  cmds+=("$(printf '%q ' "${cmd[@]}")")
  # Peer names are the first word after each "--".
  local -a parsed=() i
  for i in "${!cmds[@]}"; do
    if [ "$i" -eq 0 ]; then parsed+=("${cmds[0]}"); continue; fi
    eval "set -- ${cmds[$i]}"
    names+=("$1")
    shift
    parsed+=("$(printf '%q ' "$@")")
  done
  rm -f "$WORK"/times.* "$WORK"/out.*
  local n=${#parsed[@]} round k j
  for ((j = 0; j < n; j++)); do eval "timed ${names[$j]} $WORK/out.${names[$j]} ${parsed[$j]}"; done
  local files=()
  for ((j = 1; j < n; j++)); do files+=("$WORK/out.${names[$j]}"); done
  agree "$what" "$norm" "$WORK/out.kestrum" "${files[@]}"
  local results
  results=$("$norm" < "$WORK/out.kestrum" | wc -l)
  local words
  words=$(checked_from "$WORK/out.kestrum.err")
  : > "$WORK/times.kestrum"
  for ((j = 1; j < n; j++)); do : > "$WORK/times.${names[$j]}"; done
  for ((round = 0; round < REPEAT; round++)); do
    for ((k = 0; k < n; k++)); do
      j=$(( (k + round) % n ))
      eval "timed ${names[$j]} $WORK/out.${names[$j]} ${parsed[$j]}"
    done
  done
  local tk
  tk=$(median kestrum)
  for ((j = 1; j < n; j++)); do
    local tp
    tp=$(median "${names[$j]}")
    awk -v w="$what" -v peer="${names[$j]}" -v tk="$tk" -v tp="$tp" -v r="$results" -v c="$words" 'BEGIN {
      ratio = tp > 0 ? tk / tp : 0
      printf "%-44s %-9s %9.4fs %9.4fs %7.2f %s %9d %12.0f %14.0f\n", w, peer, tk, tp, ratio,
             (peer == "cat" ? "ref " : ratio <= 1.0 ? "ok  " : "SLOW"), r, c, (tk > 0 ? c / tk : 0) }'
  done
}

header() {
  echo
  echo "== $1 (median of $REPEAT runs, wall clock)"
  printf '%-44s %-9s %10s %10s %7s %4s %9s %12s %14s\n' case peer kestrum peer ratio "" results words-checked checked/s
}

for list in $LISTS; do prepare "$list"; done
largest=$(for list in $LISTS; do echo "$(wc -l < "$WORK/$list/words.list") $list"; done | sort -n | tail -1 | cut -d' ' -f2)

for c in $CASES; do
  case $c in
    anagrams)
      header "1. multi-word anagrams"
      for list in $LISTS; do
        d=$WORK/$list
        for letters in "$LETTERS12" "$LETTERS15" "$LETTERS16" $LETTERS_MORE; do
          race "$list ${#letters} $letters" as_sets \
            "$CLI" search -C "$d/vowels" -u -p -f "$letters" '!' \
            -- an "$AN" -d "$d/vowels.list" "$letters" \
            -- wordplay "$WORDPLAY" "$letters" -s -a -i -f "$d/vowels.list"
        done
      done
      ;;
    patterns)
      header "2. one-word patterns"
      for list in $LISTS; do
        d=$WORK/$list
        # FIND, then the same as an extended expression for grep -x.
        while read -r find expr; do
          race "$list $find" as_words "$CLI" search -C "$d/words" "$find" \
            -- grep env LC_ALL=C grep -xE "$expr" "$d/words.list"
        done <<'EOF'
c?t c.t
?a?e? .a.e.
*ing .*ing
re* re.*
s*t*s s.*t.*s
15 .{15}
EOF
      done
      ;;
    from)
      header "3. words spelled from $FROM12"
      for list in $LISTS; do
        d=$WORK/$list
        race "$list * from $FROM12" as_words "$CLI" search -C "$d/vowels" -f "$FROM12" '*' \
          -- an "$AN" -w -d "$d/vowels.list" "$FROM12"
      done
      ;;
    scan)
      header "4. full scan of $largest (whole program against reading the list; no target: kestrum_bench gives the decoder alone)"
      d=$WORK/$largest
      race "$largest *" as_words "$CLI" search -C "$d/words" '*' \
        -- cat cat "$d/words.list"
      ;;
    userdict)
      header "5. a user dictionary of 1,000 words (with it against without it; target ratio 1.2)"
      list=american-english
      d=$WORK/$list
      large=/usr/share/dict/american-english-large
      [ -r "$large" ] || die "$large is missing (Debian package wamerican-large)"
      mkdir -p "$d/user"
      cp "$d/vowels/english.vcb" "$d/user/english.vcb"
      LC_ALL=C grep -E '^[a-z]{1,15}$' "$large" | LC_ALL=C grep -E '[aeiouy]' | LC_ALL=C sort -u > "$WORK/large.sorted"
      LC_ALL=C sort -u "$d/words.list" > "$WORK/small.sorted"
      LC_ALL=C comm -13 "$WORK/small.sorted" "$WORK/large.sorted" | awk 'NR % 37 == 1 && n < 1000 { print; n++ }' |
        awk '{ print length($0), $0 }' | LC_ALL=C sort -k1,1n -k2,2 | awk '{ printf "%s\r\n", $2 }' > "$d/user/kestrum.usr"
      [ "$(wc -l < "$d/user/kestrum.usr")" -eq 1000 ] || die "fewer than 1,000 user words"
      what="$list -p $USERDICT_FROM ! +1000 user words"
      rm -f "$WORK"/times.*
      for dir in vowels user; do
        "$CLI" search -C "$d/$dir" -p -f "$USERDICT_FROM" '!' > "$WORK/out.$dir" 2> "$WORK/out.$dir.err" || die "search failed in $dir"
      done
      # Every answer without the user dictionary is an answer with it.
      as_sets < "$WORK/out.vowels" > "$WORK/expected"
      as_sets < "$WORK/out.user" > "$WORK/got"
      [ -s "$WORK/expected" ] || die "$what: no results"
      [ -z "$(LC_ALL=C comm -23 "$WORK/expected" "$WORK/got" | head -1)" ] || die "$what: answers lost with the user dictionary"
      results=$(wc -l < "$WORK/got")
      words=$(checked_from "$WORK/out.user.err")
      : > "$WORK/times.user"
      : > "$WORK/times.vowels"
      for ((round = 0; round < REPEAT; round++)); do
        order="vowels user"
        [ $((round % 2)) -eq 1 ] && order="user vowels"
        for dir in $order; do
          timed "$dir" "$WORK/out.$dir" "$CLI" search -C "$d/$dir" -q -p -f "$USERDICT_FROM" '!'
        done
      done
      tk=$(median user)
      tp=$(median vowels)
      awk -v w="$what" -v tk="$tk" -v tp="$tp" -v r="$results" -v c="$words" 'BEGIN {
        ratio = tp > 0 ? tk / tp : 0
        printf "%-44s %-9s %9.4fs %9.4fs %7.2f %s %9d %12.0f %14.0f\n", w, "no-user", tk, tp, ratio,
               (ratio <= 1.2 ? "ok  " : "SLOW"), r, c, (tk > 0 ? c / tk : 0) }'
      ;;
    *) die "unknown case $c (anagrams, patterns, from, scan, userdict)" ;;
  esac
done
