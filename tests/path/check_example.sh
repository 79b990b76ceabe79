#!/bin/bash
# The shipped IRC example: the command in examples/irc/README.md gives the
# committed table, picture and end structures, and exit status 0.
set -u
program=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$program" examples/irc/ts_irc_backward.out examples/irc/ts_irc_forward.out \
    --reactant examples/irc/hnc.out --product examples/irc/hcn.out \
    --table "$out/irc.tsv" -o "$out/irc.svg" --ends "$out/end" \
    --title "HNC to HCN, HF/6-31G*, Psi4 IRC" 2>"$out/err"
status=$?
[ $status -eq 0 ] || { echo "exit status $status"; cat "$out/err"; exit 1; }
fail=0
for f in irc.tsv irc.svg end-reverse.xyz end-forward.xyz; do
    cmp -s "$out/$f" "examples/irc/$f" || { echo "$f differs from examples/irc/$f"; diff "$out/$f" "examples/irc/$f" | head; fail=1; }
done
grep -q "the path connects the reactant and the product" "$out/err" || { echo "no verdict"; cat "$out/err"; fail=1; }
exit $fail
