# bash completion for kestrum, the launcher: its three options.
_kestrum() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    [[ $COMP_CWORD -eq 1 ]] && COMPREPLY=($(compgen -W "--prepare --version --help" -- "$cur"))
}
complete -F _kestrum kestrum
