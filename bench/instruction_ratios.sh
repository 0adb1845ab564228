#!/usr/bin/env bash
# Instructions of one score read against one tinyxml2 load of the same file,
# counted by callgrind (this machine has no hardware instruction counter).
#
#   bench/instruction_ratios.sh [--million] [BUILD_DIR]
#
# BUILD_DIR defaults to $BUILD_DIR, else build/ beside bench/. --million adds
# the million-note scores: about 15 minutes more under callgrind, and 2.5 GB.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

million=""
build_dir=""
for arg in "$@"; do
    case "$arg" in
        --million) million=--million ;;
        -h | --help)
            sed -n '2,9s/^# \{0,1\}//p' "$0"
            exit 0
            ;;
        -*)
            echo "instruction_ratios.sh: unknown option $arg" >&2
            exit 2
            ;;
        *) build_dir="$arg" ;;
    esac
done
build_dir="${build_dir:-${BUILD_DIR:-$here/../build}}"
program="$build_dir/bin/pipa_read_instructions"
if [ ! -x "$program" ]; then
    echo "instruction_ratios.sh: no $program (build the target pipa_read_instructions)" >&2
    exit 2
fi
if ! command -v valgrind >/dev/null; then
    echo "instruction_ratios.sh: valgrind is not installed (./run.sh deps installs it)" >&2
    exit 2
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/pipa-instructions-XXXXXX")"
trap 'rm -rf "$work"' EXIT

# Nothing is instrumented or collected but the bracketed read and load: the
# writing of the scores and the warm-ups run at valgrind's plain speed.
start=$SECONDS
if ! PIPA_QUIET_LOG=1 valgrind --tool=callgrind --collect-atstart=no --instr-atstart=no \
    --callgrind-out-file="$work/callgrind.out" "$program" "$work" $million \
    >"$work/program.log" 2>&1; then
    cat "$work/program.log" >&2
    exit 1
fi

# Each client-request dump names its work ("read two-parts 1000") and carries
# its total in a "summary:" or "totals:" line; the dumps are numbered in the
# order the program made them.
mapfile -t dumps < <(find "$work" -name 'callgrind.out*' | sort -V)
awk '
    /^desc: Trigger: Client Request: / {
        sub(/^desc: Trigger: Client Request: /, "")
        name = $0
    }
    /^(summary|totals):/ && name != "" {
        if (!(name in total)) { total[name] = $2; order[++n] = name }
        name = ""
    }
    END {
        printf "%-13s %9s %16s %16s %9s\n", "kind", "notes", "reader", "tinyxml2", "ratio"
        for (i = 1; i <= n; ++i) {
            split(order[i], word, " ")
            if (word[1] != "read") continue
            load = "load " word[2] " " word[3]
            if (!(load in total) || total[load] == 0) continue
            printf "%-13s %9d %16.0f %16.0f %9.3f\n", word[2], word[3], total[order[i]],
                   total[load], total[order[i]] / total[load]
            ++printed
        }
        if (printed == 0) exit 1
    }
' "${dumps[@]}" || {
    echo "instruction_ratios.sh: no client-request dumps found" >&2
    exit 1
}
echo "(user-space instructions, callgrind; $((SECONDS - start)) s)"
