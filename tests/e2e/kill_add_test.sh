# kill -9 during Add New Word: kestrum-cli add is killed at a random moment of its update, over
# and over, and after each kill kestrum.usr is whole (the list before the add, or that list with
# the word) and so is kestrum.bak (the backup before the add, or the list before the add).
# Some seconds; registered with -DKESTRUM_LONG_CHECKS=ON (ctest --test-dir build -L long), or
# run: KESTRUM_BUILD=build KESTRUM_SOURCE=. bash tests/e2e/kill_add_test.sh [RUNS]
. "$(dirname "$0")/lib.sh"
RUNS=${1:-80}
D="$WORK/data"
mkdir -p "$D"
printf 'cat\ndog\n' > "$WORK/words.txt"
"$CLI" mkdict -o "$D/small.vcb" "$WORK/words.txt" >/dev/null 2>&1 || fail "mkdict failed"
# 200000 words of six letters from aaaaaa on, in the list's order, CR LF.
awk 'BEGIN { for (i = 0; i < 200000; i++) { w = ""; n = i;
  for (k = 0; k < 6; k++) { w = sprintf("%c", 97 + n % 26) w; n = int(n / 26) } printf "%s\r\n", w } }' \
  > "$D/kestrum.usr"
printf 'first backup\r\n' > "$D/kestrum.bak"

# The word of run n: six letters from zaaaaa on, in none of the lists.
word_of() { awk -v n="$1" 'BEGIN { w = ""; for (k = 0; k < 5; k++) { w = sprintf("%c", 97 + n % 26) w;
  n = int(n / 26) } print "z" w }'; }

# How long one add takes here, to spread the kills over it.
start=$(date +%s%N)
"$CLI" add -C "$D" "$(word_of 0)" >/dev/null || fail "the timing add failed"
span_ms=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$span_ms" -ge 1 ] || span_ms=1
echo "one add of a 200000-word list: ${span_ms} ms"

cp "$D/kestrum.usr" "$WORK/list.before"
cp "$D/kestrum.bak" "$WORK/backup.before"
unchanged=0 added=0 backup_only=0
for ((n = 1; n <= RUNS; n++)); do
    word=$(word_of "$n")
    "$CLI" add -C "$D" "$word" >/dev/null 2>&1 &
    pid=$!
    delay_ms=$(( RANDOM % (span_ms + span_ms / 4 + 1) ))
    sleep "$(printf '0.%03d' "$delay_ms")" 2>/dev/null || sleep 0
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true

    if cmp -s "$D/kestrum.usr" "$WORK/list.before"; then
        list=old
    elif grep -qx "$word"$'\r' "$D/kestrum.usr" &&
         cmp -s <(grep -vx "$word"$'\r' "$D/kestrum.usr") "$WORK/list.before"; then
        list=new
    else
        fail "run $n ($word): kestrum.usr is neither the old list nor the old list with the word"
    fi
    # (After a kill between the two steps the old backup is the old list already.)
    if cmp -s "$D/kestrum.bak" "$WORK/list.before"; then
        backup=new
    elif cmp -s "$D/kestrum.bak" "$WORK/backup.before"; then
        backup=old
    else
        fail "run $n ($word): kestrum.bak is neither the old backup nor the old list ($(stat -c %s "$D/kestrum.bak") bytes)"
    fi
    [ "$list" = old ] || [ "$backup" = new ] || fail "run $n ($word): a new list without its backup"
    case "$list/$backup" in
        old/old) unchanged=$((unchanged + 1)) ;;
        old/new) backup_only=$((backup_only + 1)) ;;
        new/new) added=$((added + 1)) ;;
    esac
    cp "$D/kestrum.usr" "$WORK/list.before"
    cp "$D/kestrum.bak" "$WORK/backup.before"
done
echo "$RUNS kills: $unchanged before any change, $backup_only after the backup only, $added after the list too;" \
     "kestrum.usr and kestrum.bak whole every time"

# The list still takes a word, and the last update's leftovers are gone after it.
"$CLI" add -C "$D" zzzzzzz >/dev/null || fail "an add after the kills failed"
grep -qx $'zzzzzzz\r' "$D/kestrum.usr" || fail "the word after the kills is not in the list"
[ ! -e "$D/Kest{}.tmp" ] && [ ! -e "$D/KestBak.tmp" ] || fail "an update after the kills left a temporary file"
echo "ok"
