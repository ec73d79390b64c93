#!/bin/sh
# Runs the benchmarks that have limits, pinned to one core, and prints each
# command's time and peak resident size against its floor of the same run,
# with the limit and whether it holds. Usage: bench/limits.sh [BUILD_DIR [CORE]]
set -eu
build=${1:-build-bench}
core=${2:-2}
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# The limits are set at 10^6 records, and the memory of the one-pass
# commands at 10^7 too; each is the median of three repetitions.
pattern='^(pass_floor|spending|spending_by_store|history|check)/(1000000|10000000)/'
pattern="$pattern|^(export_sorted|export_floor|import_replace|import_floor)/1000000/"
pattern="$pattern|^startup(_floor)?/random/1000000/|^save_both"
# PANTROVO_LIMITS, when set, chooses fewer of them.
pattern=${PANTROVO_LIMITS:-$pattern}
taskset -c "$core" "$build/pantrovo_bench" --benchmark_filter="$pattern" \
    --benchmark_repetitions=3 --benchmark_report_aggregates_only=true >"$out" 2>/dev/null
awk '
function ms(value, unit) {
    if (unit == "ns") return value / 1e6
    if (unit == "us") return value / 1e3
    if (unit == "s") return value * 1e3
    return value
}
function megabytes(text) {
    sub(/^peak_MB=/, "", text)
    if (text ~ /k$/) { sub(/k$/, "", text); return text * 1000 }
    return text + 0
}
# A line of a run: its name up to the options, its time in ms and its peak.
$2 ~ /^[0-9.]+$/ {
    name = $1
    if (name !~ /_median$/) next
    sub(/\/(min_|real_time|repeats).*/, "", name)
    time[name] = ms($2, $3)
    for (f = 4; f <= NF; f++) if ($f ~ /^peak_MB=/) peak[name] = megabytes($f)
}
# The limits are set at 10^6 records; the other sizes are shown beside them.
function row(command, floor, limit) {
    if (!(command in time) || !(floor in time)) return
    ratio = time[command] / time[floor]
    verdict = command !~ /\/1000000$/ ? "" : ratio <= limit ? "holds" : "MISSES"
    printf "%-26s %9.1f ms  %-30s %9.1f ms  %5.2f x  limit %4.2f  %s\n", command,
           time[command], floor, time[floor], ratio, limit, verdict
}
function memory(command, limit_mb, what) {
    if (!(command in peak)) return
    printf "%-26s peak %8.1f MB  limit %8.1f MB (%s)  %s\n", command, peak[command], limit_mb,
           what, peak[command] <= limit_mb ? "holds" : "MISSES"
}
END {
    split("100000 1000000 10000000", sizes, " ")
    print "time, the median of three, against the floor of the same run"
    for (s = 1; s <= 3; s++) {
        n = sizes[s]
        split("spending spending_by_store history check", pass, " ")
        for (c = 1; c <= 4; c++) row(pass[c] "/" n, "pass_floor/" n, 2.0)
        row("export_sorted/" n, "export_floor/" n, 1.5)
        row("import_replace/" n, "import_floor/" n, 1.5)
        row("startup/random/" n, "startup_floor/random/" n, 1.3)
    }
    row("save_both/1000000", "save_both_floor/1000000", 1.15)
    print ""
    print "peak resident size"
    for (s = 2; s <= 3; s++) {
        n = sizes[s]
        for (c = 1; c <= 4; c++) memory(pass[c] "/" n, 64 * 1.048576, "64 MiB")
    }
    for (s = 1; s <= 3; s++) {
        n = sizes[s]
        memory("import_replace/" n, 1.5 * n * 179 / 1e6, "1.5 x the data file")
    }
}' "$out"
