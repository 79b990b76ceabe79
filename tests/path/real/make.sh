#!/bin/bash
# Re-creates the real reaction-path output files in this folder (and the minima
# and geometry layouts beside them) from their committed inputs, with Debian's xtb, psi4 and nwchem packages
# (apt-get install xtb psi4 nwchem).
#
#   bash make.sh              run every job
#   bash make.sh NAME...      run only these jobs (NAME or PROGRAM/NAME)
#   bash make.sh --list       list the jobs
#
# Each job runs in its own empty directory /tmp/vostrelin-collect-real/PROGRAM/NAME
# (the NWChem inputs name that directory as scratch_dir and permanent_dir);
# only the main output is copied back, as PROGRAM/NAME.out beside the input.
# A job whose exit status is not the expected one leaves its old output alone
# and makes the script fail.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
scratch_root=/tmp/vostrelin-path-real

# program  name  expected-exit  input files (the first is the one run) | extra arguments
# expected-exit: ok (status 0) or fail (non-zero: the run is kept as a failed one)
jobs=(
    "psi4   ts_irc_backward  ok   ts_irc_backward.in      |"
    "psi4   hnc_opt_bohr     ok   hnc_opt_bohr.in         |"
    "psi4   ts_irc_caught    ok   ts_irc_caught.in        |"
    "nwchem ts_mepgs         ok   ts_mepgs.nw             |"
    "nwchem ts_mepgs_short   fail ts_mepgs_short.nw       |"
    "nwchem ts_saddle_mepgs  ok   ts_saddle_mepgs.nw      |"
    "nwchem hnc_opt_au       ok   hnc_opt_au.nw           |"
    "xtb    hnc_gfn1_opt     ok   hnc.xyz nosym.inp       | --gfn 1 --opt --input nosym.inp"
    "xtb    hcn_reordered    ok   hcn_reordered.xyz nosym.inp | --opt --input nosym.inp"
)

die() { echo "make.sh: $*" >&2; exit 2; }

# Runs one job in a fresh directory; prints a line with its time and status.
run_job() {
    local program=$1 name=$2 expect=$3 args=$4
    shift 4
    local inputs=("$@")
    local dir=$scratch_root/$program/$name
    rm -rf "$dir"
    mkdir -p "$dir"
    local f
    for f in "${inputs[@]}"; do
        cp "$here/$program/$f" "$dir/"
    done
    local main=${inputs[0]}
    local start=$SECONDS status=0
    # shellcheck disable=SC2086  # extra arguments are split on purpose
    case $program in
    xtb)
        (cd "$dir" && OMP_NUM_THREADS=1 OMP_STACKSIZE=1G \
            xtb "$main" $args >"$name.out" 2>"$name.err") || status=$?
        ;;
    psi4)
        (cd "$dir" && PSI_SCRATCH=$dir OMP_NUM_THREADS=1 \
            psi4 -n 1 "$main" "$name.out" >"$name.log" 2>"$name.err") || status=$?
        ;;
    nwchem)
        grep -qx "scratch_dir $dir" "$dir/$main" ||
            die "$program/$main: its scratch_dir line must be 'scratch_dir $dir'"
        (cd "$dir" && OMP_NUM_THREADS=1 \
            nwchem "$main" >"$name.out" 2>"$name.err") || status=$?
        ;;
    esac
    local took=$((SECONDS - start))
    local outcome=ok
    [ "$status" -eq 0 ] || outcome=fail
    if [ "$outcome" != "$expect" ]; then
        echo "$program/$name: exit status $status, expected $expect; output left in $dir, not copied" >&2
        return 1
    fi
    cp "$dir/$name.out" "$here/$program/$name.out"
    printf '%-6s %-16s %4ds  exit %3d  %s\n' "$program" "$name" "$took" "$status" \
        "$(du -k "$here/$program/$name.out" | cut -f1) kB"
}

if [ "${1-}" = "--list" ]; then
    for job in "${jobs[@]}"; do
        read -r program name _ <<<"$job"
        echo "$program/$name"
    done
    exit 0
fi

# Pick the jobs: every job, or those named on the command line.
selected=()
if [ $# -eq 0 ]; then
    selected=("${jobs[@]}")
else
    for want in "$@"; do
        found=0
        for job in "${jobs[@]}"; do
            read -r program name _ <<<"$job"
            if [ "$want" = "$name" ] || [ "$want" = "$program/$name" ]; then
                selected+=("$job")
                found=1
            fi
        done
        [ $found -eq 1 ] || die "no job named '$want' (bash make.sh --list shows them)"
    done
fi

for job in "${selected[@]}"; do
    read -r program _ <<<"$job"
    command -v "$program" >/dev/null ||
        die "$program is not installed (apt-get install xtb psi4 nwchem)"
done

failed=0
for job in "${selected[@]}"; do
    spec=${job%%|*}
    args=${job#*|}
    read -r program name expect inputs <<<"$spec"
    read -r -a input_list <<<"$inputs"
    run_job "$program" "$name" "$expect" "$args" "${input_list[@]}" || failed=1
done
exit $failed
