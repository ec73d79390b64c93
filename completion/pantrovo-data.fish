# fish completion of pantrovo-data, installed as
# share/fish/vendor_completions.d/pantrovo-data.fish.

# The subcommand's arguments on the line before the token completed, without
# the options and their values.
function __pantrovo_data_positionals
    set -l tokens (commandline -opc)
    set -e tokens[1..2]
    set -l skip 0
    for token in $tokens
        if test $skip = 1
            set skip 0
        else if contains -- $token --removed-on --name --city --svg --by --from --to --separator \
                --within --today --per --stores --max-age --file --store
            set skip 1
        else if not string match -q -- '-*' $token
            echo $token
        end
    end
end

# The values of KIND (names, cities or dates) that the data file holds: the
# FILE at position FILE_AT among the arguments when it is a plain path, else
# grocdat3 here. Nothing when there is no data file.
function __pantrovo_data_values -a kind file_at
    set -l prog (commandline -opc)[1]
    set -l positionals (__pantrovo_data_positionals)
    set -l file
    if set -q positionals[(math $file_at + 1)]
        set file (string replace -r '^~/' "$HOME/" -- $positionals[(math $file_at + 1)])
        string match -qr '^[A-Za-z0-9._/+@%:,-]+$' -- $file; or set file
    end
    $prog _values $kind $file 2>/dev/null </dev/null
end

function __pantrovo_data_no_argument_yet
    test (count (__pantrovo_data_positionals)) -eq 0
end

set -l subcommands export import init restore check history spending due plan deal
complete -c pantrovo-data -n "not __fish_seen_subcommand_from $subcommands" -f
complete -c pantrovo-data -n "not __fish_seen_subcommand_from $subcommands" -l help \
    -d 'show the help and exit'
complete -c pantrovo-data -n "not __fish_seen_subcommand_from $subcommands" -l version \
    -d 'show the version and exit'
complete -c pantrovo-data -n "not __fish_seen_subcommand_from $subcommands" -a export \
    -d 'write every record of FILE as CSV'
complete -c pantrovo-data -n "not __fish_seen_subcommand_from $subcommands" -a import \
    -d 'add the rows of CSV to FILE, then save FILE and FILE.bak'
complete -c pantrovo-data -n "not __fish_seen_subcommand_from $subcommands" -a init \
    -d 'make a new FILE holding the records 000000 and zzzzzz only'
complete -c pantrovo-data -n "not __fish_seen_subcommand_from $subcommands" -a restore \
    -d 'put records that the start-up sweep removed back into FILE'
complete -c pantrovo-data -n "not __fish_seen_subcommand_from $subcommands" -a check \
    -d 'report what is damaged or impossible in FILE'
complete -c pantrovo-data -n "not __fish_seen_subcommand_from $subcommands" -a history \
    -d 'every purchase of NAME and its unit costs by store'
complete -c pantrovo-data -n "not __fish_seen_subcommand_from $subcommands" -a spending \
    -d 'what the purchases of FILE and its archive cost'
complete -c pantrovo-data -n "not __fish_seen_subcommand_from $subcommands" -a due \
    -d 'the records of FILE that expire soon, soonest first'
complete -c pantrovo-data -n "not __fish_seen_subcommand_from $subcommands" -a plan \
    -d 'the set of at most K stores that sells the wanted names for least'
complete -c pantrovo-data -n "not __fish_seen_subcommand_from $subcommands" -a deal \
    -d 'an offer of NAME at PRICE against the purchases of the last year'

complete -c pantrovo-data -n "__fish_seen_subcommand_from $subcommands" -s h -l help \
    -d 'show the help and exit'
complete -c pantrovo-data -n '__fish_seen_subcommand_from export' -l removed \
    -d 'write the archive of removed records instead'
complete -c pantrovo-data -n '__fish_seen_subcommand_from import' -l replace \
    -d 'the rows become all the records of FILE'
complete -c pantrovo-data -n '__fish_seen_subcommand_from export import' -l separator -x \
    -a ', ; tab' -d 'the separator of the CSV'
complete -c pantrovo-data -n '__fish_seen_subcommand_from export import' -l decimal-comma \
    -d 'prices with a decimal comma'
complete -c pantrovo-data -n '__fish_seen_subcommand_from history' -l per -x \
    -d 'every unit cost converted to this unit'
complete -c pantrovo-data -n '__fish_seen_subcommand_from plan' -l city -x \
    -a '(__pantrovo_data_values cities 0)' -d 'only purchases in this city area'
complete -c pantrovo-data -n '__fish_seen_subcommand_from plan' -l stores -x -a '1 2 3 4 5' \
    -d 'the most stores to visit'
complete -c pantrovo-data -n '__fish_seen_subcommand_from plan' -l max-age -x \
    -d 'the oldest fresh price, in days'
complete -c pantrovo-data -n '__fish_seen_subcommand_from plan' -l today -x \
    -d 'the date instead of the system'"'"'s (yyyymmdd)'
complete -c pantrovo-data -n '__fish_seen_subcommand_from plan' -l csv \
    -d 'CSV instead of the report'
complete -c pantrovo-data -n '__fish_seen_subcommand_from plan' -l file -r -F \
    -d 'the data file'
complete -c pantrovo-data -n '__fish_seen_subcommand_from plan' -f \
    -a '(__pantrovo_data_values names 0)'
complete -c pantrovo-data -n '__fish_seen_subcommand_from due' -l within -x \
    -d 'at most this many days left'
complete -c pantrovo-data -n '__fish_seen_subcommand_from due' -l today -x \
    -d 'the date to count to (yyyymmdd)'
complete -c pantrovo-data -n '__fish_seen_subcommand_from due' -l city -x \
    -a '(__pantrovo_data_values cities 0)' -d 'only records of this city area'
complete -c pantrovo-data -n '__fish_seen_subcommand_from due' -l csv \
    -d 'CSV instead of an aligned table'
complete -c pantrovo-data -n '__fish_seen_subcommand_from restore' -l removed-on -x \
    -a '(__pantrovo_data_values dates 0)' -d 'the date typed at the start of that run'
complete -c pantrovo-data -n '__fish_seen_subcommand_from restore' -l name -x \
    -a '(__pantrovo_data_values names 0)' -d 'only the records of this item name'
complete -c pantrovo-data -n '__fish_seen_subcommand_from check' -l repair-archive \
    -d 'first drop every repeated row of the archive'

complete -c pantrovo-data -n '__fish_seen_subcommand_from history' -l city -x \
    -a '(__pantrovo_data_values cities 1)' -d 'only the purchases in this city area'
complete -c pantrovo-data -n '__fish_seen_subcommand_from history' -l svg -r -F \
    -d 'also write a line chart of the unit costs'
complete -c pantrovo-data -n '__fish_seen_subcommand_from history; and __pantrovo_data_no_argument_yet' \
    -f -a '(__pantrovo_data_values names 1)'

complete -c pantrovo-data -n '__fish_seen_subcommand_from spending' -l by -x -a 'month store' \
    -d 'a row per month or per store'
complete -c pantrovo-data -n '__fish_seen_subcommand_from spending' -l from -x \
    -d 'only purchases on or after this date (yyyymmdd)'
complete -c pantrovo-data -n '__fish_seen_subcommand_from spending' -l to -x \
    -d 'only purchases on or before this date (yyyymmdd)'
complete -c pantrovo-data -n '__fish_seen_subcommand_from spending' -l city -x \
    -a '(__pantrovo_data_values cities 0)' -d 'only purchases in this city area'
complete -c pantrovo-data -n '__fish_seen_subcommand_from spending' -l csv \
    -d 'CSV instead of an aligned table'
complete -c pantrovo-data -n '__fish_seen_subcommand_from spending' -l svg -r -F \
    -d 'also write a bar chart per month'

complete -c pantrovo-data -n '__fish_seen_subcommand_from deal' -l per -x \
    -d 'the unit of PRICE, of the bases table'
complete -c pantrovo-data -n '__fish_seen_subcommand_from deal' -l store -x \
    -d 'only purchases at this store'
complete -c pantrovo-data -n '__fish_seen_subcommand_from deal' -l city -x \
    -a '(__pantrovo_data_values cities 2)' -d 'only purchases in this city area'
complete -c pantrovo-data -n '__fish_seen_subcommand_from deal' -l today -x \
    -d 'the date instead of the system'"'"'s (yyyymmdd)'
complete -c pantrovo-data -n '__fish_seen_subcommand_from deal; and __pantrovo_data_no_argument_yet' \
    -f -a '(__pantrovo_data_values names 2)'
