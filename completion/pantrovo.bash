# bash completion of pantrovo and pantrovo-data.
# Installed as share/bash-completion/completions/pantrovo and pantrovo-data;
# or load it by hand with `source completion/pantrovo.bash`.

_pantrovo() {
    COMPREPLY=()
    if ((COMP_CWORD == 1)); then
        mapfile -t COMPREPLY < <(compgen -W '--help --version' -- "${COMP_WORDS[1]}")
    fi
}
complete -F _pantrovo pantrovo

# The options of pantrovo-data that take a value in the next word.
_pantrovo_data_valued='--removed-on --name --city --svg --by --from --to --separator --within'
_pantrovo_data_valued+=' --today --per --stores --max-age --file --store'

# Adds to COMPREPLY the lines of `pantrovo-data _values KIND [FILE]` that
# begin with $cur, quoted for the shell. Nothing when no data file is there.
_pantrovo_data_values() {  # KIND FILE
    local prog=${COMP_WORDS[0]} value
    [[ $prog == '~/'* ]] && prog=$HOME/${prog#'~/'}
    while IFS= read -r value; do
        [[ $value == "$cur"* ]] && COMPREPLY+=("$(printf '%q' "$value")")
    done < <("$prog" _values "$1" ${2:+"$2"} 2>/dev/null </dev/null)
}

_pantrovo_data_files() {
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}

_pantrovo_data() {
    COMPREPLY=()
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    # bash splits --city=AREA into "--city", "=" and "AREA".
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    fi

    local subcommand=${COMP_WORDS[1]}
    if ((COMP_CWORD == 1)); then
        if [[ $cur == -* ]]; then
            mapfile -t COMPREPLY < <(compgen -W '--help --version' -- "$cur")
        else
            mapfile -t COMPREPLY < <(compgen -W 'export import init restore check history
                spending due plan deal' -- "$cur")
        fi
        return
    fi

    # The words before the one completed that are neither options nor their values.
    local -a positionals=()
    local i word
    for ((i = 2; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ $word == -* ]]; then
            if [[ " $_pantrovo_data_valued " == *" $word "* ]]; then
                ((i++))
                [[ ${COMP_WORDS[i]} == = ]] && ((i++))
            fi
        elif [[ $word != = ]]; then
            positionals+=("$word")
        fi
    done
    # The data file named on the line, used when it is a plain path.
    local file_at=0
    [[ $subcommand == history || $subcommand == import ]] && file_at=1
    [[ $subcommand == deal ]] && file_at=2
    local file=${positionals[file_at]}
    [[ $file == '~/'* ]] && file=$HOME/${file#'~/'}
    [[ $file =~ ^[A-Za-z0-9._/+@%:,-]+$ ]] || file=

    case $prev in
        --city) _pantrovo_data_values cities "$file"; return ;;
        --name) _pantrovo_data_values names "$file"; return ;;
        --removed-on) _pantrovo_data_values dates "$file"; return ;;
        --svg) _pantrovo_data_files; return ;;
        --by) mapfile -t COMPREPLY < <(compgen -W 'month store' -- "$cur"); return ;;
        --separator) mapfile -t COMPREPLY < <(compgen -W "', ; tab'" -- "$cur"); return ;;
        --file) _pantrovo_data_files; return ;;
        --from | --to | --within | --today | --per | --stores | --max-age | --store) return ;;
    esac

    if [[ $cur == -* ]]; then
        local options
        case $subcommand in
            export) options='--removed --separator --decimal-comma' ;;
            import) options='--replace --separator --decimal-comma' ;;
            restore) options='--removed-on --name' ;;
            check) options='--repair-archive' ;;
            history) options='--city --svg --per' ;;
            spending) options='--by --from --to --city --csv --svg' ;;
            due) options='--within --today --city --csv' ;;
            plan) options='--city --stores --max-age --today --csv --file' ;;
            deal) options='--per --store --city --today' ;;
        esac
        mapfile -t COMPREPLY < <(compgen -W "$options --help" -- "$cur")
    elif [[ $subcommand == history ]] && ((${#positionals[@]} == 0)); then
        _pantrovo_data_values names
    elif [[ $subcommand == plan ]]; then
        _pantrovo_data_values names
    elif [[ $subcommand == deal ]] && ((${#positionals[@]} < 2)); then
        ((${#positionals[@]} == 0)) && _pantrovo_data_values names  # then PRICE: nothing
    else
        case $subcommand in
            export | import | init | restore | check | history | spending | due | deal)
                _pantrovo_data_files ;;
        esac
    fi
}
complete -F _pantrovo_data pantrovo-data
