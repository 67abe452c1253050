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
trap 'tm kill-server 2>/dev/null || true; rm -rf "$WORK"' EXIT

screen_text() { tm capture-pane -p -t "$session"; }
screen_attrs() { tm capture-pane -p -e -t "$session"; }
# wait_for TEXT [SECONDS]: until the pane shows TEXT.
wait_for() {
  local i limit=$(( ${2:-20} * 10 ))
  for ((i = 0; i < limit; i++)); do
    screen_text | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "--- screen ---" >&2; screen_text >&2
  fail "the screen never showed [$1]"
}
# wait_for_line REGEX [SECONDS]: until a whole line of the pane matches REGEX.
wait_for_line() {
  local i limit=$(( ${2:-20} * 10 ))
  for ((i = 0; i < limit; i++)); do
    screen_text | grep -qxE -- "$1" && return 0
    sleep 0.1
  done
  echo "--- screen ---" >&2; screen_text >&2
  fail "no line of the screen matched [$1]"
}
# The row of the pane, with its colours, that shows TEXT.
row_with() {
  local n
  n=$(screen_text | grep -nF -- "$1" | head -n 1 | cut -d: -f1)
  [ -n "$n" ] || { echo "no row shows [$1]"; return 0; }
  screen_attrs | sed -n "${n}p"
}
keys() { tm send-keys -t "$session" "$@"; sleep 0.3; }

tm -f /dev/null new-session -d -s "$session" -x 80 -y 24 \
  "env -u TMUX PS1='e2e\$ ' KESTRUM_DATA='$KESTRUM_DATA' KESTRUM_BUILD='$KESTRUM_BUILD' bash --norc --noprofile -i"
wait_for 'e2e$'
keys "'$KESTRUM_SOURCE/scripts/run'; echo \"status=\$?\"" Enter
wait_for "Kestrum for Windows" 300
wait_for "Search"
sleep 0.5

shown=$(screen_text)
for text in "Kestrum for Windows" "Find" "From" "Include" "Exclude" "Suppress Permutations" \
            "Use All FROM Letters" "View" "New Word" "Clear All" "Exit" "Help" "Search"; do
  echo "$shown" | grep -qF -- "$text" || { echo "$shown" >&2; fail "[$text] is not shown whole"; }
done
[ -f "$KESTRUM_DATA/kestrum.ini" ] || fail "no kestrum.ini in the data directory"

include_before=$(row_with "Include")
exclude_before=$(row_with "Exclude")
# FIND has the focus with "*" in it: replace it by a two-word pattern.
keys BSpace BSpace
keys -l "cat dog"
wait_for "cat dog"
[ "$(row_with "Include")" != "$include_before" ] || fail "INCLUDE is drawn the same after a two-word FIND"
[ "$(row_with "Exclude")" != "$exclude_before" ] || fail "EXCLUDE is drawn the same after a two-word FIND"

keys M-c
sleep 0.3
screen_text | grep -qF "cat dog" && fail "Clear All left the FIND text"
[ "$(row_with "Include")" = "$include_before" ] || fail "INCLUDE is not enabled again after Clear All"

# About, from the system menu.
keys M-Space
keys a
wait_for "Written by the Kestrum developers"
keys Enter
sleep 0.3
screen_text | grep -qF "Written by the Kestrum developers" && fail "the About box did not close"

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
