# Several instances in one working directory: two kestrum-cli searches at once and the program
# beside them each keep their own temporary and subset files and give the results a search alone
# gives; Add New Word (the program's New Word and kestrum-cli add) is refused while another
# instance runs; an instance killed with SIGKILL blocks nothing, and the next first start
# removes what it left.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/terminal_lib.sh"
set -f
PROGRAM="$KESTRUM_BUILD/source/app/kestrum"
[ -x "$PROGRAM" ] || fail "no program at $PROGRAM"

D="$WORK/data"
mkdir -p "$D" "$WORK/run"
export XDG_RUNTIME_DIR="$WORK/run"  # a registry of instances of this test's own
# Every string of 1 to 6 letters over abcdefgh (299592 words): long enough for searches to overlap.
awk 'BEGIN { n = split("a b c d e f g h", L, " "); last[1] = ""; m = 1
  for (len = 1; len <= 6; len++) { k = 0
    for (i = 1; i <= m; i++) for (j = 1; j <= n; j++) { w = last[i] L[j]; next_[++k] = w; print w }
    delete last; for (i = 1; i <= k; i++) last[i] = next_[i]; m = k; delete next_ } }' > "$WORK/list"
"$CLI" mkdict -o "$D/strings.vcb" "$WORK/list" >/dev/null 2>&1 || fail "mkdict failed"
printf 'hag\r\nbadge\r\n' > "$D/kestrum.usr"
# A search runs once its first files exist: its subset files (every search here spells from FROM
# letters), then its temporary results file (a search that lists its matches and saves none has
# no results file: it lists them as it finds them).
searching() { (cd "$D" && ls | grep -qi '\.tmp$\|\.{}$'); }
snapshot() { cp "$D/kestrum.usr" "$WORK/usr.before"; }
listing() { (cd "$D" && ls -A | sort | tr '\n' ' '); }
clean=$(listing)

# The results of each search run alone, for comparison.
# (Searches that take well over a tenth of a second each, so that two of them overlap.)
multi=(-f abcdefgha '* * *')
one_word=(-p -f abcdefghab '* * *')  # also multi-word, so that both build subsets
"$CLI" search -C "$D" -q "${multi[@]}" >/dev/null 2>&1 || fail "multi-word search alone"
"$CLI" search -C "$D" "${one_word[@]}" > "$WORK/one.alone" 2>/dev/null || fail "one-word search alone"
"$CLI" search -C "$D" "${multi[@]}" > "$WORK/multi.alone" 2>/dev/null || fail "multi-word search alone"
[ -s "$WORK/one.alone" ] && [ -s "$WORK/multi.alone" ] || fail "the searches found nothing"
expect_eq "files left by the searches alone" "$clean" "$(listing)"

# The program beside them.
start_in_terminal "$D" "$PROGRAM"
wait_for "Kestrum for Windows"
wait_for "Search"

# Two searches at once: while both run there are two temporary files of different names, and
# the multi-word search's subset files carry its own instance. (Each saves its results, so that
# each has a temporary results file.)
"$CLI" search -C "$D" -o "$WORK/multi.kst" "${multi[@]}" > "$WORK/multi.out" 2>"$WORK/multi.err" &
a=$!
"$CLI" search -C "$D" -o "$WORK/one.kst" "${one_word[@]}" > "$WORK/one.out" 2>"$WORK/one.err" &
b=$!
seen=""
both_running() {
  local now temps
  now=$(cd "$D" && ls | sort | tr '\n' ' ')
  temps=$(echo "$now" | tr ' ' '\n' | grep -ci '\.tmp$' || true)
  if [ "$temps" -ge 2 ]; then seen=$now; return 0; fi
  # Both searches gone: no point in waiting any longer.
  kill -0 $a 2>/dev/null || kill -0 $b 2>/dev/null || return 0
  return 1
}
poll 10 both_running || true
# While another instance runs, kestrum-cli add is refused and changes nothing.
snapshot
set +e
"$CLI" add -C "$D" zzz 2>"$WORK/add.err"; add_rc=$?
set -e
wait $a || fail "the multi-word search beside another failed: $(cat "$WORK/multi.err")"
wait $b || fail "the one-word search beside another failed: $(cat "$WORK/one.err")"
[ -n "$seen" ] || fail "the two searches never ran at the same time (too short?)"
echo "while both ran: $seen"
echo "$seen" | tr ' ' '\n' | grep -i '\.tmp$' | sort -u | wc -l | grep -qx 2 || fail "temporary files not distinct: $seen"
# Each temporary file "%0X.tmp" has subset files "%0X1.{}" of the same instance beside it.
for t in $(echo "$seen" | tr ' ' '\n' | grep -i '\.tmp$'); do
  echo "$seen" | tr ' ' '\n' | grep -qx "${t%.tmp}1.{}" || fail "no subset of instance ${t%.tmp}: $seen"
done
expect_eq "add beside the program" 1 "$add_rc"
grep -q "You can not add New Words to Kestrum whilst other instances" "$WORK/add.err" \
  || fail "add gave no message 7: $(cat "$WORK/add.err")"
cmp -s "$D/kestrum.usr" "$WORK/usr.before" || fail "a refused add changed kestrum.usr"
cmp -s "$WORK/multi.out" "$WORK/multi.alone" || fail "the multi-word search beside another differs"
cmp -s "$WORK/one.out" "$WORK/one.alone" || fail "the one-word search beside another differs"

# New Word in the program while a search of kestrum-cli runs: message 7, no dialog.
"$CLI" search -C "$D" -q "${multi[@]}" >/dev/null 2>&1 &
c=$!
poll 10 searching || fail "the search of kestrum-cli did not start"
keys M-n
wait_for "You can not add New Words to Kestrum whilst"
wait_for "Add New Word Unavailable"
keys Enter
wait_gone "Add New Word Unavailable"
wait $c || fail "the search beside the program failed"

# A search killed with SIGKILL: its files stay, but nothing blocks the next instance.
"$CLI" search -C "$D" -q "${multi[@]}" >/dev/null 2>&1 &
k=$!
poll 10 searching || fail "the search of kestrum-cli did not start"
kill -KILL $k
wait $k 2>/dev/null || true
left=$(cd "$D" && ls | grep -i '\.tmp$\|\.{}$' | tr '\n' ' ' || true)
echo "left by the killed search: $left"
[ -n "$left" ] || fail "the killed search left no file (killed too late?)"
"$CLI" search -C "$D" "${one_word[@]}" > "$WORK/one.after" 2>/dev/null || fail "search after a kill"
cmp -s "$WORK/one.after" "$WORK/one.alone" || fail "the search after a kill differs"

# The program leaves; it was the last other instance, so kestrum-cli add works again.
keys M-e
status=$(wait_exit 10)
expect_eq "program's exit status" 0 "$status"
"$CLI" add -C "$D" zzz 2>"$WORK/add.err" || fail "add alone refused: $(cat "$WORK/add.err")"
grep -qx 'zzz' <(tr -d '\r' < "$D/kestrum.usr") || fail "zzz not added"

# The next first start of the program removes what the killed search left.
tmx kill-session -t kestrum
rm -f "$WORK/status"
start_in_terminal "$D" "$PROGRAM"
wait_for "Search"
for f in $left; do [ ! -e "$D/$f" ] || fail "the first start left $f"; done
keys M-e
status=$(wait_exit 10)
expect_eq "second exit status" 0 "$status"
echo "ok"
