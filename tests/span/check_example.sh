#!/usr/bin/env bash
# The shipped cycle example is what the programs make of it now: its
# diagram file, its table and the words of examples/cycle/README.md.
#   check_example.sh <converter> <span program> <examples/cycle>
set -u
converter=$1 span=$2 example=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
cp "$example/cycle.lvi" "$work/"
(cd "$work" && "$converter" cycle.lvi >/dev/null && "$span" cycle.lvo --table cycle.tsv > words.txt) || { echo "FAIL: the run failed"; exit 1; }
for f in cycle.lvo cycle.tsv; do
    cmp -s "$work/$f" "$example/$f" || { echo "FAIL: $f differs from the shipped one (examples/cycle/make.sh remakes it)"; fail=1; }
done
# The words as the README shows them, after its "$ Vostrelin-span" line.
awk '/\$ Vostrelin-span cycle.lvo/{ on = 1; next } on && /^    /{ sub(/^    /, ""); print; next } on { exit }' \
    "$example/README.md" > "$work/readme.txt"
diff -u "$work/readme.txt" "$work/words.txt" || { echo "FAIL: the README's words are not the program's"; fail=1; }
exit $fail
