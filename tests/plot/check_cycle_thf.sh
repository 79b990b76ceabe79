#!/usr/bin/env bash
# The two-column example: its description converts to the diagram file
# shipped beside it, byte for byte, and the picture of its twelve levels
# keeps two journal columns (178 mm) without a warning, its texts at 6 pt
# or more.
#
#   check_cycle_thf.sh <Vostrelin> <Vostrelin-plot> <examples/cycle-thf>
set -u
example=$(cd "$3" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
cd "$work" || exit 1
"$1" "$example/cycle.lvi" cycle.lvo > messages 2>&1 || fail=1
cmp -s cycle.lvo "$example/cycle.lvo" || { echo "FAIL: cycle.lvo is not what the converter makes of cycle.lvi"; fail=1; }
"$2" cycle.lvo --columns 2 --quantity "Relative Gibbs energy" --unit kcal/mol >> messages 2>&1 || fail=1
if [ -s messages ]; then echo "FAIL: messages:"; cat messages; fail=1; fi
grep -q '<svg [^>]*width="672.8"' cycle.svg || { echo "FAIL: not two columns (178 mm) wide"; fail=1; }
[ "$(grep -c 'class="level"' cycle.svg)" -eq 12 ] || { echo "FAIL: not twelve levels"; fail=1; }
# Every text's size: the picture's, or one a text gives itself.
smallest=$(grep -o 'font-size="[0-9.]*"' cycle.svg | tr -dc '0-9.\n' | sort -g | head -1)
awk -v s="$smallest" 'BEGIN { exit !(s >= 8) }' || { echo "FAIL: a text of $smallest px, below 6 pt"; fail=1; }
exit $fail
