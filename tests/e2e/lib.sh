# Helpers of the whole-program tests. Sourced by each test script.
set -euo pipefail
: "${KESTRUM_BUILD:?}" "${KESTRUM_SOURCE:?}"
# Absolute, since the programs run in directories of their own (KESTRUM_BUILD=build works too).
KESTRUM_BUILD=$(cd "$KESTRUM_BUILD" && pwd) && KESTRUM_SOURCE=$(cd "$KESTRUM_SOURCE" && pwd) ||
    { echo "FAIL: no build or source directory" >&2; exit 1; }
CLI="$KESTRUM_BUILD/source/cli/kestrum-cli"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrum-e2e.XXXXXX")

fail() { echo "FAIL: $*" >&2; exit 1; }

# expect_eq WHAT EXPECTED ACTUAL
expect_eq() { [ "$2" = "$3" ] || fail "$1: expected [$2], got [$3]"; }

# Deadlines of the tests that wait for a program are multiplied by this in a build with the
# sanitizers, which runs several times slower.
E2E_PATIENCE=1
grep -qs '^KESTRUM_SANITIZE:BOOL=ON$' "$KESTRUM_BUILD/CMakeCache.txt" && E2E_PATIENCE=4

# poll SECONDS COMMAND...: runs the command until it succeeds (0) or the deadline passes (1).
poll() {
    local limit=$1; shift
    local end=$((SECONDS + limit * E2E_PATIENCE + 1))
    while :; do
        "$@" && return 0
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.05
    done
}

# The programs of a test run where the test puts them: in its terminal, or on an X server of
# its own; never on the desktop of whoever runs the tests.
unset DISPLAY WAYLAND_DISPLAY KESTRUM_UI

# A registry of running instances of this test's own, so that tests running side by side do
# not see each other's programs as other instances.
mkdir -p "$WORK/run"
export XDG_RUNTIME_DIR="$WORK/run"

# In a sanitizer build every program this test starts (kestrum-cli, the program in its
# terminal) writes a report to a file of its own here instead of to a stderr that the test
# may discard or that a terminal shows; any such file fails the test when it ends.
SANITIZER_LOG="$WORK/sanitizer-report"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}log_path=$SANITIZER_LOG"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}log_path=$SANITIZER_LOG"

# sanitizer_reports: fails the test, showing them, when a program has written a report.
sanitizer_reports() {
    local report found=""
    for report in "$SANITIZER_LOG".*; do
        [ -e "$report" ] || continue
        echo "--- sanitizer report $report ---" >&2
        cat "$report" >&2
        found=yes
    done
    [ -z "$found" ]
}

# Commands run when the test ends, before its directory is removed (a terminal server to stop).
E2E_AT_EXIT=()
e2e_exit() {
    local rc=$? hook
    for hook in "${E2E_AT_EXIT[@]}"; do eval "$hook" >/dev/null 2>&1 || true; done
    if ! sanitizer_reports; then
        echo "FAIL: a program of the test reported a fault under the sanitizers" >&2
        rc=1
    fi
    rm -rf "$WORK"
    exit "$rc"
}
trap e2e_exit EXIT
