#!/usr/bin/env bash
# Kestrum side by side with the programs a user would pick instead, on the same work in the same
# run. Each case first checks that the results agree and stops loudly when they do not; then it
# runs every program REPEAT times, alternating them and pinned to one core, and prints the median
# wall-clock times, the ratio Kestrum/peer, the target that ratio is judged against and a verdict
# ("ok" or "MISS"). The suite exits with status 1 when any target is missed (or results differ).
#
# The suite's own shell is pinned once, before anything is timed, and every program is run
# straight from it (no taskset, env or subshell of the suite's in the timed span), so that each
# time holds one fork and one exec: the program's own. Each table's header prints that fixed cost
# (the median time of a timed /bin/true); it is left in every figure, not subtracted.
#
#   bench/suite.sh BUILD_DIR [CASE...]     CASE: anagrams, patterns, from, scan, userdict (default: all)
#   REPEAT=5 BENCH_CPU=3 bench/suite.sh build-bench anagrams
#   LETTERS16="kestrumwordgames thequickbrownfox" ANAGRAM_PEERS=wordplay bench/suite.sh build-bench anagrams
#
# Word lists: Debian's wamerican, wamerican-large and wamerican-huge (/usr/share/dict/
# american-english, -large, -huge). Each is taken as the default dictionary takes it, the
# lower-case words of 1 to 15 letters a-z (of the single letters only a and i), compiled with
# `kestrum-cli mkdict` and given to the others as a plain list. For the anagram programs the list
# leaves out the words without a vowel (a, e, i, o, u, y), since a multi-word search never spells
# one.
#
# Cases (the list each runs on can be changed with the variable named):
#   anagrams  ANAGRAM_LISTS (large): `kestrum-cli search -u -p -f LETTERS '!'` against
#             `wordplay LETTERS -s -a -i -f LIST` (silent, a word may recur, the letters
#             themselves may be an answer) and `an -d LIST LETTERS`, for every letter set of
#             LETTERS12, LETTERS15 and LETTERS16; the answers are compared as sets of words.
#             Targets: 0.2 for 12 letters, 0.5 for 15 and 16, against every peer.
#   patterns  PATTERN_LISTS (huge): one-word FIND against `LC_ALL=C grep -xE` with the same
#             expression, both writing the listing to a file; the words are compared without
#             regard to order. Target 0.8.
#   from      ANAGRAM_LISTS: one-word FIND * with FROM of 12 letters against `an -w`. Target 1.0.
#   scan      SCAN_LIST (huge): `kestrum-cli search -q '*'` and `kestrum-cli search '*' > FILE`
#             against the decoder alone (kestrum_bench's DecodeWholeDictionary/huge on the same
#             list, median of DECODE_REPEAT pinned repetitions), as words per second; the "peer"
#             time is the time the decoder would take for the same words. Targets: half the
#             decoder's rate without the listing (time ratio 2.0), a third with it (3.0).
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
KBENCH="$BUILD/bench/kestrum_bench"
AN=${AN:-/usr/games/an}
WORDPLAY=${WORDPLAY:-/usr/games/wordplay}
REPEAT=${REPEAT:-5}
DECODE_REPEAT=${DECODE_REPEAT:-10}
ANAGRAM_LISTS=${ANAGRAM_LISTS:-american-english-large}
PATTERN_LISTS=${PATTERN_LISTS:-american-english-huge}
SCAN_LIST=${SCAN_LIST:-american-english-huge}
ANAGRAM_PEERS=${ANAGRAM_PEERS:-wordplay an}
# Letter sets, blank-separated: the suite's own first, then ordinary mixes of the same size,
# then pieces of pangrams (many distinct letters, few vowels, few answers: the searches that
# walk longest for each answer they find).
LETTERS12=${LETTERS12:-kestrumwords partofspeech weatherproof conversation mountainside}
LETTERS15=${LETTERS15:-anagramsolution dictionarywords conservationist uncopyrightable internationally experimentation sphinxofblackqu}
LETTERS16=${LETTERS16:-kestrumwordgames misunderstanding thequickbrownfox breakfastclothes uncharacteristic counterintuitive jackdawslovemyqu quickzephyrsblow howvexinglyquick}
FROM12=${FROM12:-kestrumwords}
# The core every timed run is pinned to (the last one unless told).
BENCH_CPU=${BENCH_CPU:-$(($(nproc 2>/dev/null || echo 1) - 1))}

die() { echo "bench: $*" >&2; exit 1; }
[ -x "$CLI" ] || die "kestrum-cli is not built ($CLI)"
for p in "$AN" "$WORDPLAY"; do [ -x "$p" ] || die "$p is missing (Debian packages an, wordplay)"; done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrum-suite.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
MISSED=0

# prepare LIST: $WORK/LIST/{words.list,vowels.list,words/,vowels/} with the compiled dictionaries.
prepare() {
  local name=$1 src=/usr/share/dict/$1 d=$WORK/$1
  [ -d "$d" ] && return 0
  [ -r "$src" ] || die "$src is missing (Debian package ${1/american-english/wamerican})"
  mkdir -p "$d/words" "$d/vowels"
  LC_ALL=C grep -E '^([a-z]{2,15}|a|i)$' "$src" > "$d/words.list"
  LC_ALL=C grep -E '[aeiouy]' "$d/words.list" > "$d/vowels.list"
  "$CLI" mkdict -o "$d/words/english.vcb" "$d/words.list" 2>/dev/null || die "mkdict failed on $src"
  "$CLI" mkdict -o "$d/vowels/english.vcb" "$d/vowels.list" 2>/dev/null || die "mkdict failed on $src"
}

# timed NAME OUTFILE [VAR=VALUE...] COMMAND...: runs it once from the suite's (pinned) shell,
# stdout to OUTFILE, stderr to OUTFILE.err, with the variables given set in its environment;
# appends the wall-clock seconds to $WORK/times.NAME. The files of the run before are removed
# before the clock starts: truncating megabytes of a listing (and the file system's flush of a
# file truncated and written again) would be timed as the program's.
timed() {
  local name=$1 out=$2 start end
  shift 2
  rm -f -- "$out" "$out.err"
  while [[ $# -gt 0 && $1 =~ ^[A-Za-z_][A-Za-z0-9_]*= ]]; do
    local -x "$1"
    shift
  done
  start=$EPOCHREALTIME
  if ! "$@" > "$out" 2> "$out.err"; then
    cat "$out.err" >&2
    die "failed: $*"
  fi
  end=$EPOCHREALTIME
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

# verdict WHAT PEER KESTRUM_SECONDS PEER_SECONDS TARGET RESULTS WORDS_CHECKED: one line of the
# table; a ratio above TARGET counts as missed.
verdict() {
  local line
  line=$(awk -v w="$1" -v peer="$2" -v tk="$3" -v tp="$4" -v t="$5" -v r="$6" -v c="$7" 'BEGIN {
    ratio = tp > 0 ? tk / tp : 0
    printf "%-44s %-9s %9.4fs %9.4fs %7.3f %6.2f %-4s %9d %12.0f %14.0f\n", w, peer, tk, tp, ratio, t,
           (ratio <= t ? "ok" : "MISS"), r, c, (tk > 0 ? c / tk : 0) }')
  echo "$line"
  case $line in *" MISS "*) MISSED=$((MISSED + 1)) ;; esac
}

# race WHAT NORMALISER TARGET kestrum-command -- peer-name peer-command [-- peer-name peer-command]...
# Checks the results agree, then runs all of them REPEAT times in turn (the order rotating from
# one round to the next) and prints one line per peer.
race() {
  local what=$1 norm=$2 target=$3
  shift 3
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
    verdict "$what" "${names[$j]}" "$tk" "$(median "${names[$j]}")" "$target" "$results" "$words"
  done
}

# The fixed cost of a timed run: the median of timed runs of /bin/true, in milliseconds.
FLOOR=
floor() {
  local i
  rm -f "$WORK/times.floor"
  for ((i = 0; i < 21; i++)); do timed floor "$WORK/out.floor" /bin/true; done
  FLOOR=$(median floor | awk '{ printf "%.2f", $1 * 1000 }')
}

header() {
  floor
  echo
  echo "== $1 (median of $REPEAT alternated runs pinned to cpu $BENCH_CPU, wall clock; a timed /bin/true: $FLOOR ms)"
  printf '%-44s %-9s %10s %10s %7s %6s %-4s %9s %12s %14s\n' case peer kestrum peer ratio target "" results words-checked checked/s
}

for c in $CASES; do
  case $c in
    anagrams | from) for list in $ANAGRAM_LISTS; do prepare "$list"; done ;;
    patterns) for list in $PATTERN_LISTS; do prepare "$list"; done ;;
    scan) prepare "$SCAN_LIST" ;;
    userdict) prepare american-english ;;
  esac
done

# Everything from here on runs on one core, the suite's shell included.
if command -v taskset >/dev/null 2>&1; then
  taskset -pc "$BENCH_CPU" $$ > /dev/null || die "cannot pin the suite to cpu $BENCH_CPU"
else
  echo "bench: taskset is missing, runs are not pinned" >&2
fi

for c in $CASES; do
  case $c in
    anagrams)
      header "1. multi-word anagrams (targets: 12 letters 0.2, 15 and 16 letters 0.5)"
      for list in $ANAGRAM_LISTS; do
        d=$WORK/$list
        for letters in $LETTERS12 $LETTERS15 $LETTERS16; do
          case ${#letters} in 12) target=0.2 ;; 15 | 16) target=0.5 ;; *) die "letter set $letters: 12, 15 or 16 letters" ;; esac
          peers=()
          for p in $ANAGRAM_PEERS; do
            case $p in
              wordplay) peers+=(-- wordplay "$WORDPLAY" "$letters" -s -a -i -f "$d/vowels.list") ;;
              an) peers+=(-- an "$AN" -d "$d/vowels.list" "$letters") ;;
              *) die "unknown anagram peer $p (wordplay, an)" ;;
            esac
          done
          race "$list ${#letters} $letters" as_sets "$target" \
            "$CLI" search -C "$d/vowels" -u -p -f "$letters" '!' "${peers[@]}"
        done
      done
      ;;
    patterns)
      header "2. one-word patterns, both listing to a file (target 0.8)"
      for list in $PATTERN_LISTS; do
        d=$WORK/$list
        # FIND, then the same as an extended expression for grep -x.
        while read -r find expr; do
          race "$list $find" as_words 0.8 "$CLI" search -C "$d/words" "$find" \
            -- grep LC_ALL=C grep -xE "$expr" "$d/words.list"
        done <<'EOF'
c?t c.t
?a?e? .a.e.
*ing .*ing
re* re.*
s*t*s s.*t.*s
15 .{15}
* .*
*zz* .*zz.*
*qu* .*qu.*
*xyl* .*xyl.*
EOF
      done
      ;;
    from)
      header "3. words spelled from $FROM12 (target 1.0)"
      for list in $ANAGRAM_LISTS; do
        d=$WORK/$list
        race "$list * from $FROM12" as_words 1.0 "$CLI" search -C "$d/vowels" -f "$FROM12" '*' \
          -- an "$AN" -w -d "$d/vowels.list" "$FROM12"
      done
      ;;
    scan)
      d=$WORK/$SCAN_LIST
      [ -x "$KBENCH" ] || die "kestrum_bench is not built ($KBENCH)"
      # The decoder alone on the same words: the median words per second of pinned repetitions.
      KESTRUM_BENCH_HUGE_LIST="$d/words.list" "$KBENCH" --benchmark_filter='^DecodeWholeDictionary/huge$' \
        --benchmark_repetitions="$DECODE_REPEAT" --benchmark_out="$WORK/decode.csv" --benchmark_out_format=csv > /dev/null 2>&1 ||
        die "kestrum_bench failed"
      rate=$(awk -F, '$1 == "name" { for (i = 1; i <= NF; i++) if ($i ~ /^"?words_per_second"?$/) col = i; next }
                      col && $1 == "\"DecodeWholeDictionary/huge\"" { print $col }' "$WORK/decode.csv" | sort -g |
        awk '{ v[NR] = $1 } END { if (NR == 0) exit 1; print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }') ||
        die "no words_per_second from kestrum_bench"
      header "4. full scan of $SCAN_LIST against the decoder alone ($(awk -v r="$rate" 'BEGIN { printf "%.1f", r / 1e6 }') M words/s, median of $DECODE_REPEAT; targets: half its rate, a third listing to a file)"
      rm -f "$WORK"/times.*
      for ((round = 0; round <= REPEAT; round++)); do
        order="quiet listed"
        [ $((round % 2)) -eq 1 ] && order="listed quiet"
        for how in $order; do
          if [ "$how" = quiet ]; then
            timed quiet "$WORK/out.quiet" "$CLI" search -C "$d/words" -q '*'
          else
            timed listed "$WORK/out.listed" "$CLI" search -C "$d/words" '*'
          fi
        done
        # The first round checks the listing and warms the caches; it is not timed.
        if [ "$round" -eq 0 ]; then
          agree "$SCAN_LIST *" as_words "$d/words.list" "$WORK/out.listed"
          rm -f "$WORK"/times.*
        fi
      done
      words=$(checked_from "$WORK/out.quiet.err")
      decoder=$(awk -v n="$words" -v r="$rate" 'BEGIN { printf "%.6f", n / r }')
      verdict "$SCAN_LIST -q *" decoder "$(median quiet)" "$decoder" 2.0 0 "$words"
      verdict "$SCAN_LIST * > file" decoder "$(median listed)" "$decoder" 3.0 "$(wc -l < "$WORK/out.listed")" "$words"
      ;;
    userdict)
      header "5. a user dictionary of 1,000 words (with it against without it; target 1.2)"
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
      verdict "$what" no-user "$(median user)" "$(median vowels)" 1.2 "$results" "$words"
      ;;
    *) die "unknown case $c (anagrams, patterns, from, scan, userdict)" ;;
  esac
done

echo
if [ "$MISSED" -gt 0 ]; then
  echo "suite: $MISSED target(s) missed"
  exit 1
fi
echo "suite: every target met"
