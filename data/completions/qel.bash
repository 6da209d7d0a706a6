# bash completion for qel
_qel() {
    local cur prev
    COMPREPLY=()
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    # The picture types qel reads, either case, filled in from the program's table of them.
    local pictures='@(@QEL_PICTURES_BOTH_CASES@)'
    local batch=0 word
    for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
        [[ $word == --save || $word == --save=* ]] && batch=1
        [[ $word == --sheet || $word == --sheet=* || $word == --gallery || $word == --gallery=* ]] && batch=2
    done
    case $prev in
        --save) COMPREPLY=($(compgen -W 'bmp rgb v13 v11 v02 v01 png' -- "$cur")); return ;;
        --frontend) COMPREPLY=($(compgen -W 'window terminal headless' -- "$cur")); return ;;
        --scale) COMPREPLY=($(compgen -W 'integer fit' -- "$cur")); return ;;
        --tmp|--out|--base|--gallery) _filedir -d; return ;;
        --report-format) COMPREPLY=($(compgen -W 'tsv jsonl' -- "$cur")); return ;;
        --label) COMPREPLY=($(compgen -W 'name mode name,mode none' -- "$cur")); return ;;
        --background) COMPREPLY=($(compgen -W 'black white grey navy' -- "$cur")); return ;;
        --drive|--keys|--clock|--thumbnail|--type|-j|--jobs|--page|--shard|--across|--tile|--max-size) return ;;
        --keys-file|--files-from|--report|--retry-from) _filedir; return ;;
        --screenshot|--sheet) _filedir png; return ;;
        --palette) _filedir '@(pal|PAL)'; return ;;
    esac
    if [[ $cur == -* ]]; then
        if ((batch == 2)); then
            COMPREPLY=($(compgen -W '--sheet --gallery --label --across --tile --background --max-size --out
                --jobs --files-from --null --report --palette --type --tmp --quiet --help' -- "$cur"))
        elif ((batch)); then
            COMPREPLY=($(compgen -W '--save --out --jobs --files-from --null --report --report-format --shard
                --skip-existing --retry-from --keep-folders --base --aspect --unique --frames --tmp --palette --type --page
                --all-pages --quiet --verbose --help' -- "$cur"))
        else
            COMPREPLY=($(compgen -W '--frontend --scale --fullscreen --keys --keys-file --clock --screenshot
                --drive --tmp --palette --type --page --save --thumbnail --print --summary --sheet --gallery --help
                --version' -- "$cur"))
        fi
        return
    fi
    # --thumbnail SIZE [--palette FILE.PAL] [--type TYPE] [--page N] PICTURE OUTPUT.png
    local last=4 at
    for ((at = 3; at < COMP_CWORD; at += 2)); do
        [[ ${COMP_WORDS[at]} == --palette || ${COMP_WORDS[at]} == --type || ${COMP_WORDS[at]} == --page ]] || break
        ((last += 2))
    done
    if [[ ${COMP_WORDS[1]} == --thumbnail ]] && ((COMP_CWORD == last)); then
        _filedir png
        return
    fi
    _filedir "$pictures"
}
complete -F _qel qel
