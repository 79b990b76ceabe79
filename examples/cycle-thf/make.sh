#!/usr/bin/env bash
# Makes the example's diagram file and pictures from its description: the
# SVG here and the PNG of the README (docs/cycle-thf.png), two journal
# columns wide.
#   examples/cycle-thf/make.sh <build directory>
set -eu
build=$(cd "${1:-build}" && pwd)
cd "$(dirname "$0")"
"$build/Vostrelin" cycle.lvi cycle.lvo >/dev/null
plot=("$build/Vostrelin-plot" cycle.lvo --columns 2 --quantity "Relative Gibbs energy" --unit kcal/mol)
"${plot[@]}" -o cycle.svg
"${plot[@]}" -o ../../docs/cycle-thf.png --dpi 150
