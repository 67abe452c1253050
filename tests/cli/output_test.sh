# kestrum-cli in pipelines: standard output holds the records and nothing else, in the formats
# other programs read; -- ends the options; --version; a reader that leaves a pipe early is no
# failure for the listing subcommands.
. "$(dirname "$0")/../e2e/lib.sh"
set -f  # patterns such as c?t are arguments, never file names

D="$WORK/data"
mkdir -p "$D"
printf '%s\n' act cat dog god tag > "$WORK/list"
"$CLI" mkdict -o "$D/english.vcb" "$WORK/list" 2>/dev/null || fail "mkdict failed"

# run ARGS...: kestrum-cli ARGS in $D; sets out, err and rc.
run() {
  set +e
  out=$(cd "$D" && "$CLI" "$@" 2>"$WORK/err")
  rc=$?
  set -e
  err=$(cat "$WORK/err")
}

# The formats: each record, then its words split apart.
tab=$'\t'
while IFS='|' read -r what expected args; do
  eval "run search $args"
  expect_eq "status of $what" 0 "$rc"
  expect_eq "$what" "$(printf '%b' "$expected")" "$out"
done <<'CASES'
text|act dog\nact god|-u -f catdog 'a?? ???' --format text
tsv, multi-word|act dog\tact\tdog\nact god\tact\tgod|-u -f catdog 'a?? ???' --format tsv
tsv, one word|act\tact\ncat\tcat|--format=tsv -f cat -u '???'
json|{"record":"act dog","words":["act","dog"]}\n{"record":"act god","words":["act","god"]}|-u -f catdog --json 'a?? ???'
json, one word|{"record":"cat","words":["cat"]}|--format json c?t
CASES

# Standard output holds records only: not the counters, a warning, a refusal or a failure.
while IFS='|' read -r what status args; do
  eval "run search $args"
  expect_eq "status of $what" "$status" "$rc"
  [ -n "$err" ] || fail "$what: nothing on standard error"
  if [ -n "$out" ] && grep -qvE '^[a-z]+( [a-z]+)*$' <<<"$out"; then
    fail "$what: standard output holds more than records: $out"
  fi
done <<'CASES'
a warning|0|-f catdog 'cat!dog'
a refusal|2|-f ab 'ab??'
-q|0|-q c?t
an unknown format|2|--format xml c?t
a format missing|2|c?t --format
a bad -o|1|-o no/such/dir/x.kst c?t
CASES

# -- ends the options: what follows is FIND, checked as FIND.
run search -- c?t
expect_eq "after --" "cat" "$out"
run search -- -q
expect_eq "status of a FIND starting with -" 2 "$rc"
grep -qF 'FIND holds at most 35 of' <<<"$err" || fail "-q after -- taken as an option: $err"

# --version on both programs.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$KESTRUM_BUILD/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in the build's cache"
expect_eq "kestrum-cli --version" "kestrum-cli $version" "$("$CLI" --version)"
expect_eq "kestrum --version" "kestrum $version" "$("$KESTRUM_BUILD/source/app/kestrum" --version)"

# A reader that closes the pipe before the listing is written: no message, status 0, whether the
# listing inherits SIGPIPE as the default or ignored (as some services and runtimes start
# programs).
grep -E '^[a-z]{2,15}$' /usr/share/dict/american-english > "$WORK/big.list"
"$CLI" mkdict -o "$D/big.vcb" "$WORK/big.list" 2>/dev/null || fail "mkdict of the big list failed"
(cd "$D" && "$CLI" search -q -o all.kst '*' 2>/dev/null) || fail "search of the big list failed"
for sigpipe in default ignored; do
  for args in "words big.vcb" "export all.kst" "info all.kst"; do
    set +e
    (
      [ "$sigpipe" = ignored ] && trap '' PIPE
      cd "$D"
      # The reader is gone before the listing starts.
      { sleep 0.3; $CLI $args 2>"$WORK/err"; echo $? >"$WORK/status"; } | true
    )
    set -e
    expect_eq "status of $args, SIGPIPE $sigpipe" 0 "$(cat "$WORK/status")"
    expect_eq "message of $args, SIGPIPE $sigpipe" "" "$(cat "$WORK/err")"
    # A reader that takes the first line only.
    first=$(cd "$D" && { $CLI $args 2>"$WORK/err"; echo $? >"$WORK/status"; } | head -n 1)
    [ -n "$first" ] || fail "$args: no first line"
    expect_eq "status of $args | head, SIGPIPE $sigpipe" 0 "$(cat "$WORK/status")"
    expect_eq "message of $args | head, SIGPIPE $sigpipe" "" "$(cat "$WORK/err")"
  done
done
# Standard output that cannot be written for another reason is still a failure.
if [ -w /dev/full ]; then
  for args in "words big.vcb" "export all.kst" "info all.kst"; do
    set +e
    (cd "$D" && $CLI $args >/dev/full 2>"$WORK/err")
    rc=$?
    set -e
    expect_eq "status of $args on a full disk" 1 "$rc"
    grep -q 'cannot write to standard output\|Copy Failed' "$WORK/err" || fail "$args: no message for a full disk"
  done
fi
echo "ok"
