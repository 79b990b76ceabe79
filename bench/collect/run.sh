#!/usr/bin/env bash
# Vostrelin-collect: reading speed on large outputs of each program, peak
# memory on a small and a large file, and the time against Debian's
# python3-cclib (cclib.io.ccread) on the test files, in one run each.
#
#   bench/collect/run.sh [megabytes per large file]       (default 128)
#
# Needs hyperfine, GNU time and python3-cclib (Debian: hyperfine time
# python3-cclib). Builds a Release tree in build-bench-collect/ and writes
# the large files to build-bench-collect/data/ (five of the given size).
set -euo pipefail
cd "$(dirname "$0")/../.."
size=${1:-128}
build=build-bench-collect
data=$build/data
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVOSTRELIN_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target Vostrelin-collect >/dev/null
exe=$PWD/$build/Vostrelin-collect
# The reader alone, timed inside one process like the cclib script.
reader_sources=$(ls src/readers/*.cpp src/textio/*.cpp src/thermo/*.cpp)
g++ -std=c++20 -O2 -ffp-contract=off -Isrc -DVOSTRELIN_VERSION='"bench"' -o "$build/read_all" bench/collect/read_all.cpp $reader_sources
mkdir -p "$data"
t=tests/collect

# program, source, first line of the repeated step, the line after it
large=(
    "gaussian $t/fixtures/gaussian/g16_opt_freq.log Input.orientation: Optimization.completed"
    "orca     $t/fixtures/orca/orca5_opt_freq.out   CYCLE...1          CYCLE...2"
    "psi4     $t/real/psi4/ts_irc.out               Point..1.on.IRC    Point..2.on.IRC"
    "nwchem   $t/real/nwchem/hcn_optfreq.out        ^@....0.           ^@....1."
    "xtb      $t/real/xtb/hcn_ohess.out             CYCLE....1         CYCLE....2"
)

median() {  # hyperfine JSON file -> median seconds
    python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["median"])' "$1"
}

echo "== reading speed (median of 5 runs, file in the page cache)"
total_bytes=0
total_time=0
for row in "${large[@]}"; do
    read -r program source from to <<< "$row"
    big=$data/$program-${size}MB.out
    [ -f "$big" ] || python3 bench/collect/make_large.py "$source" "$from" "$to" "$size" "$big"
    small_value=$("$exe" --allow-unfinished "$source" 2>/dev/null | grep -v '^!' | sed -n 2p | awk '{print $2}')
    big_value=$("$exe" --allow-unfinished "$big" 2>/dev/null | grep -v '^!' | sed -n 2p | awk '{print $2}')
    [ "$small_value" = "$big_value" ] || { echo "$program: large file gives $big_value, not $small_value"; exit 1; }
    hyperfine -N --warmup 1 --runs 5 --export-json "$data/$program.json" \
        "$exe --allow-unfinished $big" > /dev/null
    seconds=$(median "$data/$program.json")
    bytes=$(stat -c %s "$big")
    total_bytes=$((total_bytes + bytes))
    total_time=$(python3 -c "print($total_time + $seconds)")
    python3 -c "print('%-9s %7.1f MB  %7.3f s  %6.0f MB/s' % ('$program', $bytes / 1e6, $seconds, $bytes / 1e6 / $seconds))"
done
python3 -c "print('%-9s %7.1f MB  %7.3f s  %6.0f MB/s' % ('all', $total_bytes / 1e6, $total_time, $total_bytes / 1e6 / $total_time))"

echo
echo "== peak memory (GNU time, maximum resident set size)"
for f in $t/real/xtb/hcn_ohess.out "$data/xtb-${size}MB.out" "$data/psi4-${size}MB.out"; do
    kib=$(/usr/bin/time -f %M "$exe" --allow-unfinished "$f" 2>&1 >/dev/null | tail -1)
    printf '%-40s %9d bytes  %6d KiB\n' "$(basename "$f")" "$(stat -c %s "$f")" "$kib"
done

echo
echo "== against cclib.io.ccread on the test files, one process each"
# fastest_of N command...: the line with the smallest first field of N runs
fastest_of() {
    local n=$1
    shift
    for _ in $(seq "$n"); do "$@" 2>/dev/null | tail -1; done | sort -n | head -1
}
compare() {  # what, files...
    local what=$1
    shift
    local bytes
    bytes=$(cat "$@" | wc -c)
    hyperfine -N -i --warmup 2 --runs 20 --export-json "$data/collect-files.json" \
        "$exe --keep-going --allow-unfinished $*" > /dev/null
    local process
    process=$(median "$data/collect-files.json")
    read -r ours ours_read ours_refused <<< "$(fastest_of 20 "$build/read_all" "$@")"
    read -r theirs theirs_read theirs_raised <<< "$(fastest_of 5 /usr/bin/python3 bench/collect/ccread_all.py "$@")"
    hyperfine -N -i --warmup 1 --runs 5 --export-json "$data/cclib-files.json" \
        "/usr/bin/python3 bench/collect/ccread_all.py $*" > /dev/null
    local their_process
    their_process=$(median "$data/cclib-files.json")
    echo "$what: $# files, $bytes bytes"
    python3 -c "print('  Vostrelin-collect reader: %.4f s, %s read, %s refused (whole program, one process: %.4f s)' % ($ours, '$ours_read', '$ours_refused', $process))"
    python3 -c "print('  cclib.io.ccread:          %.4f s, %s gave data, %s raised (reads only, the import not counted)' % ($theirs, '$theirs_read', '$theirs_raised'))"
    python3 -c "print('  cclib, one process:       %.4f s (Python, import and reads)' % $their_process)"
    python3 -c "print('  ratio %.0f (reads against reads), %.0f (cclib reads against our whole program), %.0f (process against process)' % ($theirs / $ours, $theirs / $process, $their_process / $process))"
}
compare "real outputs and fixtures" $t/real/*/*.out $t/fixtures/gaussian/*.log $t/fixtures/orca/*.out
# The files cclib reads without an exception and with data.
compare "files cclib reads" $(/usr/bin/python3 - $t/real/*/*.out $t/fixtures/gaussian/*.log $t/fixtures/orca/*.out <<'PY' 2>/dev/null | tail -1
import logging, sys
import cclib
ok = []
for path in sys.argv[1:]:
    try:
        if cclib.io.ccread(path, loglevel=logging.CRITICAL) is not None:
            ok.append(path)
    except Exception:
        pass
print(" ".join(ok))
PY
)
