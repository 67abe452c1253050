#!/usr/bin/env bash
# A fixed table of kestrum-cli runs over a small word list: every subcommand, every kind of FIND,
# FROM, INCLUDE and EXCLUDE, -u and -p, a user dictionary, subsets, damaged dictionaries, and the
# export and header of the results. Prints one transcript (each run's standard output, standard
# error and exit status) on standard output. Run by outputs_test.sh, which compares it with the
# transcript kept beside it; after a change that means to alter an output, write it anew with
#   KESTRUM_BUILD=build bash tests/cli/outputs_table.sh > tests/cli/outputs.expected
set -uo pipefail
: "${KESTRUM_BUILD:?}"
CLI=$(cd "$KESTRUM_BUILD" && pwd)/source/cli/kestrum-cli
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrum-outputs.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/run"
export XDG_RUNTIME_DIR="$WORK/run"
cd "$WORK" || exit 1

# run WHAT...: one row of the table. The results header's signature is a time of day: left out.
run() {
    echo "\$ kestrum-cli ${*//$WORK/WORK}"
    "$CLI" "$@" >out 2>err
    local rc=$?
    grep -v '^Signature:' out
    sed 's/^/stderr: /' err
    echo "exit: $rc"
}

mkdir d
printf '%s\n' a i e at it is as sat cat act tac dog god cats cast scat acts tics dogs gods \
    sit its tis tie ties site stain satin saint antis giant dating eating tinge \
    conservation conversation conservationist aardvark zebra quiz jazz fizz buzz \
    Paris "don't" café elephantine > list.txt
printf 'cats\ndog\n' > second.txt
run mkdict -o d/english.vcb list.txt
run mkdict -o d/second.vcb second.txt
run words d/english.vcb
run words d/second.vcb

for find in 'c?t' '?a?' '3' '*' '*ing' 's*' '*zz*' 'c*t' '?' '15' '*s*t*'; do
    run search -C d -o "$WORK/r.kst" "$find"
done
run search -C d -i z -o "$WORK/r.kst" '*'
run search -C d -x aeiou -o "$WORK/r.kst" '*'
run search -C d -i t -x s -o "$WORK/r.kst" '?a*'
run search -C d -f tca -o "$WORK/r.kst" '*'
run search -C d -f tca -u -o "$WORK/r.kst" '*'
run search -C d -f Tca -o "$WORK/r.kst" '*'
run search -C d -f catdog -o "$WORK/r.kst" '* *'
run search -C d -f catdog -p -o "$WORK/r.kst" '* *'
run search -C d -f catdog -u -p -o "$WORK/r.kst" '!'
run search -C d -f catdog -u -o "$WORK/r.kst" '!'
run search -C d -f saint -u -o "$WORK/r.kst" '5'
run search -C d -f satincat -p -o "$WORK/r.kst" '3 !'
run search -C d -f dogcat -o "$WORK/r.kst" 'd?g *'
run search -C d -o "$WORK/r.kst" ''
run search -C d -o "$WORK/r.kst" 'c?t!'
run search -C d -f 'ca1' -o "$WORK/r.kst" '*'
run info r.kst
run export r.kst
run search -C d -f catdog -p -o "$WORK/r.kst" '* *'
run export -o "$WORK/r.asc" r.kst
cat r.asc
run info r.kst

# The user dictionary, added to and searched.
run add -C d zzz cat quizzes
run add -C d 'Bad'
cat d/kestrum.usr
run words d/kestrum.usr
run search -C d -o "$WORK/r.kst" 'q*'
run search -C d -f zzzcat -p -o "$WORK/r.kst" '* *'

# Damaged dictionaries: cut short, empty, a word list named .vcb.
mkdir bad
head -c 40 d/english.vcb > bad/cut.vcb
: > bad/empty.vcb
cp list.txt bad/list.vcb
run words bad/cut.vcb
run words bad/empty.vcb
run words bad/list.vcb
run search -C bad -o "$WORK/r.kst" 'c?t'
run info list.txt
run export list.txt
run search
run search -C d --bogus 'c?t'
