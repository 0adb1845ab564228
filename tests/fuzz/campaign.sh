#!/usr/bin/env bash
# tests/fuzz/campaign.sh BUILD_DIR [SECONDS [RUNS]]
#
# Fuzzes every target of a fuzzing build (-DPIPA_FUZZ=ON, the list it writes to
# BUILD_DIR/fuzz-targets.tsv) at once, one process each, until each has run
# SECONDS (3600) or RUNS inputs (10 million), whichever comes first. Each keeps
# its corpus in BUILD_DIR/fuzz-campaign/corpus/NAME between campaigns, starts
# from its seeds as well, writes its log to BUILD_DIR/fuzz-campaign/NAME.log and
# what it finds (crash-, leak-, timeout-, oom-) to BUILD_DIR/fuzz-campaign/finds/NAME/.
# The end prints one line per target: executions, executions a second,
# coverage and finds. Exit status 1 when a target found something or failed.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 3 ]; then
    echo "usage: tests/fuzz/campaign.sh BUILD_DIR [SECONDS [RUNS]]" >&2
    exit 2
fi
build=$1
seconds=${2:-3600}
runs=${3:-10000000}
list="$build/fuzz-targets.tsv"
if [ ! -s "$list" ]; then
    echo "campaign.sh: no fuzz targets listed in $list (configure with -DPIPA_FUZZ=ON)" >&2
    exit 2
fi
for value in "$seconds" "$runs"; do
    case "$value" in
        '' | *[!0-9]*)
            echo "campaign.sh: not a whole number: $value" >&2
            exit 2
            ;;
    esac
done

out="$build/fuzz-campaign"
mkdir -p "$out"
names=()
pids=()
# cut keeps empty fields, which read would run together.
while IFS= read -r line; do
    name=$(cut -f1 <<<"$line")
    program=$(cut -f2 <<<"$line")
    environment=$(cut -f3 <<<"$line")
    flags=$(cut -f4 <<<"$line")
    seeds=$(cut -f5 <<<"$line")
    [ -x "$program" ] || {
        echo "campaign.sh: $program is not built (cmake --build $build --target fuzz_targets)" >&2
        exit 2
    }
    IFS=';' read -r -a env_list <<<"$environment"
    IFS=';' read -r -a flag_list <<<"$flags"
    IFS=';' read -r -a seed_list <<<"$seeds"
    mkdir -p "$out/corpus/$name" "$out/finds/$name"
    env "${env_list[@]}" "$program" "${flag_list[@]}" -max_total_time="$seconds" -runs="$runs" \
        -print_final_stats=1 -artifact_prefix="$out/finds/$name/" \
        "$out/corpus/$name" "${seed_list[@]}" >"$out/$name.log" 2>&1 &
    names+=("$name")
    pids+=($!)
    echo "campaign.sh: $name started (pid $!, log $out/$name.log)"
done <"$list"

# Stopping the campaign stops every target.
trap 'kill "${pids[@]}" 2>/dev/null || true' INT TERM

status=0
for i in "${!names[@]}"; do
    name=${names[$i]}
    log="$out/$name.log"
    rc=0
    wait "${pids[$i]}" || rc=$?
    executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
    coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
    finds=$(find "$out/finds/$name" -type f | wc -l)
    echo "$name: ${executed:-?} executions, ${speed:-?}/s, coverage ${coverage:-?}," \
        "$finds finds, exit status $rc"
    find "$out/finds/$name" -type f -printf '  %p\n'
    [ "$rc" -eq 0 ] && [ "$finds" -eq 0 ] || status=1
done
exit $status
