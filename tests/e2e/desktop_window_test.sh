# The program in its desktop window, on an X server of the test's own, driven with real X input:
# the main window drawn with its frame, buttons, fields and check boxes, and nothing drawn while
# it waits; a character beyond ASCII refused with a beep; c?t searched and cat in the results
# list; Save and Save ASCII through the file dialogs; F1 help, its text flowed to the window's
# width and a link followed where it is drawn, and Escape; a long search paused
# and resumed; Add New Word; a resized window; Exit, and View of the saved file (a double click
# in the Open dialog) in a second run, which brings the saved search back into the form; text
# copied there and pasted into a third run beside it, at twice the DPI, through the desktop's
# clipboard, and its help text flowed as wide, and text in UTF-8 pasted from another program and
# copied back; that run ended with the window manager's close button. A message box is as wide as
# its measured text. The native window carries the main window's caption and the program's icon.
# A screenshot of each step is left in the build directory (desktop-screens/).
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/desktop_lib.sh"
PROGRAM="$KESTRUM_BUILD/source/app/kestrum"
[ -x "$PROGRAM" ] || fail "no program at $PROGRAM"
LIST=/usr/share/dict/american-english
[ -f "$LIST" ] || fail "no default word list at $LIST (Debian package wamerican)"

data="$WORK/data"
mkdir -p "$data/files"
"$CLI" mkdict -o "$data/english.vcb" "$LIST" >/dev/null 2>&1 || fail "mkdict failed"
printf 'owl\r\n' >"$data/kestrum.usr"
# The help file, with The search form made longer than the help window at any width (paragraphs
# of the test's own at its end), for the thumb below.
awk '/^#topic 10 /{ for (i = 1; i <= 12; i++) printf "A paragraph of the test'"'"'s own, number %d.\n\n", i } { print }' \
    "$KESTRUM_SOURCE/resources/kestrum.hlp" >"$data/kestrum.hlp"

start_x
start_desktop "$data" XDG_RUNTIME_DIR="$WORK/run"
wait_until "the window is not titled after the main window" 15 title_is "Kestrum for Windows"
# The native window has the main window's caption and the program's icon.
expect_eq "the native window's title" "Kestrum for Windows" "$(xdotool getwindowname "$WINDOW")"
xprop -id "$WINDOW" _NET_WM_ICON | grep -q 'Icon (32 x 32)' || fail "the native window has no 32x32 icon"
wait_for "Search"
wait_for "Use All FROM Letters"
for shape in frame button check sunken droparrow; do
    has_shape "$shape" || { cat "$DRAWN" >&2; fail "the main window has no $shape drawn"; }
done
# The default button has its heavier frame; the buttons' labels are drawn without the
# terminal's brackets.
grep -qE '^shape: button .* flags [0-9]*[13579]$' "$DRAWN" || fail "no default button"
lacks "< Search >"
read -r cell_w cell_h < <(cell_size)
# Nothing happens, nothing is drawn: the window has no frame to draw while it waits.
frames=$(drawn_field frames)
sleep 1
expect_eq "frames drawn while idle" "$frames" "$(drawn_field frames)"
screenshot 01-main-window
# The caret blinks in the focused window, shown and hidden in turn without a frame drawn for it;
# a key shows it again at once.
caret_is() { drawn_field caret | grep -q "^$1,"; }
wait_until "the caret is not hidden in its blinking" 3 caret_is hidden
screenshot 01-caret-hidden
wait_until "the caret is not shown again in its blinking" 3 caret_is shown
wait_until "the caret is not hidden again" 3 caret_is hidden
expect_eq "frames drawn for the caret" "$frames" "$(drawn_field frames)"
keys End
wait_until "a key does not show the caret" 1 caret_is shown
# frame_edge SHOT: the colours of the first four pixels of the main window's frame, from its
# left edge inwards, half-way down (the frame's lines: light, then the face).
frame_edge() {
    local left top bottom x y cw ch
    read -r left top bottom < <(sed -nE 's/^shape: frame ([0-9]+),([0-9]+)-[0-9]+,([0-9]+) .*/\1 \2 \3/p' "$DRAWN" | head -n 1)
    read -r cw ch < <(cell_size)
    eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
    if in_pixels; then
        x=$((X + left)) y=$((Y + (top + bottom) / 2))
    else
        x=$((X + left * cw)) y=$((Y + (top + bottom) / 2 * ch))
    fi
    convert "$SCREENS/$1.png" -crop "4x1+$x+$y" -depth 8 txt:- | sed -nE 's/.*(#[0-9A-F]{6}).*/\1/p' | tr '\n' ' '
}
# The frame's lines are one pixel thick at 96 DPI (two at 192, below).
expect_eq "the frame's edge at 96 DPI" "#FFFFFF #C0C0C0 #C0C0C0 #C0C0C0 " "$(frame_edge 01-main-window)"

# A character beyond ASCII typed into FIND is refused with a beep, as in the terminal.
type_text "é"
beeped() { [ "$(drawn_field beeps)" -ge 1 ]; }
wait_until "a typed é did not beep" 10 beeped
lacks "é"

# c?t: cat in the results list.
keys BackSpace
type_text "c?t"
wait_for "c?t"
keys Return
wait_for "Searching Completed" 30
shows_cat() { drawn_text | grep -qE '(^|[^a-z])cat([^a-z]|$)'; }
wait_until "cat is not among the results of c?t" 15 shows_cat
screenshot 02-results-of-c-t
# The results are in the list's font of fixed pitch, drawn in a monospaced face; on a screen of
# pixels their line takes a cell a character, so that the columns of the lines stand under each
# other.
grep -q '^fixed font: .*Mono' "$DRAWN" || { cat "$DRAWN" >&2; fail "no monospaced font for the results list"; }
if in_pixels; then
    read -r run_x run_end < <(sed -nE 's/^text: ([0-9]+),[0-9]+ "cat cot cut" ends ([0-9]+)$/\1 \2/p' "$DRAWN" | head -n 1)
    [ -n "$run_end" ] || { cat "$DRAWN" >&2; fail "the results list does not read cat cot cut"; }
    # (The line is "cat  cot  cut": the drawn file reads two blanks as one.)
    expect_eq "the width of the line of results" $((13 * cell_w)) $((run_end - run_x))
fi

# Save: the Save As dialog, a name without extension.
keys alt+s
wait_for "Save Kestrum Results"
screenshot 03-save-as
type_text "mine"
keys Return
wait_gone "Save Kestrum Results"
poll 10 test -s "$data/files/mine.kst" || fail "files/mine.kst was not saved"

# Save ASCII: the words of the results in a text file.
keys alt+a
wait_for "Save Results as ASCII File"
type_text "mine"
keys Return
ascii_done() { grep -qw cat "$data/files/mine.asc" 2>/dev/null; }
wait_until "files/mine.asc does not hold cat" 20 ascii_done
wait_gone "Save as ASCII" 20
screenshot 04-saved-ascii

# help_text_fills: the help text is flowed to the width of its window in the proportional font:
# its longest line ends in the last tenth of the text's width, and none goes past it (pixels of
# the drawn file's text shapes; on a screen of pixels, of the runs of text inside the help
# window's frame, the window on top, left of its bar, from the leftmost of them).
help_text_fills() {
    local cw
    read -r cw _ < <(cell_size)
    if in_pixels; then
        local bar_left bar_top bar_bottom frame_left
        read -r bar_left bar_top bar_bottom < <(sed -nE 's/^shape: vscroll ([0-9]+),([0-9]+)-[0-9]+,([0-9]+) .*/\1 \2 \3/p' "$DRAWN" | tail -n 1)
        frame_left=$(sed -nE 's/^shape: frame ([0-9]+),.*/\1/p' "$DRAWN" | tail -n 1)
        [ -n "$bar_bottom" ] && [ -n "$frame_left" ] || return 1
        sed -nE 's/^text: ([0-9]+),([0-9]+) ".*" ends ([0-9]+)$/\1 \2 \3/p' "$DRAWN" |
            awk -v bar="$bar_left" -v top="$bar_top" -v bottom="$bar_bottom" -v frame="$frame_left" '
                $2 >= top && $2 < bottom && $1 > frame && $1 < bar {
                    if (left == "" || $1 < left) left = $1; if ($3 > bar) over = 1; if ($3 > most) most = $3 }
                END { exit !(most > 0 && !over && (most - left) * 10 >= (bar - left) * 9) }'
        return
    fi
    sed -nE 's/^shape: text ([0-9]+),[0-9]+-([0-9]+),[0-9]+ flags [0-9]+ ends ([0-9]+).*/\1 \2 \3/p' "$DRAWN" |
        awk -v cw="$cw" '{ width = ($2 - $1) * cw; used = $3 - $1 * cw; if (used > width + 1) over = 1
                           if (used > most) { most = used; room = width } }
                         END { exit !(most > 0 && !over && most * 10 >= room * 9) }'
}

# F1: the help window; Escape closes it.
keys F1
wait_for "Contents" 10
screenshot 05-help
click_text "The search form"
wait_for "Help - The search form" 10
wait_until "the help text does not fill the width of its window" 10 help_text_fills
# A link is drawn where the text before it ends, left of the cells that hold its characters, and
# a click where it is drawn follows it. (On a screen of pixels its characters stand where they
# are drawn: it is followed where its run begins.)
if in_pixels; then
    click_text "Writing a FIND pattern"
else
    read -r link_row link_from link_to < <(sed -nE 's/^shape: text [0-9]+,([0-9]+)-.* link ([0-9]+)-([0-9]+) "Writing a FIND pattern".*/\1 \2 \3/p' "$DRAWN" | head -n 1)
    [ -n "$link_to" ] || { cat "$DRAWN" >&2; fail "no link to Writing a FIND pattern is drawn"; }
    read -r link_cell _ < <(position_of "Writing a FIND")
    [ "$link_to" -le $((link_cell * cell_w)) ] ||
        fail "the link is drawn at pixels $link_from-$link_to, over its cells from $((link_cell * cell_w)): not in proportion"
    xdotool mousemove --window "$WINDOW" $(((link_from + link_to) / 2)) $((link_row * cell_h + cell_h / 2)) click 1
fi
wait_for "Help - Writing a FIND pattern" 10
keys BackSpace
wait_for "Help - The search form" 10
# A topic longer than the window: the thumb is as large a part of the track as the lines shown
# are of the topic's, more than one cell and less than the track (the thumb in cells; the bar in
# cells, or in pixels on a screen of pixels).
in_proportion() {
    local cells bar_top bar_bottom cell=1
    in_pixels && read -r _ cell < <(cell_size)
    read -r cells bar_top bar_bottom < <(sed -nE 's/^shape: vscroll [0-9]+,([0-9]+)-[0-9]+,([0-9]+) .* thumb [0-9]+\+([0-9]+)$/\3 \1 \2/p' "$DRAWN" | tail -n 1) || return 1
    [ "$cells" -gt 1 ] && [ "$cells" -lt $(((bar_bottom - bar_top) / cell - 2)) ]
}
wait_until "the help window's thumb is not in proportion to the lines shown" 10 in_proportion
screenshot 05-help-topic
# (On a screen of pixels the scroll bars still follow a drag a cell at a time: there it is
# looked at in cells only.)
if in_pixels; then
    echo "not checked in pixels: a drag of the thumb within a cell" >&2
else
    # The thumb is dragged in pixels: taken at the top of a cell inside it and moved down within
    # that cell, it scrolls the topic (a drag by whole cells would not have moved it).
    help_bar() { sed -nE 's/^shape: vscroll ([0-9]+),([0-9]+)-[0-9]+,[0-9]+ .* pixels ([0-9]+)\+([0-9]+) thumb .*/\1 \2 \3 \4/p' "$DRAWN" | tail -n 1; }
    read -r bar_x bar_y thumb_at thumb_px < <(help_bar)
    [ -n "$thumb_px" ] || { cat "$DRAWN" >&2; fail "the help window's bar has no thumb in pixels"; }
    before=$(drawn_text)
    read -r cw ch < <(cell_size)
    take=$(( (bar_y * ch + thumb_at + ch - 1) / ch * ch + 1 ))
    [ $((take + ch - 3)) -lt $((bar_y * ch + thumb_at + thumb_px)) ] || fail "the help window's thumb is too short to take"
    xdotool mousemove --window "$WINDOW" $((bar_x * cw + cw / 2)) "$take" mousedown 1
    sleep 0.1
    xdotool mousemove --window "$WINDOW" $((bar_x * cw + cw / 2)) $((take + ch - 3))
    sleep 0.1
    xdotool mouseup 1
    scrolled() { [ "$(drawn_text)" != "$before" ]; }
    wait_until "a drag of the thumb within a cell does not scroll the topic" 5 scrolled
    read -r _ _ moved _ < <(help_bar)
    [ "$moved" -gt "$thumb_at" ] || fail "the thumb did not move down: from $thumb_at to $moved pixels"
fi
keys Escape
wait_gone "Back" 10
keys Escape
wait_gone "Searching Completed"

# A long search: three words from seventeen letters, paused and resumed, then ended.
keys End BackSpace BackSpace BackSpace
type_text "* * *"
keys Tab
type_text "painterslodgecubs"
keys Return
wait_for "Searching" 30
found_some() { drawn_text | grep -qE 'Matches Found: *[1-9]'; }
wait_until "the search found nothing to pause on" 30 found_some
keys alt+p
wait_for "Searching Paused" 10
wait_for "Resume"
screenshot 06-search-paused
keys alt+r
wait_gone "Searching Paused" 10
keys Escape
wait_for "Do You Really Want to End Search?" 10
# The message box is as wide as its text measures: its line is one text shape inside the box,
# and the box is narrower than the text's characters with the icon and the margins (ten cells).
question="Do You Really Want to End Search?"
box_fits_text() {
    local frame_left frame_right text_end
    read -r frame_left frame_right < <(sed -nE 's/^shape: frame ([0-9]+),[0-9]+-([0-9]+),.*/\1 \2/p' "$DRAWN" | tail -n 1)
    text_end=$(sed -nE 's/^shape: text .* ends ([0-9]+).*/\1/p' "$DRAWN" | tail -n 1)
    if in_pixels; then
        # (shapes in pixels; the text's end where its run ends)
        text_end=$(grep -F " \"$question\" ends " "$DRAWN" | sed -E 's/.* ends ([0-9]+)$/\1/' | tail -n 1)
        [ -n "$text_end" ] && [ "$text_end" -lt "$frame_right" ] &&
            [ $((frame_right - frame_left)) -lt $(((${#question} + 10) * cell_w)) ]
        return
    fi
    [ -n "$text_end" ] && [ "$text_end" -lt $((frame_right * cell_w)) ] &&
        [ $((frame_right - frame_left)) -lt $((${#question} + 10)) ]
}
wait_until "the message box is not sized by its measured text" 10 box_fits_text
screenshot 07-end-search
keys Return
wait_gone "Matches Found" 15

# Add New Word: the word goes into kestrum.usr.
keys alt+n
wait_for "Enter Word to be Added:"
type_text "zyxwv"
keys Return
usr_has_emu() { grep -q "^zyxwv" "$data/kestrum.usr" 2>/dev/null; }
wait_until "kestrum.usr does not hold the word added" 15 usr_has_emu
screenshot 08-new-word-added
keys Escape
wait_gone "Enter Word to be Added:"

# A resized window resizes the screen; the main window stays whole on it.
xdotool windowsize "$WINDOW" 1000 600
# (and a frame of the screen of the new size drawn: 1000x600 pixels, or the cells they hold)
resized() {
    local size="$((1000 / cell_w))x$((600 / cell_h))"
    in_pixels && size=1000x600
    drawn_field window | grep -q '^1000x600 pixels' && [ "$(drawn_field drawn)" = "$size" ]
}
wait_until "the screen did not follow the window's new size" 15 resized
wait_for "Kestrum for Windows"
wait_for "Use All FROM Letters"
# (The first frame of the new size may come before the windows are composed on it: the
# screenshot waits for the frames to settle.)
settled() {
    local frames
    frames=$(drawn_field frames)
    sleep 0.3
    [ "$(drawn_field frames)" = "$frames" ]
}
wait_until "the frames do not settle after the resize" 10 settled
screenshot 09-resized

# Exit ends the program.
keys alt+e
expect_eq "exit status" 0 "$(wait_exit 15)"

# A second run: View opens the saved file, and the form shows its search again.
start_desktop "$data" XDG_RUNTIME_DIR="$WORK/run"
wait_for "Search"
keys alt+v
wait_for "View Kestrum File"
wait_for "mine.kst"
click_text "mine.kst" 2  # a double click in the list of files
wait_for "View Search Results" 15
wait_until "the viewed results do not show cat" 15 shows_cat
screenshot 10-view-saved
keys Escape
wait_gone "View Search Results"
wait_for "c?t"
screenshot 11-form-restored

# A third run beside the second, at twice the DPI: its cells are twice as large, and the same
# windows are shown whole. What the second copies is pasted in the third through the
# desktop's clipboard (with Ctrl+Insert and Shift+Insert: the form's filters refuse the
# characters that Ctrl+C and Ctrl+V type).
click_text "c?t"
keys End shift+Home
type_text "d?g"
wait_for "d?g"
keys End shift+Home ctrl+Insert
start_desktop "$data" XDG_RUNTIME_DIR="$WORK/run" KESTRUM_DPI=192
wait_for "Use All FROM Letters"
keys End shift+Home shift+Insert
wait_for "d?g"
read -r wide high < <(cell_size)
[ "$wide" -ge $((2 * cell_w - 2)) ] && [ "$high" -ge $((2 * cell_h - 2)) ] ||
    fail "cells of ${wide}x$high at 192 DPI against ${cell_w}x$cell_h at 96"
screenshot 12-main-window-at-192-dpi
expect_eq "the frame's edge at 192 DPI" "#FFFFFF #FFFFFF #C0C0C0 #C0C0C0 " "$(frame_edge 12-main-window-at-192-dpi)"
# The help text fills its window at this DPI too.
keys F1
wait_for "Contents" 10
click_text "The search form"
wait_for "Help - The search form" 10
wait_until "the help text does not fill the width of its window at 192 DPI" 10 help_text_fills
screenshot 13-help-topic-at-192-dpi
keys Escape
wait_gone "Back" 10
# The desktop's clipboard is UTF-8. Pasted from another program: a character the program's text
# holds (o with diaeresis) comes in as itself, one it cannot hold (the euro sign) is refused
# with a beep. What the program copies goes out as UTF-8.
beeps=$(drawn_field beeps)
printf 'd\xc3\xb6g\xe2\x82\xacx' | xclip -quiet -selection clipboard -i >/dev/null 2>&1 &
E2E_AT_EXIT+=("kill $!")
poll 5 sh -c 'xclip -o -selection clipboard 2>/dev/null | grep -q x' || fail "xclip holds no clipboard"
keys End shift+Home shift+Insert
shows_latin1() {
    if in_pixels; then drawn_text | LC_ALL=C grep -qE "$(printf 'Find +d\366gx')"
    else drawn_text | LC_ALL=C grep -qF "$(printf 'Find     d\366gx ')"; fi
}
wait_until "the pasted text is not in FIND as the program's own text" 10 shows_latin1
expect_eq "beeps for the refused character" $((beeps + 1)) "$(drawn_field beeps)"
screenshot 14-pasted-from-utf-8
keys End shift+Home ctrl+Insert
copied_utf8() { [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$(printf 'd\xc3\xb6gx')" ]; }
wait_until "the copied text is not on the desktop's clipboard as UTF-8" 10 copied_utf8
# The window manager's close button is the system menu's Close: the program ends in order.
"$KESTRUM_BUILD/tests/e2e/e2e_window_close" "$WINDOW" || fail "the window could not be asked to close"
expect_eq "exit status after the close button" 0 "$(wait_exit 15)"
use_run 2
keys alt+e
expect_eq "exit status of the second run" 0 "$(wait_exit 15)"
echo ok
