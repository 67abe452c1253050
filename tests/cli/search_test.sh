# kestrum-cli search as a shell calls it: output, counters, exit status, the saved results file,
# and a working directory left as it was found, also after an interrupt.
. "$(dirname "$0")/../e2e/lib.sh"
set -f  # patterns such as c?t are arguments, never file names

D="$WORK/data"
mkdir -p "$D"
printf '%s\n' a at ta do go act cat cot cut coat dog god tag > "$WORK/list"
"$CLI" mkdict -o "$D/english.vcb" "$WORK/list" 2>/dev/null || fail "mkdict failed"
printf 'cxt\r\ncats\r\n' > "$D/kestrum.usr"
listing() { (cd "$D" && ls -A | sort | tr '\n' ' '); }
clean=$(listing)

# search DIR ARGS...: runs the search with -C DIR; sets out, err and rc.
search() {
  set +e
  out=$("$CLI" search -C "$@" 2>"$WORK/err")
  rc=$?
  set -e
  err=$(cat "$WORK/err")
}

# One word: every dictionary, then the user dictionary; counters on standard error.
search "$D" 'C/T'
expect_eq "status" 0 "$rc"
expect_eq "c?t" "$(printf 'cat\ncot\ncut\ncxt')" "$out"
grep -qx 'Matches Found: 4' <<<"$err" || fail "no match counter in: $err"
grep -qE '^Words Checked: [0-9]+$' <<<"$err" || fail "no words counter in: $err"
expect_eq "files left" "$clean" "$(listing)"

# Multi-word with FROM letters: subsets, the rest marker, suppressed permutations.
search "$D" -u -p -f catdog '??? !'
expect_eq "status" 0 "$rc"
expect_eq "??? !" "$(printf 'act dog\nact god\ncat dog\ncat god\ndog act\ndog cat\ngod act\ngod cat')" "$out"
search "$D" -u -p -f catdog '* *'
expect_eq "* * suppressed" "$(printf 'act dog\nact god\ncat dog\ncat god')" "$out"
expect_eq "files left" "$clean" "$(listing)"

# INCLUDE and EXCLUDE apply to one word only; -q lists nothing.
search "$D" -i A -x o '???'
expect_eq "include/exclude" "$(printf 'act\ncat\ntag')" "$out"
search "$D" -q -i a '???'
expect_eq "quiet" "" "$out"
grep -qx 'Matches Found: 3' <<<"$err" || fail "quiet search still counts: $err"

# Text after the rest marker is a warning, and the search goes on without it.
search "$D" -f catdog 'cat!dog'
expect_eq "status after warning" 0 "$rc"
grep -q 'ignore any part of the FIND pattern' <<<"$err" || fail "no warning in: $err"

# Refusals by validation: status 2, the message id and its text.
while IFS='|' read -r id text args; do
  eval "search \"\$D\" $args"
  expect_eq "status of [$args]" 2 "$rc"
  grep -q "message $id" <<<"$err" || fail "no message $id for [$args]: $err"
  grep -qF "$text" <<<"$err" || fail "no text of message $id for [$args]: $err"
done <<'CASES'
68|exceeded the maximum permitted length of 35|a9b9c9d5
1|exceeded the word length maximum|abcdefghijklmnop
66|Include and Exclude the same letter|-i ab -x xb c?t
71|must contain an entry in the FROM field|'cat dog'
69|letters not found in your FROM field|-f aab aaa
70|FIND length exceeds that of the FROM field|-f ab ab??
75|maximum number of 15 words|-f abcdefghijklmnop 'a b c d e f g h i j k l m n o p'
76|You have not supplied a FIND pattern|'   '
CASES
expect_eq "files left after refusals" "$clean" "$(listing)"

# Usage errors: what the form's fields could not hold.
for args in "'c,t'" "-f ab1 c?t" "-i 'a b' c?t" "'$(printf '%036d' 0)'" "-f $(printf 'a%.0s' $(seq 41)) '*'" "-z c?t" "" "c?t dog"; do
  eval "search \"\$D\" $args"
  expect_eq "usage status of [$args]" 2 "$rc"
done

# -o: the finished results file, byte for byte; its header counts the records.
search "$D" -o saved.kst 'c?t'
expect_eq "status with -o" 0 "$rc"
f="$D/saved.kst"
[ -f "$f" ] || fail "no saved file"
width=$(od -An -tu2 -j0 -N2 "$f" | tr -d ' ')
signature=$(od -An -tu4 -j2 -N4 "$f" | tr -d ' ')
matches=$(od -An -tu4 -j6 -N4 "$f" | tr -d ' ')
expect_eq "record width" 5 "$width"
expect_eq "signature" 170260 "$signature"
expect_eq "matchCount" 4 "$matches"
expect_eq "file size" $((127 + 4 * 5)) "$(stat -c %s "$f")"
expect_eq "find text" "c?t" "$(dd if="$f" bs=1 skip=14 count=3 2>/dev/null)"
expect_eq "records" "cat  cot  cut  cxt  " "$(dd if="$f" bs=1 skip=127 2>/dev/null)"
rm -f "$f"
# Also when nothing matched: a finished header with no records.
search "$D" -o none.kst 'zz?'
expect_eq "status, no match" 0 "$rc"
expect_eq "empty results size" 127 "$(stat -c %s "$D/none.kst")"
rm -f "$D/none.kst"
# A destination that cannot be created: the program's message, status 1, nothing left.
search "$D" -o no/such/dir/x.kst 'c?t'
expect_eq "status, bad -o" 1 "$rc"
grep -q 'Unable to Open Destination File.' <<<"$err" || fail "no destination message: $err"
expect_eq "files left after a failed save" "$clean" "$(listing)"
search "$WORK/nowhere" 'c?t'
expect_eq "status, no such directory" 1 "$rc"

# Results that would take the disk below the free-space floor (KEEPFREE, far above any disk's
# free space) stop the search: status 1, the message on standard error and the counters true;
# the copy for -o is held to the same floor, so it is refused before it begins. A bad value
# keeps the default floor and the search runs to its end.
printf '[FILES]\r\nKEEPFREE=1000000G\r\n' > "$D/kestrum.ini"
clean_ini=$(listing)
search "$D" -o floor.kst -f catdog '* *'
expect_eq "status at the floor" 1 "$rc"
expect_eq "nothing listed at the floor" "" "$out"
grep -qF 'would leave less than 1000000.0 GB free on the disk' <<<"$err" || fail "no floor message in: $err"
grep -qx 'Matches Found: 0' <<<"$err" || fail "counters not true at the floor: $err"
grep -qF 'There is not enough free space for this copy' <<<"$err" || fail "-o not refused at the floor: $err"
expect_eq "files left at the floor" "$clean_ini" "$(listing)"
printf '[FILES]\r\nKEEPFREE=lots\r\n' > "$D/kestrum.ini"
search "$D" -q -f catdog '* *'
expect_eq "status with a bad KEEPFREE" 0 "$rc"
grep -qx 'Matches Found: 44' <<<"$err" || fail "a bad KEEPFREE changed the search: $err"
expect_eq "files left with kestrum.ini" "$clean_ini" "$(listing)"
rm -f "$D/kestrum.ini"

# A directory with no dictionary it can read (none at all, or only a file that is not one) has
# nothing to search: the search says so and exits 1. A long name (as Linux has them) is read.
E="$WORK/empty"
mkdir -p "$E"
search "$E" 'c?t'
expect_eq "status with no dictionary" 1 "$rc"
grep -qF 'found no dictionary it could read' <<<"$err" || fail "no message without a dictionary: $err"
printf 'not a dictionary' > "$E/broken.vcb"
search "$E" -f catdog '* *'
expect_eq "status with no readable dictionary" 1 "$rc"
grep -qF 'found no dictionary it could read' <<<"$err" || fail "no message for an unreadable dictionary: $err"
rm -f "$E/broken.vcb"
cp "$D/english.vcb" "$E/american-english-dictionary-of-forty.vcb"
search "$E" 'c?t'
expect_eq "status with a long dictionary name" 0 "$rc"
expect_eq "words of a long dictionary name" "$(printf 'cat\ncot\ncut')" "$out"

# Ctrl-C: the search stops as its stop flag stops it; -o keeps what was found, finished.
B="$WORK/big"
mkdir -p "$B"
grep -E '^[a-z]{1,15}$' /usr/share/dict/american-english > "$WORK/big.list" || fail "no word list"
"$CLI" mkdict -o "$B/english.vcb" "$WORK/big.list" 2>/dev/null

# On a terminal the progress line shows the results file's size beside the two counters.
if command -v script >/dev/null 2>&1; then
  script -qc "'$CLI' search -C '$B' -q '*'" /dev/null > "$WORK/tty" 2>&1 || true
  tr '\r' '\n' < "$WORK/tty" | grep -E '^Words Checked: [0-9]+  Matches Found: [0-9]+  Results File: [0-9.]+ [KMG]B' >/dev/null ||
    fail "no results file size in the progress line: $(tr '\r' '\n' < "$WORK/tty" | head -3)"
fi
# A search that saves nothing lists its matches as it finds them, and one that lists nothing
# only counts them: the listing and the counters are those of the same search that saves its
# results file (the file listed after the search), over many blocks of records.
for args in "-- *" "--format tsv -f AEIRST -- *" "--json -- *q*" "-f aeirstn -- *" "-- c?t"; do
  set -- $args
  search "$B" -o "$WORK/saved.kst" "$@"
  saved_out=$out saved_err=$err saved_rc=$rc
  rm -f "$WORK/saved.kst"
  search "$B" "$@"
  expect_eq "status listed as found: $args" "$saved_rc" "$rc"
  [ "$out" = "$saved_out" ] || fail "listed as found differs: $args"
  expect_eq "counters listed as found: $args" "$saved_err" "$err"
  KESTRUM_LIST_THROUGH_STREAM=1 search "$B" "$@"
  [ "$out" = "$saved_out" ] || fail "listed through the stream differs: $args"
  expect_eq "status listed through the stream: $args" "$saved_rc" "$rc"
  expect_eq "counters listed through the stream: $args" "$saved_err" "$err"
  search "$B" -q "$@"
  expect_eq "counters, counted only: $args" "$saved_err" "$err"
  expect_eq "files left: $args" "english.vcb " "$(cd "$B" && ls -A | tr '\n' ' ')"
done
if [ -w /dev/full ]; then
  search "$B" -q '*'
  counted=$err
  set +e
  for through in "" 1; do
    KESTRUM_LIST_THROUGH_STREAM=$through "$CLI" search -C "$B" '*' >/dev/full 2>"$WORK/err"
    rc=$?
    expect_eq "status of a listing that cannot be written ($through)" 1 "$rc"
    expect_eq "counters of a listing that cannot be written ($through)" "$counted" "$(cat "$WORK/err")"
  done
  set -e
fi
# A reader that stops early: the listing fails, the search still counts every match.
search "$B" '*'
listed=$out counted=$err
for through in "" 1; do
  set +e
  KESTRUM_LIST_THROUGH_STREAM=$through "$CLI" search -C "$B" '*' 2>"$WORK/err" | head -c 10 > "$WORK/head"
  rc=${PIPESTATUS[0]}
  set -e
  expect_eq "status of a listing read in part ($through)" 1 "$rc"
  expect_eq "counters of a listing read in part ($through)" "$counted" "$(cat "$WORK/err")"
  expect_eq "the part read ($through)" "$(printf '%s\n' "$listed" | head -c 10)" "$(cat "$WORK/head")"
done
set +e
"$CLI" search -C "$B" -q -o part.kst -f abcdefghijklmnoy '!' 2>"$WORK/err" &
pid=$!
# Once the search itself runs (its temporary results file exists), interrupt it.
for _ in $(seq 300); do
  [ -n "$(cd "$B" && find . -maxdepth 1 -name '*.tmp' -print -quit)" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
sleep 0.5
kill -INT "$pid"
wait "$pid"
rc=$?
set -e
expect_eq "status after Ctrl-C" 130 "$rc"
f="$B/part.kst"
[ -f "$f" ] || fail "no results kept after Ctrl-C"
width=$(od -An -tu2 -j0 -N2 "$f" | tr -d ' ')
matches=$(od -An -tu4 -j6 -N4 "$f" | tr -d ' ')
size=$(stat -c %s "$f")
expect_eq "finished header after Ctrl-C" "$size" $((127 + matches * width))
expect_eq "files left after Ctrl-C" "english.vcb part.kst " "$(cd "$B" && ls -A | sort | tr '\n' ' ')"
grep -q '^Matches Found: ' "$WORK/err" || fail "no counters after Ctrl-C"
echo "ok"
