# Helpers of the whole-program tests that run a program of the window layer in a real terminal:
# a private tmux server with one pane of 80 x 24 cells, under tmux's own terminal type. Sourced
# after lib.sh.
#
# Nothing here waits a fixed time for the program: every wait polls the pane (or a file) until
# it shows what the test expects, with a deadline generous enough for a sanitizer build, which
# runs several times slower. The only fixed pauses are those that the input itself needs (a lone
# Escape, the gap that keeps two clicks from making a double click).
command -v tmux >/dev/null 2>&1 || fail "tmux is not installed (Debian package tmux)"
TERMINAL_TYPE=tmux-256color
infocmp "$TERMINAL_TYPE" >/dev/null 2>&1 ||
    fail "no terminfo entry $TERMINAL_TYPE (Debian package ncurses-base, or ncurses-term)"

TMUX_SOCKET="kestrum-e2e-$$"
TMUX_PANE="kestrum:0.0"
tmx() { tmux -L "$TMUX_SOCKET" -f /dev/null "$@"; }
E2E_AT_EXIT+=("tmx kill-server")

# start_in_terminal DIR PROGRAM...: runs the program in DIR in a fresh 80x24 pane. Its exit
# status lands in $WORK/status, written last; the terminal settings before and after in $WORK/stty.*.
start_in_terminal() {
    local dir=$1; shift
    printf '%q ' "$@" >"$WORK/command"
    cat >"$WORK/pane.sh" <<SCRIPT
cd "$dir" || exit 1
export TERM=$TERMINAL_TYPE
export ASAN_OPTIONS=$(printf '%q' "$ASAN_OPTIONS") UBSAN_OPTIONS=$(printf '%q' "$UBSAN_OPTIONS")
stty -g >"$WORK/stty.before"
$(cat "$WORK/command")
rc=\$?
stty -g >"$WORK/stty.after"
echo \$rc >"$WORK/status"
exec sleep 600
SCRIPT
    tmx new-session -d -s kestrum -x 80 -y 24 "bash $WORK/pane.sh"
}

# The program draws its frames with the terminal's line graphics; tmux hands those cells back
# as the VT100 letters (l k m j q x ...) between SO and SI, a state that can run on from one
# line into the next. plain_glyphs turns them into the program's ASCII stand-ins (corners and
# tees +, lines - and |, arrows ^ v < >, shade :, bullet *) and keeps the colour codes, so that
# the tests read the screen the same way on any terminal.
plain_glyphs() {
    perl -ne 'BEGIN { $acs = 0 }
        for my $part (split /(\e\[[0-9;:]*m|\x0e|\x0f)/) {
            if ($part eq "\x0e") { $acs = 1 } elsif ($part eq "\x0f") { $acs = 0 }
            elsif ($acs && $part !~ /^\e/) { (my $t = $part) =~ tr/lkmjtuvwnqx\-.,+a~/+++++++++\-|^v<>:*/; print $t }
            else { print $part }
        }'
}
screen_text() { tmx capture-pane -p -e -t "$TMUX_PANE" | plain_glyphs | perl -pe 's/\e\[[0-9;:]*m//g'; }

shows() { screen_text | grep -qF -- "$1"; }
lacks() { ! screen_text | grep -qF -- "$1"; }

# wait_for TEXT [SECONDS]: waits until the screen shows TEXT (a fixed string).
wait_for() {
    poll "${2:-15}" shows "$1" && return 0
    echo "--- screen ---" >&2
    screen_text >&2
    fail "the screen never showed: $1"
}

# wait_gone TEXT [SECONDS]
wait_gone() {
    poll "${2:-15}" lacks "$1" && return 0
    echo "--- screen ---" >&2
    screen_text >&2
    fail "the screen still shows: $1"
}

# wait_until WHAT SECONDS COMMAND...: until the command succeeds, else fails with WHAT.
wait_until() {
    local what=$1 limit=$2; shift 2
    poll "$limit" "$@" && return 0
    echo "--- screen ---" >&2
    screen_text >&2
    fail "$what"
}

# wait_file PATH [SECONDS]: until the file exists.
wait_file() { wait_until "no file $1" "${2:-15}" test -e "$1"; }

# keys KEY...: tmux key names (Tab, Enter, M-Space, F1...), each sent on its own, with a pause
# so that a lone Escape is not taken for the start of an Alt key.
keys() {
    local k
    for k in "$@"; do
        tmx send-keys -t "$TMUX_PANE" "$k"
        sleep 0.1
    done
}
# type_text TEXT: literal characters.
type_text() { tmx send-keys -t "$TMUX_PANE" -l -- "$1"; sleep 0.1; }

# The mouse as the terminal reports it, in the encoding the program asked for: the extended
# (SGR) form where it turned that on, else the classic one (button and cells as bytes from 32,
# a release as button 3). Cells are 0-based here.
# mouse_report BUTTONCODE X Y [m]: "m" for a release.
mouse_report() {
    local button=$1 x=$(($2 + 1)) y=$(($3 + 1)) report
    if [ "$(tmx display -p -t "$TMUX_PANE" '#{mouse_sgr_flag}')" = 1 ]; then
        report=$(printf '\033[<%d;%d;%d%s' "$button" "$x" "$y" "${4:-M}")
    else
        [ "${4:-M}" = m ] && button=$((button & ~3 | 3))
        report=$(printf '\033[M%b%b%b' "$(octal $((32 + button)))" "$(octal $((32 + x)))" "$(octal $((32 + y)))")
    fi
    tmx send-keys -t "$TMUX_PANE" -l -- "$report"
}
octal() { printf '\\%03o' "$1"; }
click() { mouse_report 0 "$1" "$2"; sleep 0.05; mouse_report 0 "$1" "$2" m; sleep 0.15; }
double_click() {
    mouse_report 0 "$1" "$2"; mouse_report 0 "$1" "$2" m
    mouse_report 0 "$1" "$2"; mouse_report 0 "$1" "$2" m; sleep 0.2
}
drag() { # FROMX FROMY TOX TOY
    mouse_report 0 "$1" "$2"; sleep 0.05
    mouse_report 32 "$3" "$4"; sleep 0.05
    mouse_report 0 "$3" "$4" m; sleep 0.15
}

# position_of TEXT: "X Y" of the first place the screen shows TEXT.
position_of() {
    screen_text | awk -v t="$1" '{ i = index($0, t); if (i) { print i - 1, NR - 1; exit } }'
}

# wait_exit [SECONDS]: waits for the program to end; prints its status.
wait_exit() {
    poll "${1:-15}" test -s "$WORK/status" && { cat "$WORK/status"; return 0; }
    screen_text >&2
    fail "the program did not end"
}

# terminal_restored: the pane is back on the normal screen with its cursor and without mouse
# reports, and the terminal settings are those from before the program.
terminal_restored() {
    local state
    state=$(tmx display -p -t "$TMUX_PANE" '#{alternate_on} #{cursor_flag} #{mouse_standard_flag}#{mouse_button_flag}#{mouse_any_flag}')
    expect_eq "alternate screen, cursor, mouse reports after the program" "0 1 000" "$state"
    [ -s "$WORK/stty.after" ] || fail "no terminal settings after the program"
    cmp -s "$WORK/stty.before" "$WORK/stty.after" || fail "the terminal settings were not given back"
}

# program_pid: the process id of the program running in the pane (the pane's shell's child).
program_pid() {
    local shell_pid
    shell_pid=$(tmx display -p -t "$TMUX_PANE" '#{pane_pid}')
    cat "/proc/$shell_pid/task/$shell_pid/children" 2>/dev/null | awk '{print $1}'
}
# row_of TEXT: the row (0-based) of the first line that shows TEXT.
row_of() { screen_text | grep -nF -- "$1" | head -n 1 | cut -d: -f1 | awk '{print $1 - 1}'; }
# row_attrs TEXT: that row with its attributes as escape sequences.
row_attrs() {
    local n
    n=$(screen_text | grep -nF -- "$1" | head -n 1 | cut -d: -f1)
    [ -n "$n" ] && tmx capture-pane -p -e -t "$TMUX_PANE" | plain_glyphs | sed -n "${n}p"
}
# colour_codes: the colour parameters (30-37, 40-47, 90-97, 100-107, 38/48) in the pane's SGR codes.
colour_codes() {
    tmx capture-pane -p -e -t "$TMUX_PANE" | grep -oE $'\e\\[[0-9;]*m' | tr -d $'\e[m' | tr ';' '\n' |
        grep -xE '3[0-8]|4[0-8]|9[0-7]|10[0-7]' || true
}
