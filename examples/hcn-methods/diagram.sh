#!/usr/bin/env bash
# Writes the description of this example from the real outputs: the
# GFN2-xTB runs of tests/collect/real/xtb/, the B3LYP/6-31G* runs of
# tests/collect/real/nwchem/ and hnc_optfreq.out here (made by make.sh).
# Each level of theory gets its variable block, its base and its system
# block, behind the comment line that names its pathway in the picture.
#
#   examples/hcn-methods/diagram.sh <Vostrelin-collect> > examples/hcn-methods/hcn-methods.lvi
#                                       (from the top of the source tree)
set -euo pipefail
collect=$1
here=examples/hcn-methods
x=tests/collect/real/xtb
n=tests/collect/real/nwchem
"$collect" --energy gibbs HCN=$x/hcn_ohess.out TS=$x/ts_hess.out HNC=$x/hnc_ohess.out
cat $here/reaction-xtb.txt
"$collect" --energy gibbs HCN=$n/hcn_optfreq.out TS=$n/ts_saddlefreq.out HNC=$here/hnc_optfreq.out
cat $here/reaction-b3lyp.txt
