#!/usr/bin/env bash
# Runs one picture case and compares the picture, standard output, standard
# error and exit status byte for byte; checks that the picture is
# well-formed XML (xmllint) and renders (rsvg-convert) where those tools are
# installed (CI installs them), that the diagram file is untouched and that
# no temporary file is left behind.
#
#   run_case.sh <Vostrelin-plot> <case folder>
#
# A case folder holds:
#   diagram.lvo     the diagram file (absent: it does not exist)
#   second.lvo      optional: a second diagram file (for --second), also
#                   left untouched
#   args            optional: the arguments, one per line (default: diagram.lvo)
#   setup           optional: bash lines run in the work folder first
#   picture         optional: the picture's name (default: diagram.svg)
#   expected.svg    the picture after the run (absent: it must not exist, or
#                   be the diagram file, untouched)
#   expected.stdout, expected.stderr, expected.status
# With GOLDEN_UPDATE=1 it writes the expected files.
set -u
exe=$1
case_dir=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -e "$case_dir/diagram.lvo" ] && cp "$case_dir/diagram.lvo" "$work/diagram.lvo"
[ -e "$case_dir/second.lvo" ] && cp "$case_dir/second.lvo" "$work/second.lvo"
args=(diagram.lvo)
[ -f "$case_dir/args" ] && mapfile -t args < "$case_dir/args"
picture=diagram.svg
[ -f "$case_dir/picture" ] && picture=$(cat "$case_dir/picture")
(cd "$work" && { [ ! -f "$case_dir/setup" ] || bash "$case_dir/setup"; } &&
    timeout 20 "$exe" "${args[@]}" > .stdout 2> .stderr; echo $? > .status)

if [ "${GOLDEN_UPDATE:-0}" = 1 ]; then
    cp "$work/.stdout" "$case_dir/expected.stdout"
    cp "$work/.stderr" "$case_dir/expected.stderr"
    cp "$work/.status" "$case_dir/expected.status"
    if [ "$(cat "$work/.status")" = 0 ] && [ -f "$work/$picture" ]; then cp "$work/$picture" "$case_dir/expected.svg"
    else rm -f "$case_dir/expected.svg"; fi
    exit 0
fi
fail=0
for f in stdout stderr status; do
    if ! cmp -s "$case_dir/expected.$f" "$work/.$f"; then
        echo "FAIL: $f differs"; diff "$case_dir/expected.$f" "$work/.$f" | head -20; fail=1
    fi
done
if [ -f "$case_dir/expected.svg" ]; then
    if ! cmp -s "$case_dir/expected.svg" "$work/$picture"; then
        echo "FAIL: picture differs"; diff "$case_dir/expected.svg" "$work/$picture" | head -20; fail=1
    fi
    # CI installs both tools; on a machine without them the byte comparison
    # above still holds the picture to one that passed these checks there.
    if command -v xmllint >/dev/null; then
        xmllint --noout "$work/$picture" || { echo "FAIL: not well-formed XML"; fail=1; }
    else
        echo "note: xmllint not installed, well-formedness not checked here"
    fi
    if command -v rsvg-convert >/dev/null; then
        rsvg-convert "$work/$picture" -o "$work/.picture.png" && [ -s "$work/.picture.png" ] ||
            { echo "FAIL: rsvg-convert could not render the picture"; fail=1; }
        rm -f "$work/.picture.png"
    else
        echo "note: rsvg-convert not installed, rendering not checked here"
    fi
elif [ -e "$work/$picture" ] && ! cmp -s "$work/$picture" "$case_dir/diagram.lvo"; then
    echo "FAIL: a picture was written"; fail=1
fi
if [ -f "$case_dir/diagram.lvo" ] && [ ! -f "$case_dir/setup" ] && ! cmp -s "$case_dir/diagram.lvo" "$work/diagram.lvo"; then
    echo "FAIL: the diagram file was changed"; fail=1
fi
if [ -f "$case_dir/second.lvo" ] && ! cmp -s "$case_dir/second.lvo" "$work/second.lvo"; then
    echo "FAIL: the second diagram file was changed"; fail=1
fi
stray=$(find "$work" -name '.*.??????' -print)
if [ -n "$stray" ]; then echo "FAIL: temporary files left behind: $stray"; fail=1; fi
exit $fail
