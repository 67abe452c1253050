# bash completion for kestrum-cli: subcommands, their options, and the files each takes
# (dictionaries, word lists, results files, text reports, directories).

_kestrum_cli() {
    local cur prev words cword
    _init_completion || return

    local subcommands="mkdict words search export info add"
    if [[ $cword -eq 1 ]]; then
        COMPREPLY=($(compgen -W "$subcommands --help --version" -- "$cur"))
        return
    fi

    local sub=${words[1]}
    # The value of the option just typed.
    case $sub:$prev in
    mkdict:-o) _filedir vcb; return ;;
    mkdict:--single-letters) return ;;
    search:-C | add:-C) _filedir -d; return ;;
    search:-o) _filedir kst; return ;;
    search:-f | search:-i | search:-x) return ;;
    search:--format) COMPREPLY=($(compgen -W "text tsv json" -- "$cur")); return ;;
    export:-o) _filedir asc; return ;;
    esac

    local i
    for ((i = 2; i < cword; i++)); do
        [[ ${words[i]} == -- ]] && { _kestrum_cli_arguments "$sub"; return; }
    done
    if [[ $cur == -* ]]; then
        local options
        case $sub in
        mkdict) options="-o --single-letters --help" ;;
        words | info) options="--help" ;;
        search) options="-C -f -i -x -u -p -o -q --format --json --help --" ;;
        export) options="-o --help" ;;
        add) options="-C --help" ;;
        esac
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    _kestrum_cli_arguments "$sub"
}

# The arguments that are not options.
_kestrum_cli_arguments() {
    case $1 in
    mkdict) _filedir ;;                      # word lists, of any name
    words) _filedir '@(vcb|usr)' ;;
    export | info) _filedir kst ;;
    search | add) ;;                         # a FIND pattern, words: nothing to complete
    esac
}

complete -F _kestrum_cli kestrum-cli
