#!/usr/bin/env bash
# Makes examples/hcn-methods/hcn-methods.lvi again from its real outputs and
# compares it byte for byte, then converts and draws it: the converter says
# nothing, and the picture keeps the default width without a warning.
#
#   check_example.sh <Vostrelin-collect> <Vostrelin> <Vostrelin-plot>   (from the source tree's top)
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
examples/hcn-methods/diagram.sh "$1" > "$work/hcn-methods.lvi" 2> "$work/collect" || fail=1
if ! cmp -s examples/hcn-methods/hcn-methods.lvi "$work/hcn-methods.lvi"; then
    echo "FAIL: examples/hcn-methods/hcn-methods.lvi is not what diagram.sh makes:"
    diff examples/hcn-methods/hcn-methods.lvi "$work/hcn-methods.lvi" | head -20
    fail=1
fi
"$2" "$work/hcn-methods.lvi" "$work/hcn-methods.lvo" > "$work/messages" 2>&1 || fail=1
"$3" --unit kcal/mol --quantity "Relative Gibbs energy" "$work/hcn-methods.lvo" >> "$work/messages" 2>&1 || fail=1
cat "$work/collect" >> "$work/messages"
if [ -s "$work/messages" ]; then echo "FAIL: messages:"; cat "$work/messages"; fail=1; fi
grep -q 'width="321.3" height="240.0"' "$work/hcn-methods.svg" || { echo "FAIL: not one column wide"; fail=1; }
for name in "GFN2-xTB" "B3LYP/6-31G\*"; do
    grep -q "<text class=\"legend\"[^>]*>$name</text>" "$work/hcn-methods.svg" || { echo "FAIL: no legend entry $name"; fail=1; }
done
exit $fail
