#!/usr/bin/env bash
# Vostrelin-path: reading speed on a large IRC output of Gaussian and of
# ORCA (about 100 MB each, made by make_irc.py), against `grep -c` counting
# the points' lines of the same file, and against Vostrelin-collect reading
# its final values from it; peak memory of the path program.
#
#   bench/path/run.sh [megabytes per file]       (default 100)
#
# Needs hyperfine, GNU time and python3 (Debian: hyperfine time python3).
# Builds a Release tree in build-bench-path/ and writes the files to
# build-bench-path/data/.
set -euo pipefail
cd "$(dirname "$0")/../.."
size=${1:-100}
build=build-bench-path
data=$build/data
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVOSTRELIN_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target Vostrelin-path Vostrelin-collect >/dev/null
path_exe=$PWD/$build/Vostrelin-path
collect_exe=$PWD/$build/Vostrelin-collect
mkdir -p "$data"

median() {  # hyperfine JSON file, command index -> median seconds
    python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][int(sys.argv[2])]["median"])' "$1" "$2"
}

# program, the pattern grep counts (one line per point)
rows=(
    "gaussian ^.Point.Number:"
    "orca     ^Total.Energy"
)
echo "== reading a large IRC (median of 5 runs, file in the page cache)"
printf '%-9s %8s %8s %10s %10s %10s %8s %8s\n' program MB points path grep-c collect path/grep MB/s
for row in "${rows[@]}"; do
    read -r program pattern <<< "$row"
    big=$data/$program-${size}MB.out
    expected_file=$big.points
    [ -f "$big" ] && [ -f "$expected_file" ] || python3 bench/path/make_irc.py "$program" "$size" "$big" > "$expected_file"
    expected=$(cat "$expected_file")
    # The path read is the one made: every point, none twice.
    points=$("$path_exe" "$big" 2>/dev/null | tail -n +2 | wc -l)
    [ "$points" = "$expected" ] || { echo "$program: $points points read, $expected made"; exit 1; }
    # Through a pipe: grep stops at the first match when it writes to /dev/null.
    hyperfine -N -i --output=pipe --warmup 1 --runs 5 --export-json "$data/$program.json" \
        "$path_exe --table /dev/null $big" "grep -c $pattern $big" "$collect_exe --allow-unfinished $big" > /dev/null
    p=$(median "$data/$program.json" 0)
    g=$(median "$data/$program.json" 1)
    c=$(median "$data/$program.json" 2)
    bytes=$(stat -c %s "$big")
    python3 -c "print('%-9s %8.1f %8d %9.3fs %9.3fs %9.3fs %8.2f %8.0f' % ('$program', $bytes / 1e6, $points, $p, $g, $c, $p / $g, $bytes / 1e6 / $p))"
done

echo
echo "== peak memory of Vostrelin-path (GNU time, maximum resident set size)"
for f in tests/path/fixtures/g16_irc_two.log "$data/gaussian-${size}MB.out" "$data/orca-${size}MB.out"; do
    kib=$(/usr/bin/time -f %M "$path_exe" --table /dev/null "$f" 2>&1 >/dev/null | tail -1)
    printf '%-32s %11d bytes  %7d KiB\n' "$(basename "$f")" "$(stat -c %s "$f")" "$kib"
done
