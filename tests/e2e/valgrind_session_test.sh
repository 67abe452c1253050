# The headless session of the program (tests/app/session_test.cpp) under valgrind's memcheck:
# any memory error or leak (definite, indirect or possible) fails, as do the session's own
# checks (no temporary file left, no global memory block alive).
. "$(dirname "$0")/lib.sh"
command -v valgrind >/dev/null 2>&1 || fail "valgrind is not installed (Debian package valgrind)"
TESTS="$KESTRUM_BUILD/tests/app/app_tests"
[ -x "$TESTS" ] || fail "no test binary at $TESTS"
cd "$WORK"
valgrind --quiet --leak-check=full --show-leak-kinds=definite,indirect,possible \
  --errors-for-leak-kinds=definite,indirect,possible --error-exitcode=99 \
  "$TESTS" --gtest_filter='SessionTest.*' > "$WORK/log" 2>&1 || { cat "$WORK/log" >&2; fail "valgrind or the session failed"; }
grep -q '\[  PASSED  \] 1 test' "$WORK/log" || { cat "$WORK/log" >&2; fail "the session did not run"; }
echo "ok"
