#!/usr/bin/env bash
# Makes the example's diagram file, table and picture from its
# description, and checks what Vostrelin-span says of it.
#   examples/cycle/make.sh <build directory>
set -eu
build=$(cd "${1:-build}" && pwd)
cd "$(dirname "$0")"
"$build/Vostrelin" cycle.lvi cycle.lvo >/dev/null
"$build/Vostrelin-span" cycle.lvo --table cycle.tsv > span.txt
diff -u - span.txt <<'WORDS'
TOF-determining transition state: TS2 (10.5 kcal/mol)
TOF-determining intermediate: Int3 (-32.0 kcal/mol), after the TDTS
energetic span: 21.0 kcal/mol
TOF: 2.438e-03 1/s at 298.15 K (span approximation: 2.513e-03 1/s)
WORDS
rm span.txt
# The picture with the span arrow (and the README's PNG of it).
plot=("$build/Vostrelin-plot" cycle.lvo --span --quantity "Relative Gibbs energy" --unit kcal/mol)
"${plot[@]}" -o cycle.svg
"${plot[@]}" -o ../../docs/cycle.png --dpi 150
