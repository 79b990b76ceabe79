#!/usr/bin/env bash
# Whole-program benchmark: the converter against its own I/O floor (a file
# of the same size made of comment lines, which it only copies) and against
# an awk script computing the same relative energies, at 10^4, 10^5 and
# 10^6 system lines; then time and peak memory at each size, and the
# micro-benchmarks.
#
#   bench/run.sh [sizes...]          (default: 10000 100000 1000000)
#
# Needs hyperfine, mawk, python3, Google Benchmark and muparserx
# (Debian: hyperfine mawk python3 libbenchmark-dev libmuparserx-dev).
set -euo pipefail
cd "$(dirname "$0")/.."
sizes=("${@:-10000 100000 1000000}")
read -r -a sizes <<< "${sizes[*]}"
build=build-bench
data=$build/data
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVOSTRELIN_BENCH=ON -DVOSTRELIN_TESTS=OFF >/dev/null
cmake --build "$build" -j2 >/dev/null
exe=$PWD/$build/Vostrelin
mkdir -p "$data"

for n in "${sizes[@]}"; do
    [ -f "$data/sys$n.lvi" ] || python3 bench/generate.py "$n" "$data/sys$n.lvi" --comments "$data/copy$n.lvi"
done

for n in "${sizes[@]}"; do
    lines=$(wc -l < "$data/sys$n.lvi")
    echo
    echo "=== $n system lines ($lines lines, $(du -h "$data/sys$n.lvi" | cut -f1))"
    runs=$([ "$n" -ge 1000000 ] && echo 5 || echo 10)
    hyperfine -N --warmup 1 --runs "$runs" --export-json "$data/times$n.json" \
        -n "system lines" "$exe $data/sys$n.lvi $data/sys$n.lvo" \
        -n "copied lines" "$exe $data/copy$n.lvi $data/copy$n.lvo" \
        -n "mawk script" "mawk -f bench/energies.awk $data/sys$n.lvi" \
        > /dev/null
    python3 - "$data/times$n.json" "$lines" <<'PY'
import json, sys
r = {x["command"]: x["median"] for x in json.load(open(sys.argv[1]))["results"]}
lines = int(sys.argv[2])
s, c, a = r["system lines"], r["copied lines"], r["mawk script"]
print("median  system file %.3f s (%.0f ns/line)   comment file %.3f s (%.0f ns/line)   mawk %.3f s"
      % (s, s / lines * 1e9, c, c / lines * 1e9, a))
print("system line / copied line: %.2f    converter / mawk: %.2f" % (s / c, s / a))
PY
    /usr/bin/time -f "peak memory: %M KiB" "$exe" "$data/sys$n.lvi" "$data/sys$n.lvo" 2>&1 | tail -1
done

echo
"$build/bench/micro" --benchmark_min_time=0.2
