#!/usr/bin/env bash
# The outputs of a fixed table of kestrum-cli runs (outputs_table.sh) are byte for byte the ones
# kept in outputs.expected: a change of structure must change none of them.
set -uo pipefail
: "${KESTRUM_BUILD:?}" "${KESTRUM_SOURCE:?}"
here=$KESTRUM_SOURCE/tests/cli
actual=$(mktemp "${TMPDIR:-/tmp}/kestrum-outputs-actual.XXXXXX")
trap 'rm -f "$actual"' EXIT
bash "$here/outputs_table.sh" >"$actual" || { echo "FAIL: the table did not run" >&2; exit 1; }
if ! cmp -s "$here/outputs.expected" "$actual"; then
    echo "FAIL: kestrum-cli's outputs differ from tests/cli/outputs.expected:" >&2
    diff -u "$here/outputs.expected" "$actual" | head -80 >&2
    exit 1
fi
