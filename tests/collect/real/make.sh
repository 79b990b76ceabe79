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
    "psi4   ch3nc_optfreq    ok   ch3nc_optfreq.in        |"
)

source "$here/../../support/qc_jobs.sh"
run_jobs "$@"
