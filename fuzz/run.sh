#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a fixed time.
#
#   fuzz/run.sh [seconds per target]        (default 30)
#
# Seed corpora come from the golden cases: whole descriptions for the
# conversion, their lines for the evaluator and the number readers, the
# picture cases' diagram files (behind an option byte) for the picture and
# its arrows (with the cycle example); the
# output-file reader starts from the collector's fixtures and from the
# beginning and the end of each real output (banner and final values), the
# path readers likewise from the path fixtures and real runs. The
# corpora grow in build-fuzz/corpus; findings land in build-fuzz/findings
# and make the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
build=build-fuzz
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DVOSTRELIN_FUZZ=ON -DVOSTRELIN_TESTS=OFF >/dev/null
cmake --build "$build" -j2 >/dev/null

seeds=$build/seeds
rm -rf "$seeds"
mkdir -p "$seeds/conversion" "$seeds/lines" "$seeds/plot" "$build/findings"
n=0
for f in tests/golden/cases/*/in.lvi examples/*.lvi; do
    [ -f "$f" ] || continue
    n=$((n + 1))
    cp "$f" "$seeds/conversion/$n.lvi"
    i=0
    while IFS= read -r line; do
        i=$((i + 1))
        printf '%s' "$line" > "$seeds/lines/$n-$i"
    done < <(head -c 20000 "$f" | LC_ALL=C tr -d '\r' | head -200)
done

n=0
for f in tests/plot/cases/*/diagram.lvo; do
    n=$((n + 1))
    { printf "$(printf '\\x%02x' $((n * 37 % 256)))"; head -c 8000 "$f"; } > "$seeds/plot/$n"
done

mkdir -p "$seeds/span"
for f in tests/plot/cases/*/diagram.lvo examples/cycle/cycle.lvo; do
    n=$((n + 1))
    { printf "$(printf '\\x%02x' $((n * 37 % 256)))"; head -c 8000 "$f"; } > "$seeds/span/$n"
done

mkdir -p "$seeds/collect"
for f in tests/collect/fixtures/*/* tests/collect/real/*/*.out; do
    [ -f "$f" ] || continue
    n=$((n + 1))
    { head -c 4000 "$f"; tail -c 12000 "$f"; } > "$seeds/collect/$n"
done

mkdir -p "$seeds/path"
for f in tests/path/fixtures/* tests/path/real/*/*.out; do
    [ -f "$f" ] || continue
    n=$((n + 1))
    { head -c 6000 "$f"; tail -c 10000 "$f"; } > "$seeds/path/$n"
done

status=0
run() {  # target, max input length, seed folder (may be empty)
    local target=$1 max_len=$2 seed=${3:-}
    mkdir -p "$build/corpus/$target"
    echo "== $target: $seconds s"
    if ! "$build/fuzz/$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/findings/$target-" \
        "$build/corpus/$target" ${seed:+"$seed"} 2>&1 | grep -E '^(stat::number_of_executed_units|==|SUMMARY|.*ERROR)'; then
        :
    fi
    if ls "$build/findings/$target-"* >/dev/null 2>&1; then
        echo "!! $target: findings in $build/findings"
        status=1
    fi
}
run fuzz_conversion 8192 "$seeds/conversion"
run fuzz_evaluator 400 "$seeds/lines"
run fuzz_numbers 300 "$seeds/lines"
run fuzz_fixed 10
run fuzz_plot 8192 "$seeds/plot"
run fuzz_span 8192 "$seeds/span"
run fuzz_collect 16384 "$seeds/collect"
run fuzz_path 16384 "$seeds/path"
exit $status
