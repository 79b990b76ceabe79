#!/usr/bin/env bash
# Makes examples/hcn/hcn.lvi again with the commands of its README and
# compares it byte for byte; the converter must read it without a message.
#
#   check_example.sh <Vostrelin-collect> <Vostrelin>     (from the source tree's top)
set -u
collect=$1
converter=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
x=tests/collect/real/xtb
"$collect" --energy gibbs HCN=$x/hcn_ohess.out TS=$x/ts_hess.out HNC=$x/hnc_ohess.out > "$work/hcn.lvi" || exit 1
cat examples/hcn/reaction.txt >> "$work/hcn.lvi"
fail=0
if ! cmp -s examples/hcn/hcn.lvi "$work/hcn.lvi"; then
    echo "FAIL: examples/hcn/hcn.lvi is not what its commands make:"
    diff examples/hcn/hcn.lvi "$work/hcn.lvi" | head -20
    fail=1
fi
"$converter" "$work/hcn.lvi" "$work/hcn.lvo" > "$work/messages" 2>&1 || fail=1
if [ -s "$work/messages" ]; then echo "FAIL: the converter said:"; cat "$work/messages"; fail=1; fi
exit $fail
