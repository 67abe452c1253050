# Every example of the help's Examples topic finds what it says with the form as the program
# starts it (Use All FROM Letters checked), unless the example says to clear that box: each is
# run with kestrum-cli over the default word list, with -u exactly when the form would have it.
. "$(dirname "$0")/lib.sh"
set -f

LIST=/usr/share/dict/american-english
[ -r "$LIST" ] || fail "the word list $LIST (Debian package wamerican) is missing"
D="$WORK/data"
mkdir -p "$D"
grep -E '^[a-z]{1,15}$' "$LIST" > "$WORK/list"
"$CLI" mkdict -o "$D/english.vcb" "$WORK/list" 2>/dev/null || fail "mkdict failed"

# The example lines: "   FIND x   FROM y   INCLUDE z   what it finds", fields two blanks apart.
examples=$(awk '/^#topic 14 /{on=1; next} /^#topic /{on=0} on && /^   FIND /' "$KESTRUM_SOURCE/resources/kestrum.hlp")
[ "$(printf '%s\n' "$examples" | wc -l)" -ge 5 ] || fail "no examples found in the help"

while IFS= read -r line; do
    find="" from="" include="" says=""
    while IFS= read -r field; do
        case "$field" in
            "FIND "*) find=${field#FIND } ;;
            "FROM "*) from=${field#FROM } ;;
            "INCLUDE "*) include=${field#INCLUDE } ;;
            ?*) says="$says $field" ;;
        esac
    done < <(printf '%s\n' "$line" | sed -E 's/^ +//; s/ {2,}/\n/g')
    args=()
    [ -n "$from" ] && args+=(-f "$from")
    [ -n "$include" ] && args+=(-i "$include")
    # The form starts with Use All FROM Letters checked; an example that needs it off says so.
    case "$says" in *"Use All FROM Letters cleared"* | *"clear Use All FROM Letters"*) ;; *) args+=(-u) ;; esac
    matches=$("$CLI" search -C "$D" "${args[@]}" "$find" 2>/dev/null | wc -l)
    [ "$matches" -gt 0 ] || fail "the example [$line] finds nothing with: search ${args[*]} '$find'"
    # Its first words in the help are among what it finds.
    for word in $(printf '%s\n' "$says" | grep -oE '^ *[a-z]+(, [a-z]+)*' | tr ',' ' '); do
        case "$word" in words|a|two|five) continue ;; esac
        # grep reads the whole listing: stopping at the first match could end the search with
        # SIGPIPE, which pipefail would count as a failure.
        "$CLI" search -C "$D" "${args[@]}" "$find" 2>/dev/null | grep -x "$word" >/dev/null ||
            fail "the example [$line] does not find $word"
    done
done <<< "$examples"
echo "ok"
