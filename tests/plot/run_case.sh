#!/usr/bin/env bash
# Runs one picture case: Vostrelin-plot on the case's diagram.lvo with the
# arguments in `args` (one per line, before the file name), then compares
# the picture, standard output, standard error and exit status byte for
# byte, checks that the picture is well-formed XML (xmllint) and that it
# renders (rsvg-convert) where those tools are installed (CI installs them).
# With GOLDEN_UPDATE=1 it writes the expected files.
#
#   run_case.sh <Vostrelin-plot> <case folder>
set -u
exe=$1
case_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -e "$case_dir/diagram.lvo" ] && cp "$case_dir/diagram.lvo" "$work/diagram.lvo"
args=()
[ -f "$case_dir/args" ] && mapfile -t args < "$case_dir/args"
(cd "$work" && "$exe" "${args[@]}" diagram.lvo > .stdout 2> .stderr; echo $? > .status)

if [ "${GOLDEN_UPDATE:-0}" = 1 ]; then
    cp "$work/.stdout" "$case_dir/expected.stdout"
    cp "$work/.stderr" "$case_dir/expected.stderr"
    cp "$work/.status" "$case_dir/expected.status"
    if [ -f "$work/diagram.svg" ]; then cp "$work/diagram.svg" "$case_dir/expected.svg"; else rm -f "$case_dir/expected.svg"; fi
    exit 0
fi
fail=0
for f in stdout stderr status; do
    if ! cmp -s "$case_dir/expected.$f" "$work/.$f"; then
        echo "FAIL: $f differs"; diff "$case_dir/expected.$f" "$work/.$f" | head -20; fail=1
    fi
done
if [ -f "$case_dir/expected.svg" ]; then
    if ! cmp -s "$case_dir/expected.svg" "$work/diagram.svg"; then
        echo "FAIL: picture differs"; diff "$case_dir/expected.svg" "$work/diagram.svg" | head -20; fail=1
    fi
    # CI installs both tools; on a machine without them the byte comparison
    # above still holds the picture to one that passed these checks there.
    if command -v xmllint >/dev/null; then
        xmllint --noout "$work/diagram.svg" || { echo "FAIL: not well-formed XML"; fail=1; }
    else
        echo "note: xmllint not installed, well-formedness not checked here"
    fi
    if command -v rsvg-convert >/dev/null; then
        rsvg-convert "$work/diagram.svg" -o "$work/diagram.png" && [ -s "$work/diagram.png" ] ||
            { echo "FAIL: rsvg-convert could not render the picture"; fail=1; }
    else
        echo "note: rsvg-convert not installed, rendering not checked here"
    fi
elif [ -e "$work/diagram.svg" ]; then
    echo "FAIL: a picture was written"; fail=1
fi
if ls -A "$work" | grep -q '^\.diagram'; then echo "FAIL: temporary file left behind"; fail=1; fi
exit $fail
