#!/bin/bash
# Re-creates the real reaction-path output files in this folder (and the minima
# and geometry layouts beside them) from their committed inputs, with Debian's xtb, psi4 and nwchem packages
# (apt-get install xtb psi4 nwchem).
#
#   bash make.sh              run every job
#   bash make.sh NAME...      run only these jobs (NAME or PROGRAM/NAME)
#   bash make.sh --list       list the jobs
#   THREADS=2 bash make.sh    run xtb and Psi4 on two threads (default 1)
#
# Each job runs in its own empty directory /tmp/vostrelin-collect-real/PROGRAM/NAME
# (the NWChem inputs name that directory as scratch_dir and permanent_dir);
# only the main output is copied back, as PROGRAM/NAME.out beside the input.
# A job whose exit status is not the expected one leaves its old output alone
# and makes the script fail.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
scratch_root=/tmp/vostrelin-path-real
threads=${THREADS:-1}

# program  name  expected-exit  input files (the first is the one run) | extra arguments
# expected-exit: ok (status 0) or fail (non-zero: the run is kept as a failed one)
jobs=(
    "psi4   ts_irc_backward  ok   ts_irc_backward.in      |"
    "psi4   hnc_opt_bohr     ok   hnc_opt_bohr.in         |"
    "psi4   ts_irc_caught    ok   ts_irc_caught.in        |"
    "psi4   ts_irc_both      ok   ts_irc_both.in          |"
    "nwchem ts_mepgs         ok   ts_mepgs.nw             |"
    "nwchem ts_mepgs_short   fail ts_mepgs_short.nw       |"
    "nwchem ts_saddle_mepgs  ok   ts_saddle_mepgs.nw      |"
    "nwchem hnc_opt_au       ok   hnc_opt_au.nw           |"
    "xtb    hnc_gfn1_opt     ok   hnc.xyz nosym.inp       | --gfn 1 --opt --input nosym.inp"
    "xtb    hcn_reordered    ok   hcn_reordered.xyz nosym.inp | --opt --input nosym.inp"
)

source "$here/../../support/qc_jobs.sh"
run_jobs "$@"
