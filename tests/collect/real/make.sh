#!/bin/bash
# Re-creates the real quantum-chemistry output files in this folder from their
# committed inputs, with Debian's xtb, psi4 and nwchem packages
# (apt-get install xtb psi4 nwchem).
#
#   bash make.sh              run every job
#   bash make.sh NAME...      run only these jobs (NAME or PROGRAM/NAME)
#   bash make.sh --list       list the jobs
#   THREADS=1 bash make.sh    run xtb and Psi4 on one thread (default 2)
#
# Each job runs in its own empty directory /tmp/vostrelin-collect-real/PROGRAM/NAME
# (the NWChem inputs name that directory as scratch_dir and permanent_dir);
# only the main output is copied back, as PROGRAM/NAME.out beside the input.
# A job whose exit status is not the expected one leaves its old output alone
# and makes the script fail.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
scratch_root=/tmp/vostrelin-collect-real
threads=${THREADS:-2}

# program  name  expected-exit  input files (the first is the one run) | extra arguments
# expected-exit: ok (status 0) or fail (non-zero: the run is kept as a failed one)
jobs=(
    "xtb    hcn_ohess        ok   hcn.xyz nosym.inp       | --ohess --input nosym.inp"
    "xtb    hnc_ohess        ok   hnc.xyz nosym.inp       | --ohess --input nosym.inp"
    "xtb    hcn_ohess_crash  fail hcn.xyz                 | --ohess"
    "xtb    hcn_sp           ok   hcn_opt.xyz             |"
    "xtb    hcn_scan         ok   hcn_bent.xyz hcn_scan.inp | --opt --input hcn_scan.inp"
    "xtb    ts_hess          ok   ts.xyz                  | --hess"
    "xtb    ch3br_ohess      ok   ch3br.xyz               | --ohess"
    "xtb    ar_hess          ok   ar.xyz                  | --hess"
    "xtb    toluene_ohess    ok   toluene.xyz             | --ohess"
    "psi4   hcn_optfreq      ok   hcn_optfreq.in          |"
    "psi4   hcn_mp2          ok   hcn_mp2.in              |"
    "psi4   hcn_ccsdt        ok   hcn_ccsdt.in            |"
    "psi4   ts_optfreq       ok   ts_optfreq.in           |"
    "psi4   ts_irc           ok   ts_irc.in               |"
    "psi4   h2o_fdfreq       ok   h2o_fdfreq.in           |"
    "psi4   hnc_optfail      fail hnc_optfail.in          |"
    "psi4   o2_optfreq       ok   o2_optfreq.in           |"
    "psi4   nh3_optfreq      ok   nh3_optfreq.in          |"
    "psi4   hnc_optfreq      ok   hnc_optfreq.in          |"
    "nwchem hcn_optfreq      ok   hcn_optfreq.nw          |"
    "nwchem ts_saddlefreq    ok   ts_saddlefreq.nw        |"
    "nwchem hcn_scf          ok   hcn_scf.nw              |"
    "nwchem hnc_mp2          ok   hnc_mp2.nw              |"
    "nwchem h2o_ccsdt        ok   h2o_ccsdt.nw            |"
    "nwchem h2o_tce_ccsdt    ok   h2o_tce_ccsdt.nw        |"
    "nwchem hnc_optfail      fail hnc_optfail.nw          |"
    "xtb    hcn_bent_hess    ok   hcn_bent.xyz            | --hess"
    "xtb    hcn_opt_cycles   ok   hcn_bent.xyz            | --opt --cycles 3"
    "xtb    hcn_alpb         ok   hcn_opt.xyz             | --alpb water"
    "xtb    hcn_path         ok   hcn.xyz hnc.xyz nosym.inp | --path hnc.xyz --input nosym.inp"
    "psi4   h2o_dfocc_mp2    ok   h2o_dfocc_mp2.in        |"
    "psi4   hnc_opt_retry    ok   hnc_opt_retry.in        |"
    "nwchem h2o_mp2_numfreq  ok   h2o_mp2_numfreq.nw      |"
    "nwchem hcn_cosmo        ok   hcn_cosmo.nw            |"
    "nwchem h2o_raman        ok   h2o_raman.nw            |"
    "nwchem o2_optfreq       ok   o2_optfreq.nw           |"
    "psi4   h2o_b2plyp       ok   h2o_b2plyp.in           |"
    "psi4   h2o_mp3          ok   h2o_mp3.in              |"
    "psi4   h2o_fno_ccsdt    ok   h2o_fno_ccsdt.in        |"
    "psi4   h2o_lccd         ok   h2o_lccd.in             |"
    "psi4   h2o_mp2_cbs      ok   h2o_mp2_cbs.in          |"
    "nwchem h2o_tce_mp3      ok   h2o_tce_mp3.nw          |"
    "nwchem h2o_optfreq      ok   h2o_optfreq.nw          |"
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
        (cd "$dir" && OMP_NUM_THREADS=$threads OMP_STACKSIZE=1G \
            xtb "$main" $args >"$name.out" 2>"$name.err") || status=$?
        ;;
    psi4)
        (cd "$dir" && PSI_SCRATCH=$dir OMP_NUM_THREADS=$threads \
            psi4 -n "$threads" "$main" "$name.out" >"$name.log" 2>"$name.err") || status=$?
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
