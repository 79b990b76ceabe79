#!/usr/bin/env bash
# Vostrelin-collect --recompute: files per second with and without the
# recomputation, against thermo.py (the same readers' facts and formulas in
# plain Python) on the same files.
#
#   bench/thermo/run.sh [copies]        (default 20: 15 real outputs x 20 = 300 files)
#
# Builds a Release tree in build-bench-thermo/. The collector takes at most
# 98 files a run, so the files go to it in runs of 75; the time is the sum
# over the runs, median of 5. thermo.py is timed twice: its reads and sums
# inside one process (the interpreter's start and imports not counted), and
# as a whole process. First it checks that both give the same Gibbs energies.
# Then the formulas alone: thermo::compute against thermo.py's gibbs() on
# the molecules read once (formulas.cpp).
set -euo pipefail
cd "$(dirname "$0")/../.."
copies=${1:-20}
build=build-bench-thermo
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVOSTRELIN_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target Vostrelin-collect collect >/dev/null
g++ -std=c++20 -O2 -Isrc -o "$build/formulas" bench/thermo/formulas.cpp \
    -L"$build" -lcollect -lthermo -ltextio
exec python3 bench/thermo/speed.py "$PWD/$build" "$copies"
