# fish completion of pantrovo, installed as
# share/fish/vendor_completions.d/pantrovo.fish.
complete -c pantrovo -f
complete -c pantrovo -n __fish_is_first_arg -l help -d 'show the help and exit'
complete -c pantrovo -n __fish_is_first_arg -l version -d 'show the version and exit'
