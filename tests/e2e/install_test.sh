# The installation: `cmake --install` into a temporary prefix puts every file in its place; the
# installed kestrum-cli works, the manual pages read without warnings, the completion completes,
# the icons are PNG images of their sizes, and the installed launcher prepares a data directory
# from a word list and starts the program there, which finds the installed help file.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/terminal_lib.sh"
set -f

P="$WORK/prefix"
cmake --install "$KESTRUM_BUILD" --prefix "$P" >"$WORK/install.log" 2>&1 || { cat "$WORK/install.log" >&2; fail "cmake --install failed"; }
expected="bin/kestrum
bin/kestrum-cli
libexec/kestrum/kestrum
share/applications/kestrum.desktop
share/bash-completion/completions/kestrum
share/bash-completion/completions/kestrum-cli
share/icons/hicolor/128x128/apps/kestrum.png
share/icons/hicolor/32x32/apps/kestrum.png
share/icons/hicolor/48x48/apps/kestrum.png
share/kestrum/kestrum.hlp
share/kestrum/wordlists
share/man/man1/kestrum-cli.1
share/man/man1/kestrum.1"
expect_eq "installed files" "$expected" "$(cd "$P" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)"
for f in bin/kestrum bin/kestrum-cli libexec/kestrum/kestrum; do [ -x "$P/$f" ] || fail "$f is not executable"; done

# The installed kestrum-cli, in a fresh directory.
D="$WORK/dir"
mkdir -p "$D"
printf '%s\n' cat cot cut dog e x a > "$WORK/list.txt"
(cd "$D" && "$P/bin/kestrum-cli" mkdict -o english.vcb "$WORK/list.txt" 2>/dev/null) || fail "installed mkdict failed"
expect_eq "installed search" "$(printf 'cat\ncot\ncut')" "$(cd "$D" && "$P/bin/kestrum-cli" search 'c?t' 2>/dev/null)"
expect_eq "single letters" "a" "$(cd "$D" && "$P/bin/kestrum-cli" search '?' 2>/dev/null)"
"$P/bin/kestrum-cli" --version | grep -qE '^kestrum-cli [0-9]' || fail "no version from the installed kestrum-cli"

# The manual pages: groff finds nothing to warn about, and man shows each with its sections.
for page in kestrum kestrum-cli; do
  f="$P/share/man/man1/$page.1"
  warnings=$(groff -ww -z -man "$f" 2>&1) || fail "groff failed on $page.1"
  expect_eq "groff warnings of $page.1" "" "$warnings"
  shown=$(MANWIDTH=80 man --warnings=w -E UTF-8 -l "$f" 2>"$WORK/man.err") || fail "man -l failed on $page.1"
  expect_eq "man warnings of $page.1" "" "$(cat "$WORK/man.err")"
  for section in NAME SYNOPSIS DESCRIPTION FILES ENVIRONMENT "EXIT STATUS" EXAMPLES; do
    grep -qx "$section" <<<"$shown" || fail "$page.1 has no $section section"
  done
  for name in '\*.vcb' kestrum.usr kestrum.bak kestrum.ini '\*.kst' '\*.asc' KESTRUM_DATA NO_COLOR; do
    grep -q "$name" <<<"$shown" || fail "$page.1 does not mention $name"
  done
done
man_cli=$(MANWIDTH=80 man -l "$P/share/man/man1/kestrum-cli.1" 2>/dev/null)
for sub in mkdict words search export info add; do
  grep -qE "^   $sub\$" <<<"$man_cli" || fail "kestrum-cli.1 does not describe $sub"
done
MANWIDTH=80 man -l "$P/share/man/man1/kestrum.1" 2>/dev/null | tr -s ' \n' '  ' | grep 'only a and i are kept' >/dev/null ||
  fail "kestrum.1 does not tell the single-letter rule"

# The completion, through bash-completion as an interactive shell loads it.
completions() { # WORDS...: what completes the last word
  bash -c '. /usr/share/bash-completion/bash_completion
    . "$1"; shift; cd "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
    _kestrum_cli kestrum-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | tr "\n" " "' \
    _ "$P/share/bash-completion/completions/kestrum-cli" "$C" "$@"
}
[ -r /usr/share/bash-completion/bash_completion ] || fail "bash-completion is not installed (Debian package bash-completion)"
C="$WORK/completion"
mkdir -p "$C/sub"
touch "$C/a.vcb" "$C/b.kst" "$C/c.asc" "$C/list.txt"
while IFS='|' read -r words expected; do
  eval "set -- $words"
  expect_eq "completion of [$words]" "$expected" "$(completions "$@")"
done <<'CASES'
kestrum-cli ''|--help --version add export info mkdict search words 
kestrum-cli se|search 
kestrum-cli words ''|a.vcb sub 
kestrum-cli info ''|b.kst sub 
kestrum-cli export -o ''|c.asc sub 
kestrum-cli search -C ''|sub 
kestrum-cli search -o ''|b.kst sub 
kestrum-cli search --format ''|json text tsv 
kestrum-cli search --f|--format 
kestrum-cli mkdict -o x.vcb ''|a.vcb b.kst c.asc list.txt sub 
CASES
launcher_completion=$(bash -c '. "$1"; COMP_WORDS=(kestrum --p); COMP_CWORD=1; _kestrum; echo "${COMPREPLY[*]}"' \
  _ "$P/share/bash-completion/completions/kestrum")
expect_eq "completion of the launcher's options" "--prepare" "$launcher_completion"

# The icons: PNG images of 32, 48 and 128 pixels, their checksums right, transparent in the
# corners and drawn in the middle.
for size in 32 48 128; do
  f="$P/share/icons/hicolor/${size}x${size}/apps/kestrum.png"
  perl -MCompress::Zlib -e '
    use strict; local $/; open my $fh, "<:raw", $ARGV[0] or die "cannot read\n"; my $png = <$fh>;
    substr($png, 0, 8) eq "\x89PNG\r\n\x1a\n" or die "no PNG signature\n";
    my ($pos, $data, $w, $h) = (8, "");
    while ($pos < length $png) {
      my ($len, $type) = unpack("Na4", substr($png, $pos, 8));
      my $body = substr($png, $pos + 8, $len);
      unpack("N", substr($png, $pos + 8 + $len, 4)) == (crc32($type . $body) & 0xffffffff) or die "bad CRC in $type\n";
      ($w, $h) = unpack("NN", $body) if $type eq "IHDR";
      die "not 8-bit RGBA\n" if $type eq "IHDR" && substr($body, 8, 2) ne "\x08\x06";
      $data .= $body if $type eq "IDAT";
      $pos += 12 + $len;
    }
    $w == $ARGV[1] && $h == $ARGV[1] or die "size ${w}x$h\n";
    my $raw = uncompress($data); defined $raw or die "image data do not inflate\n";
    length($raw) == $h * (1 + 4 * $w) or die "image data of the wrong length\n";
    my $alpha = sub { my ($x, $y) = @_; ord substr($raw, $y * (1 + 4 * $w) + 1 + 4 * $x + 3, 1) };
    $alpha->(0, 0) == 0 && $alpha->($w - 1, $h - 1) == 0 or die "corners not transparent\n";
    $alpha->($w >> 1, $h >> 1) == 255 or die "nothing drawn in the middle\n";
  ' "$f" "$size" 2>"$WORK/png.err" || fail "icon ${size}x$size: $(cat "$WORK/png.err")"
done

# The desktop entry: the launcher, which opens the program's own window, with the installed icon.
entry="$P/share/applications/kestrum.desktop"
for line in '[Desktop Entry]' Type=Application Name=Kestrum Exec=kestrum Icon=kestrum Terminal=false; do
  grep -qxF "$line" "$entry" || fail "kestrum.desktop has no line $line"
done
command -v desktop-file-validate >/dev/null 2>&1 || fail "desktop-file-validate is missing (Debian package desktop-file-utils)"
desktop-file-validate "$entry" || fail "kestrum.desktop does not validate"

# The launcher: a word list of one's own becomes its dictionary, named after it, in the data
# directory; a name that is no list and a list that is missing are refused.
export KESTRUM_DATA="$WORK/data"
prepared=$(cd "$WORK" && KESTRUM_WORDLIST=list.txt "$P/bin/kestrum" --prepare 2>"$WORK/err") ||
  { cat "$WORK/err" >&2; fail "kestrum --prepare failed"; }
expect_eq "prepared dictionary" "$KESTRUM_DATA/list.vcb" "$prepared"
grep -q 'building the dictionary list.vcb' "$WORK/err" || fail "no progress message: $(cat "$WORK/err")"
expect_eq "words of list.vcb" "$(printf 'a\ncat\ncot\ncut\ndog')" "$("$P/bin/kestrum-cli" words "$prepared")"
KESTRUM_WORDLIST="$WORK/list.txt" "$P/bin/kestrum" --prepare 2>"$WORK/err" >/dev/null
expect_eq "a second start builds nothing" "" "$(cat "$WORK/err")"
set +e
KESTRUM_WORDLIST=nosuchlist "$P/bin/kestrum" --prepare >/dev/null 2>"$WORK/err"
expect_eq "status of an unknown list" 1 "$?"
grep -q "neither one of default, british, large, huge" "$WORK/err" || fail "no message for an unknown list"
KESTRUM_SHARE="$WORK/share" "$P/bin/kestrum" --prepare >/dev/null 2>&1
expect_eq "status without the word-list rules" 1 "$?"
if [ ! -e /usr/share/dict/american-english-huge ]; then
  KESTRUM_WORDLIST=huge "$P/bin/kestrum" --prepare >/dev/null 2>"$WORK/err"
  expect_eq "status of a list not installed" 1 "$?"
  grep -q 'apt-get install wamerican-huge' "$WORK/err" || fail "no package named for huge: $(cat "$WORK/err")"
fi
set -e
# A name of the rules: the first of its lists that can be read, into the dictionary it names.
mkdir -p "$WORK/share"
printf '# NAME DICTIONARY PACKAGE LIST...\nbritish british.vcb wbritish %s %s\n' "$WORK/none.txt" "$WORK/list.txt" \
  >"$WORK/share/wordlists"
expect_eq "dictionary of a named list" "$KESTRUM_DATA/british.vcb" \
  "$(KESTRUM_SHARE="$WORK/share" KESTRUM_WORDLIST=british "$P/bin/kestrum" --prepare 2>/dev/null)"
expect_eq "dictionaries of the data directory" "british.vcb list.vcb" "$(cd "$KESTRUM_DATA" && ls | tr "\n" " " | sed "s/ $//")"
set +e
"$P/bin/kestrum" --bogus >/dev/null 2>&1
expect_eq "status of an unknown argument" 2 "$?"
set -e
expect_eq "launcher --version" "$("$P/libexec/kestrum/kestrum" --version)" "$("$P/bin/kestrum" --version)"

# Started from a directory without dictionaries, the launcher runs the program in the data
# directory, which has no help file: F1 shows the installed one.
start_in_terminal "$WORK" env KESTRUM_WORDLIST="$WORK/list.txt" "$P/bin/kestrum"
wait_for "Kestrum for Windows"
[ ! -e "$KESTRUM_DATA/kestrum.hlp" ] || fail "the data directory has a help file of its own"
keys F1
wait_for "Help - Kestrum Help Contents"
keys Escape
wait_gone "Help - "
type_text "c?t"
keys Enter
wait_for "Searching Completed" 30
wait_for "cat  cot  cut"
keys M-e
wait_gone "Searching Completed"
keys M-e
expect_eq "exit status of the installed program" 0 "$(wait_exit)"
tmx kill-server

# Started in a directory of dictionaries, it works there and leaves the data directory alone.
rm -rf "$KESTRUM_DATA"
start_in_terminal "$D" "$P/bin/kestrum"
wait_for "Kestrum for Windows"
keys M-e
expect_eq "exit status in a directory of dictionaries" 0 "$(wait_exit)"
[ ! -e "$KESTRUM_DATA" ] || fail "the launcher made a data directory while started in one of dictionaries"
echo "ok"
