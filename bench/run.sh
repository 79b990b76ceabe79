#!/usr/bin/env bash
# Whole-program benchmark: the converter against its own I/O floor (a file
# of the same size made of comment lines, which it only copies) and against
# an awk script computing the same relative energies, at 10^4, 10^5 and
# 10^6 system lines; the start-up on the shipped example against /bin/true
# and cat; peak memory at each size; the micro-benchmarks.
#
#   bench/run.sh [--before REV] [sizes...]     (default sizes: 10000 100000 1000000)
#
# With --before, the same measurements are made side by side, in the same
# runs, for a build of the commit REV (built in build-bench/before).
#
# The whole-program times are medians of rounds in which every command runs
# once (bench/alternate.py), so that a machine whose speed drifts slows
# them alike.
#
# Needs hyperfine, mawk, python3, GNU time, Google Benchmark and muparserx
# (Debian: hyperfine mawk python3 time libbenchmark-dev libmuparserx-dev).
set -euo pipefail
cd "$(dirname "$0")/.."
before=
if [ "${1:-}" = --before ]; then
    before=$2
    shift 2
fi
sizes=("${@:-10000 100000 1000000}")
read -r -a sizes <<< "${sizes[*]}"
build=build-bench
data=$build/data
configure() {  # source folder, build folder
    cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DVOSTRELIN_BENCH=ON -DVOSTRELIN_TESTS=OFF >/dev/null
    cmake --build "$2" -j2 >/dev/null
}
configure . "$build"
exe=$PWD/$build/Vostrelin
names=(after)
exes=("$exe")
if [ -n "$before" ]; then
    rm -rf "$build/before-src" "$build/before"  # (a build of another commit must not be reused)
    mkdir -p "$build/before-src"
    git archive "$before" | tar -x -C "$build/before-src"
    configure "$build/before-src" "$build/before"
    names=(before after)
    exes=("$PWD/$build/before/Vostrelin" "$exe")
fi
mkdir -p "$data"

for n in "${sizes[@]}"; do
    [ -f "$data/sys$n.lvi" ] || python3 bench/generate.py "$n" "$data/sys$n.lvi" --comments "$data/copy$n.lvi"
done

for n in "${sizes[@]}"; do
    lines=$(wc -l < "$data/sys$n.lvi")
    echo
    echo "=== $n system lines ($lines lines, $(du -h "$data/sys$n.lvi" | cut -f1))"
    # The builds' system and comment files and the awk script take turns,
    # round after round; medians of the rounds.
    rounds=$([ "$n" -ge 1000000 ] && echo 11 || echo 21)
    commands=()
    for i in "${!names[@]}"; do
        commands+=("${names[$i]} system" "${exes[$i]} $data/sys$n.lvi $data/sys$n.${names[$i]}.lvo"
                   "${names[$i]} copied" "${exes[$i]} $data/copy$n.lvi $data/copy$n.${names[$i]}.lvo")
    done
    python3 bench/alternate.py "$rounds" 1 "${commands[@]}" \
        "mawk script" "mawk -f bench/energies.awk $data/sys$n.lvi" > "$data/times$n.json"
    python3 - "$data/times$n.json" "$lines" "${names[@]}" <<'PY'
import json, statistics, sys
times = json.load(open(sys.argv[1]))
r = {name: t["wall"] for name, t in times.items()}
lines = int(sys.argv[2])
a = r["mawk script"]
for name in sys.argv[3:]:
    s, c = r[name + " system"], r[name + " copied"]
    # The ratio of each round's pair, then their median.
    ratio = statistics.median(x / y for x, y in zip(times[name + " system"]["walls"], times[name + " copied"]["walls"]))
    print("%-6s system file %.3f s (%.0f ns/line)   comment file %.3f s   system/copied %.2f   converter/mawk %.2f"
          % (name, s, s / lines * 1e9, c, ratio, s / a))
print("mawk   %.3f s" % a)
PY
    for i in "${!names[@]}"; do
        /usr/bin/time -f "${names[$i]} peak memory: %M KiB" "${exes[$i]}" "$data/sys$n.lvi" "$data/sys$n.${names[$i]}.lvo" 2>&1 | tail -1
    done
done

echo
echo "=== start-up: examples/abstraction.lvi, warm cache"
commands=(-n "/bin/true" "/bin/true" -n "cat" "cat examples/abstraction.lvi")
for i in "${!names[@]}"; do
    commands+=(-n "${names[$i]}" "${exes[$i]} examples/abstraction.lvi $data/example.${names[$i]}.lvo")
done
hyperfine -N --warmup 50 --runs 1000 --export-json "$data/startup.json" "${commands[@]}" > /dev/null
python3 - "$data/startup.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
true = [x["median"] for x in r if x["command"] == "/bin/true"][0]
for x in r:
    print("%-10s median %.2f ms   mean %.2f ms   %.2f x /bin/true" % (x["command"], x["median"] * 1e3, x["mean"] * 1e3, x["median"] / true))
PY

echo
echo "=== micro-benchmarks: per call of six numbers, six fields or four expressions"
# Three rounds, the builds taking turns; the best round of each counts.
for round in 1 2 3; do
    for i in "${!names[@]}"; do
        "$(dirname "${exes[$i]}")/bench/micro" --benchmark_min_time=0.2 --benchmark_format=json \
            > "$data/micro.${names[$i]}.$round.json" 2>/dev/null
    done
done
python3 - "$data" "${names[@]}" <<'PY'
import json, sys
data, names = sys.argv[1], sys.argv[2:]
best = {}
for name in names:
    for round in (1, 2, 3):
        for b in json.load(open("%s/micro.%s.%d.json" % (data, name, round)))["benchmarks"]:
            key = (name, b["name"])
            best[key] = min(best.get(key, float("inf")), b["real_time"])
benchmarks = sorted({b for _, b in best}, key=lambda b: [k for _, k in best].index(b))
print("%-18s" % "" + "".join("%12s" % n for n in names))
for b in benchmarks:
    print("%-18s" % b + "".join("%9.0f ns" % best[(n, b)] if (n, b) in best else "%12s" % "-" for n in names))
PY
