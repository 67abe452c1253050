# The README's run command in a real terminal (tmux, 80x24) in a fresh data directory: the main
# window shows every text of its form whole; typing a two-word FIND changes how INCLUDE and
# EXCLUDE are drawn (disabled) and Clear All puts them back; About opens and closes; Exit
# returns to the shell with status 0 and a usable terminal.
. "$(dirname "$0")/lib.sh"
command -v tmux >/dev/null || fail "tmux is not installed"
export KESTRUM_DATA="$WORK/data"
session="kestrum-e2e-$$"
socket="$WORK/tmux.sock"
tm() { tmux -S "$socket" "$@"; }
E2E_AT_EXIT+=("tm kill-server")

screen_text() { tm capture-pane -p -t "$session"; }
screen_attrs() { tm capture-pane -p -e -t "$session"; }
# until WHAT SECONDS COMMAND...: polls the command until it succeeds; fails with WHAT at the
# deadline (longer in a sanitizer build).
until_true() {
  local what=$1 limit=$2; shift 2
  poll "$limit" "$@" && return 0
  echo "--- screen ---" >&2; screen_text >&2
  fail "$what"
}
shows() { screen_text | grep -qF -- "$1"; }
lacks() { ! screen_text | grep -qF -- "$1"; }
shows_line() { screen_text | grep -qxE -- "$1"; }
# wait_for TEXT [SECONDS]: until the pane shows TEXT.
wait_for() { until_true "the screen never showed [$1]" "${2:-20}" shows "$1"; }
wait_gone() { until_true "the screen still shows [$1]" "${2:-20}" lacks "$1"; }
# wait_for_line REGEX [SECONDS]: until a whole line of the pane matches REGEX.
wait_for_line() { until_true "no line of the screen matched [$1]" "${2:-20}" shows_line "$1"; }
# The row of the pane, with its colours, that shows TEXT.
row_with() {
  local n
  n=$(screen_text | grep -nF -- "$1" | head -n 1 | cut -d: -f1)
  [ -n "$n" ] || { echo "no row shows [$1]"; return 0; }
  screen_attrs | sed -n "${n}p"
}
# keys KEY...: with a pause after them, so that a lone Escape is not taken for an Alt key.
keys() { tm send-keys -t "$session" "$@"; sleep 0.1; }

tm -f /dev/null new-session -d -s "$session" -x 80 -y 24 \
  "env -u TMUX TERM=tmux-256color PS1='e2e\$ ' KESTRUM_DATA='$KESTRUM_DATA' KESTRUM_BUILD='$KESTRUM_BUILD' ASAN_OPTIONS='$ASAN_OPTIONS' UBSAN_OPTIONS='$UBSAN_OPTIONS' bash --norc --noprofile -i"
wait_for 'e2e$'
keys "'$KESTRUM_SOURCE/scripts/run'; echo \"status=\$?\"" Enter
wait_for "Kestrum for Windows" 300
wait_for "Search"
for text in "Kestrum for Windows" "Find" "From" "Include" "Exclude" "Suppress Permutations" \
            "Use All FROM Letters" "View" "New Word" "Clear All" "Exit" "Help" "Search"; do
  until_true "[$text] is not shown whole" 10 shows "$text"
done
[ -f "$KESTRUM_DATA/kestrum.ini" ] || fail "no kestrum.ini in the data directory"

include_before=$(row_with "Include")
exclude_before=$(row_with "Exclude")
# FIND has the focus with "*" in it: replace it by a two-word pattern.
keys BSpace BSpace
keys -l "cat dog"
wait_for "cat dog"
row_changed() { [ "$(row_with "$1")" != "$2" ]; }
row_same() { [ "$(row_with "$1")" = "$2" ]; }
until_true "INCLUDE is drawn the same after a two-word FIND" 10 row_changed "Include" "$include_before"
until_true "EXCLUDE is drawn the same after a two-word FIND" 10 row_changed "Exclude" "$exclude_before"

keys M-c
wait_gone "cat dog"
until_true "INCLUDE is not enabled again after Clear All" 10 row_same "Include" "$include_before"

# About, from the system menu.
keys M-Space
keys a
wait_for "Written by the Kestrum developers"
keys Enter
wait_gone "Written by the Kestrum developers"

keys M-e
wait_for_line "status=[0-9]+" 20
screen_text | grep -qx "status=0" || { screen_text >&2; fail "kestrum did not end with status 0"; }
screen_text | grep -qF "Kestrum for Windows" && fail "the program's screen was left in the terminal"
# The terminal is usable again: echo and line editing are on.
# (The answer is printed in two pieces so that the command line itself never shows it.)
keys "stty -a | grep -qE '(^| )-(echo|icanon)( |\$)' && printf '%s-%s\\n' tty broken || printf '%s-%s\\n' tty sane" Enter
wait_for_line "tty-(sane|broken)" 10
screen_text | grep -qx "tty-sane" || { screen_text >&2; fail "the terminal was not restored (echo, line editing)"; }
echo "ok"
