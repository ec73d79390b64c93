#!/bin/sh
# Runs the benchmarks that have limits, pinned to one core, and prints each
# command against its floor, the two run in turn in the same benchmark, with
# the limit and whether it holds; then the peak resident sizes.
# Usage: bench/limits.sh [BUILD_DIR [CORE]]
set -eu
build=${1:-build-bench}
core=${2:-2}
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# The limits are set at 10^6 records, and the memory of the one-pass
# commands at 10^7 too; each figure is the median of three repetitions.
pattern='^(spending|spending_by_store|history|check|export_sorted|import_replace)_paired/'
pattern="$pattern|^startup_paired/|^save_both_paired/"
pattern="$pattern|^(spending|spending_by_store|history|check)/(1000000|10000000)/"
pattern="$pattern|^import_replace/1000000/"
# PANTROVO_LIMITS, when set, chooses fewer of them.
pattern=${PANTROVO_LIMITS:-$pattern}
taskset -c "$core" "$build/pantrovo_bench" --benchmark_filter="$pattern" \
    --benchmark_repetitions=3 --benchmark_report_aggregates_only=true >"$out" 2>/dev/null
awk '
function counter(field, name) {
    sub("^" name "=", "", field)
    if (field ~ /k$/) { sub(/k$/, "", field); return field * 1000 }
    return field + 0
}
# The median of a benchmark: its name up to the options, and its counters.
$1 ~ /_median$/ {
    name = $1
    sub(/\/(min_|real_time|repeats).*/, "", name)
    for (f = 2; f <= NF; f++) {
        if ($f ~ /^peak_MB=/) peak[name] = counter($f, "peak_MB")
        if ($f ~ /^command_ms=/) command[name] = counter($f, "command_ms")
        if ($f ~ /^floor_ms=/) floor[name] = counter($f, "floor_ms")
        if ($f ~ /^ratio=/) ratio[name] = counter($f, "ratio")
    }
}
function row(name, floor_name, limit) {
    if (!(name in ratio)) return
    printf "%-34s %8.1f ms  %-16s %8.1f ms  %5.2f x  limit %4.2f  %s\n", name, command[name],
           floor_name, floor[name], ratio[name], limit, ratio[name] <= limit ? "holds" : "MISSES"
}
function memory(name, limit_mb, what) {
    if (!(name in peak)) return
    printf "%-30s peak %8.1f MB  limit %8.1f MB (%s)  %s\n", name, peak[name], limit_mb, what,
           peak[name] <= limit_mb ? "holds" : "MISSES"
}
END {
    print "time, the median of three, each command in turn with its floor"
    split("spending spending_by_store history check", pass, " ")
    for (c = 1; c <= 4; c++) row(pass[c] "_paired/1000000", "pass_floor", 2.0)
    row("export_sorted_paired/1000000", "export_floor", 1.5)
    row("import_replace_paired/1000000", "import_floor", 1.5)
    row("startup_paired/random/1000000", "startup_floor", 1.3)
    row("save_both_paired/1000000", "save_both_floor", 1.15)
    print ""
    print "peak resident size"
    split("1000000 10000000", sizes, " ")
    for (s = 1; s <= 2; s++) {
        for (c = 1; c <= 4; c++) memory(pass[c] "/" sizes[s], 64 * 1.048576, "64 MiB")
    }
    memory("import_replace/1000000", 1.5 * 1000000 * 179 / 1e6, "1.5 x the data file")
}' "$out"
