#!/usr/bin/env bash
# Builds a base revision and the working tree side by side and compares what
# their tools print and draw, so that a change meant to keep behaviour can show
# that it did. Nothing recorded is kept in the tree: both sides run now.
#
# usage: tools/compare_revisions.sh [BASE] [--work DIR] [--jobs N] [--only PART]
#   BASE        a revision (default HEAD); the other side is the working tree,
#               uncommitted changes and new files included
#   --work DIR  build and run there (default a new temporary folder, removed
#               when everything agrees)
#   --jobs N    tool runs at once (default the number of cores)
#   --only PART scores | demo | snapshot (default all three)
#
# What is compared, for each side:
#   scores    `pipa notes`, `timeline`, `practice` and `check --json` of every
#             corpus, example and test score: stdout, stderr and exit status
#   demo      `pipa demo` at four frame sizes: its trace without the clock
#             field, with the content server's port and the run's folder
#             masked, and the digest of every stage picture
#   snapshot  `pipa snapshot` at the same sizes: home, a song listened to and
#             the same song in practice
# Exit status: 0 when both sides agree, 1 when something differs (listed on
# stdout), 2 for a usage error or a side that does not build.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

base=HEAD work="" jobs=$(nproc 2>/dev/null || echo 2) only=all
while [ $# -gt 0 ]; do
    case "$1" in
        --work) [ $# -ge 2 ] || { echo "compare_revisions: --work needs a folder" >&2; exit 2; }
                work=$2; shift 2 ;;
        --jobs) [[ "${2:-}" =~ ^[1-9][0-9]*$ ]] || { echo "compare_revisions: bad --jobs '${2:-}'" >&2; exit 2; }
                jobs=$2; shift 2 ;;
        --only) case "${2:-}" in scores|demo|snapshot) only=$2 ;;
                    *) echo "compare_revisions: bad --only '${2:-}'" >&2; exit 2 ;; esac
                shift 2 ;;
        -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
        -*) echo "compare_revisions: unknown option '$1'" >&2; exit 2 ;;
        *) base=$1; shift ;;
    esac
done
git rev-parse --verify -q "$base^{commit}" >/dev/null ||
    { echo "compare_revisions: '$base' is not a revision" >&2; exit 2; }

if [ -z "$work" ]; then
    work=$(mktemp -d "${TMPDIR:-/tmp}/pipa-compare.XXXXXX")
    remove_work=1
else
    mkdir -p "$work"
    remove_work=0
fi
work=$(cd "$work" && pwd)
echo "compare_revisions: $(git rev-parse --short "$base") against the working tree in $work" >&2

# Both sides are built from copies in the same kind of place, so that no path
# of a source tree can make their outputs differ.
copy_sources() {
    local side=$1
    rm -rf "$work/$side/src"
    mkdir -p "$work/$side/src"
    if [ "$side" = base ]; then
        git archive "$base" | tar -x -C "$work/base/src"
    else
        git ls-files -z -c -o --exclude-standard |
            while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
            tar --null -T - -c | tar -x -C "$work/head/src"
    fi
}

build_side() {
    local side=$1
    cmake -S "$work/$side/src" -B "$work/$side/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DPIPA_BUILD_TESTS=OFF -DPIPA_BUILD_BENCH=OFF >"$work/$side/configure.log" 2>&1 &&
        cmake --build "$work/$side/build" --target pipa -j "$jobs" >"$work/$side/build.log" 2>&1 || {
        echo "compare_revisions: the $side side does not build; see $work/$side/build.log" >&2
        exit 2
    }
}

for side in base head; do
    copy_sources "$side"
    build_side "$side"
done

# One line per run: side, output name, then the command's arguments.
# Runs are independent, so they go in parallel; each keeps stdout, stderr and
# its exit status apart.
run_one() {
    local side=$1 name=$2
    shift 2
    local out="$work/$side/out/$name"
    mkdir -p "$(dirname "$out")"
    set +e
    (cd "$work/$side/run" && "$work/$side/build/bin/pipa" "$@" >"$out.out" 2>"$out.err")
    echo $? >"$out.rc"
}
export -f run_one
export work

scores() {
    local corpus=${PIPA_CORPUS_DIR:-$here/../shared/corpus/musicxml}
    {
        [ -d "$corpus" ] && find "$corpus" -type f \( -name '*.xml' -o -name '*.musicxml' \)
        find "$here/examples" -type f \( -name '*.xml' -o -name '*.musicxml' \)
        find "$here/tests" -type f \( -path '*/fixtures/*' -o -path '*/seeds/*' \)
    } | sort
}

sizes=(720x1280 720x1600 1280x720 480x800)
example_song=$here/examples/server/attachments/101.xml

job_list() {
    local i=0 f tool
    if [ "$only" = all ] || [ "$only" = scores ]; then
        while IFS= read -r f; do
            i=$((i + 1))
            for tool in notes timeline practice; do
                printf '%s\t%s\t%s\n' "scores/$tool/$i" "$tool" "$f"
            done
            printf '%s\t%s\t%s\t%s\n' "scores/check/$i" check --json "$f"
        done < <(scores)
        scores >"$work/scores.txt"
        if grep -q "$(printf '\t')" "$work/scores.txt"; then
            echo "compare_revisions: a score path holds a tab" >&2
            exit 2
        fi
    fi
    if [ "$only" = all ] || [ "$only" = snapshot ]; then
        for size in "${sizes[@]}"; do
            printf '%s\t%s\t%s\t%s\t%s\n' "snapshot/$size-home" snapshot \
                "../out/snapshot/$size-home.png" --frame-size "$size"
            printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "snapshot/$size-listen" snapshot \
                "../out/snapshot/$size-listen.png" --frame-size "$size" --song "$example_song" --at 2.4
            printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "snapshot/$size-practice" snapshot \
                "../out/snapshot/$size-practice.png" --frame-size "$size" --song "$example_song" \
                --mode practice
        done
    fi
}

run_side() {
    local side=$1
    rm -rf "$work/$side/out" "$work/$side/run"
    mkdir -p "$work/$side/out/snapshot" "$work/$side/run"
    # Arguments hold no tab or newline (score paths are checked below).
    job_list | SIDE=$side xargs -d '\n' -P "$jobs" -n 1 \
        bash -c 'IFS=$'"'"'\t'"'"' read -r -a a <<<"$1"; run_one "$SIDE" "${a[@]}"' _
    if [ "$only" = all ] || [ "$only" = demo ]; then
        for size in "${sizes[@]}"; do
            mkdir -p "$work/$side/run/demo-$size"
            run_one "$side" "demo/$size" demo -o "demo-$size" --frame "$size" || true
        done
    fi
}

for side in base head; do
    echo "compare_revisions: running the $side side" >&2
    run_side "$side"
done

# What differs between two runs of the same build: the clock field (real
# time goes into the loopback transfers), the content server's port, the run's
# own folder in paths, and the request object's address that the core hands
# the host as a request's identity.
normalise_trace() {
    local side=$1 size=$2
    sed -E -e 's/^\{"t":[-0-9.e]+,/{/' -e 's/127\.0\.0\.1:[0-9]+/127.0.0.1:PORT/g' \
        -e "s#$work/$side/run#RUN#g" \
        -e 's/("method":"(start(Get|Post)Request|onRequest[A-Za-z]+)","args":\[)[0-9]+/\1REQUEST/' \
        "$work/$side/run/demo-$size/trace.jsonl"
}

differences=0
report() {
    echo "differs: $1"
    differences=$((differences + 1))
}

# Tool outputs, file by file. Snapshot and demo lines on stdout name the run's
# folder, which is the same relative path on both sides.
while IFS= read -r rel; do
    if [ ! -e "$work/head/out/$rel" ]; then
        report "$rel (only the base side made it)"
    elif ! cmp -s "$work/base/out/$rel" "$work/head/out/$rel"; then
        case "$rel" in
            demo/*) ;;  # judged by trace and pictures below
            scores/*)
                n=${rel##*/}; n=${n%%.*}
                report "$rel ($(sed -n "${n}p" "$work/scores.txt"))" ;;
            *) report "$rel" ;;
        esac
    fi
done < <(cd "$work/base/out" && find . -type f | sed 's#^\./##' | sort)
while IFS= read -r rel; do
    [ -e "$work/base/out/$rel" ] || report "$rel (only the working tree made it)"
done < <(cd "$work/head/out" && find . -type f | sed 's#^\./##' | sort)

if [ "$only" = all ] || [ "$only" = demo ]; then
    for size in "${sizes[@]}"; do
        for side in base head; do
            normalise_trace "$side" "$size" >"$work/$side/out/demo/$size.trace" 2>/dev/null || true
            (cd "$work/$side/run/demo-$size" && sha256sum [0-9][0-9]-*.png 2>/dev/null) \
                >"$work/$side/out/demo/$size.pictures" || true
        done
        cmp -s "$work/base/out/demo/$size.rc" "$work/head/out/demo/$size.rc" ||
            report "demo $size exit status"
        cmp -s "$work/base/out/demo/$size.trace" "$work/head/out/demo/$size.trace" ||
            report "demo $size trace (diff $work/{base,head}/out/demo/$size.trace)"
        cmp -s "$work/base/out/demo/$size.pictures" "$work/head/out/demo/$size.pictures" ||
            report "demo $size stage pictures (diff $work/{base,head}/out/demo/$size.pictures)"
    done
fi

runs=$(find "$work/base/out" -name '*.rc' | wc -l)
if [ "$differences" -eq 0 ]; then
    echo "compare_revisions: $runs runs agree" >&2
    [ "$remove_work" -eq 1 ] && rm -rf "$work"
    exit 0
fi
echo "compare_revisions: $differences differences in $runs runs; outputs kept in $work" >&2
exit 1
