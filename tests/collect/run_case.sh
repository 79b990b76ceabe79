#!/usr/bin/env bash
# Runs one case of Vostrelin-collect and compares what it produces byte for
# byte; a case with a tail goes on through the converter and the picture.
#
#   run_case.sh <Vostrelin-collect> <case folder> <Vostrelin> <Vostrelin-plot>
#
# The program runs in an empty work folder holding links `real` and
# `fixtures` to the output files under tests/collect, so that arguments and
# messages name them by short relative paths. A case folder holds:
#   args              the arguments, one per line
#   setup             optional: bash lines run in the work folder first
#   outname           optional: a file the run may write (-o); then
#   expected.out      what it must hold (absent: it must not exist)
#   expected.stdout, expected.stderr, expected.status
#   tail.lvi          optional: BASE, UNIT and system lines; the standard
#                     output followed by them is converted (no console
#                     message, status 0, diagram equal to expected.lvo) and
#                     the diagram drawn (status 0, well-formed SVG)
# With GOLDEN_UPDATE=1 the expected files are written from this run instead.
set -u
collect=$1
case_dir=$(cd "$2" && pwd)
converter=$3
plot=$4
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$here/real" "$work/real"
ln -s "$here/fixtures" "$work/fixtures"
update=${GOLDEN_UPDATE:-0}
fail=0

args=()
[ -f "$case_dir/args" ] && mapfile -t args < "$case_dir/args"
(cd "$work" && { [ ! -f "$case_dir/setup" ] || bash "$case_dir/setup"; } &&
    "$collect" "${args[@]}" > .stdout 2> .stderr; echo $? > .status)

compare() {  # expected file, actual file, what
    if [ "$update" = 1 ]; then
        cp "$2" "$1"
    elif ! cmp -s "$1" "$2"; then
        echo "FAIL: $3 differs:"
        diff <(cat -A "$1") <(cat -A "$2") | head -40
        fail=1
    fi
}
compare "$case_dir/expected.stdout" "$work/.stdout" "standard output"
compare "$case_dir/expected.stderr" "$work/.stderr" "standard error"
compare "$case_dir/expected.status" "$work/.status" "exit status"

if [ -f "$case_dir/outname" ]; then
    out=$work/$(cat "$case_dir/outname")
    if [ "$update" = 1 ]; then
        if [ -e "$out" ]; then cp "$out" "$case_dir/expected.out"; else rm -f "$case_dir/expected.out"; fi
    elif [ -f "$case_dir/expected.out" ]; then
        if [ -f "$out" ]; then compare "$case_dir/expected.out" "$out" "output file"
        else echo "FAIL: output file was not written"; fail=1; fi
    elif [ -e "$out" ]; then
        echo "FAIL: output file exists but must not"; fail=1
    fi
fi
if ls -A "$work" | grep -q '^\..*\.......$'; then echo "FAIL: temporary file left behind"; fail=1; fi

if [ -f "$case_dir/tail.lvi" ]; then
    cat "$work/.stdout" "$case_dir/tail.lvi" > "$work/diagram.lvi"
    (cd "$work" && "$converter" diagram.lvi diagram.lvo > .conv.stdout 2> .conv.stderr; echo $? > .conv.status)
    if [ -s "$work/.conv.stdout" ] || [ -s "$work/.conv.stderr" ] || [ "$(cat "$work/.conv.status")" != 0 ]; then
        echo "FAIL: the converter did not read the block silently:"
        cat "$work/.conv.stdout" "$work/.conv.stderr" "$work/.conv.status"
        fail=1
    fi
    compare "$case_dir/expected.lvo" "$work/diagram.lvo" "diagram file"
    # The picture's layout is not compared: only that it is drawn and is
    # well-formed XML (where xmllint is installed; CI installs it).
    if ! (cd "$work" && "$plot" -o diagram.svg diagram.lvo > /dev/null 2>&1); then
        echo "FAIL: Vostrelin-plot failed on the diagram"; fail=1
    elif command -v xmllint > /dev/null; then
        xmllint --noout "$work/diagram.svg" || { echo "FAIL: the picture is not well-formed XML"; fail=1; }
    fi
fi
exit $fail
