#!/usr/bin/env bash
# The speed ratios the programs are held to, from one run, so that a change
# that costs speed shows before it lands:
#
#   collector   Vostrelin-collect on the real outputs made here (every .out of
#               tests/collect/real and tests/path/real) against grep -c and cat
#               over the same files                        target <= 1.5x grep -c
#   path        Vostrelin-path writing the table of a 3 MB IRC (a real Psi4
#               IRC with its steps repeated, start-up included) against grep -c
#                                                          target <= 4x grep -c
#   start-up    --version of each program against /bin/true  target <= 1.5x
#               the SVG of the shipped example              target <= 2.5x
#   thermo      Vostrelin-collect --recompute against bench/thermo/thermo.py,
#               the same facts and formulas in plain Python, on 75 real
#               outputs (15 distinct): its reads and sums inside one process
#               (interpreter start not counted), and as a whole process
#                                                          target >= 300x
#
#   bench/ratios.sh [runs]            (default 30 runs of each command)
#
# Needs hyperfine and python3. Builds a Release tree in build-bench-ratios/
# and writes its data there. Each ratio is given twice: of the median wall
# times, and of the mean CPU times (user + system), which a machine busy
# with other jobs disturbs less.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-30}
build=build-bench-ratios
data=$build/data
mkdir -p "$data"
{ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVOSTRELIN_TESTS=OFF &&
    cmake --build "$build" -j2 --target Vostrelin Vostrelin-collect Vostrelin-plot Vostrelin-path; } \
    > "$data/build.log" 2>&1 || { cat "$data/build.log"; exit 1; }
bin=$PWD/$build

# Times the commands (one argument each) and prints each one's ratio to
# the first: "name  median ms  cpu ms  ratio (wall)  ratio (cpu)".
compare() {
    local name=$1
    shift
    hyperfine -N -i --warmup 3 --runs "$runs" --export-json "$data/$name.json" "$@" > /dev/null 2>&1
    python3 - "$data/$name.json" "$name" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
base = results[0]
def cpu(r):
    return r["user"] + r["system"]
print("== %s" % sys.argv[2])
for r in results:
    print("  %-58s %8.2f ms %8.2f ms cpu   %6.2fx  %6.2fx cpu"
          % (r["command"][:58], r["median"] * 1e3, cpu(r) * 1e3, r["median"] / base["median"], cpu(r) / cpu(base)))
PY
}

mapfile -t outputs < <(ls tests/collect/real/*/*.out tests/path/real/*/*.out)
bytes=$(cat "${outputs[@]}" | wc -c)
echo "collector set: ${#outputs[@]} real outputs, $bytes bytes"
compare collector "grep -c Energy ${outputs[*]}" "cat ${outputs[*]}" \
    "$bin/Vostrelin-collect --keep-going --allow-unfinished ${outputs[*]}"

irc=$data/irc-3MB.out
[ -f "$irc" ] || python3 bench/collect/make_large.py tests/collect/real/psi4/ts_irc.out \
    'Point..1.on.IRC' 'Point..2.on.IRC' 3 "$irc"
"$bin/Vostrelin-path" "$irc" > /dev/null || { echo "the path program does not read $irc"; exit 1; }
compare path "grep -c Energy $irc" "cat $irc" "$bin/Vostrelin-path $irc"

"$bin/Vostrelin" examples/abstraction.lvi "$data/example.lvo" > /dev/null
compare start-up /bin/true "$bin/Vostrelin --version" "$bin/Vostrelin-collect --version" \
    "$bin/Vostrelin-plot --version" "$bin/Vostrelin-path --version" \
    "$bin/Vostrelin-plot -o $data/example.svg $data/example.lvo"

# The recomputation: the same files and Gibbs energies as bench/thermo.
mapfile -t distinct < <(python3 -c 'import runpy, sys
sys.argv = ["speed.py"]
print("\n".join(runpy.run_path("bench/thermo/speed.py", run_name="list")["FILES"]))')
args=()
for copy in 1 2 3 4 5; do
    for f in "${distinct[@]}"; do args+=("F${#args[@]}=tests/collect/real/$f"); done
done
inside=()
for _ in 1 2 3 4 5; do
    inside+=("$(python3 bench/thermo/thermo.py --repeat 1 "${args[@]}" 2>&1 > /dev/null | sed 's/.* in \([0-9.]*\) s/\1/')")
done
compare thermo "$bin/Vostrelin-collect --recompute --energy gibbs ${args[*]}" \
    "python3 bench/thermo/thermo.py ${args[*]}"
python3 - "$data/thermo.json" "${inside[@]}" <<'PY'
import json, statistics, sys
ours = json.load(open(sys.argv[1]))["results"][0]
inside = statistics.median(float(t) for t in sys.argv[2:])
print("  thermo.py reads and sums in one process: %.2f ms: %.0fx the collector's whole process (wall), %.0fx (cpu)"
      % (inside * 1e3, inside / ours["median"], inside / (ours["user"] + ours["system"])))
PY
