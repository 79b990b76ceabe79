#!/bin/bash
# Re-creates hnc_optfreq.out from its input with Debian's nwchem (one
# process, one thread), in an empty directory under /tmp; the other outputs
# this example uses are those of tests/collect/real/ (made by its make.sh).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
dir=/tmp/vostrelin-example-hcn-methods/hnc_optfreq
rm -rf "$dir" && mkdir -p "$dir"
cp "$here/hnc_optfreq.nw" "$dir/"
(cd "$dir" && OMP_NUM_THREADS=1 nwchem hnc_optfreq.nw > hnc_optfreq.out)
cp "$dir/hnc_optfreq.out" "$here/hnc_optfreq.out"
