# Helpers of the whole-program tests. Sourced by each test script.
set -euo pipefail
: "${KESTRUM_BUILD:?}" "${KESTRUM_SOURCE:?}"
CLI="$KESTRUM_BUILD/source/cli/kestrum-cli"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kestrum-e2e.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# expect_eq WHAT EXPECTED ACTUAL
expect_eq() { [ "$2" = "$3" ] || fail "$1: expected [$2], got [$3]"; }
