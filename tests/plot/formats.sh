#!/usr/bin/env bash
# The shipped example drawn as SVG, PDF and PNG, checked with standard tools:
# pdfinfo opens the PDF and finds one page of the picture's size in points,
# its texts are text (pdftotext) in embedded fonts (pdffonts); the PNG has
# the pixels its resolution implies, also when written to standard output.
# Then the refusals: each gives its message and status and leaves no file.
#
#   formats.sh <Vostrelin> <Vostrelin-plot> <examples folder>
set -u
conv=$1
plot=$2
examples=$(cd "$3" && pwd)
for tool in pdfinfo pdftotext pdffonts od awk; do
    command -v $tool >/dev/null || { echo "FAIL: $tool is not installed (poppler-utils)"; exit 1; }
done
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
cd "$work" || exit 1
fail=0
bad() { echo "FAIL: $*"; fail=1; }

"$conv" "$examples/abstraction.lvi" ex.lvo > /dev/null || { echo "FAIL: the example does not convert"; exit 1; }
title="CH4 + OH: abstraction and substitution"
draw() { "$plot" --unit kcal/mol --title "$title" "$@" ex.lvo; }

draw -o ex.svg 2> svg.err || bad "the SVG was not written: $(cat svg.err)"
# The picture's size in CSS px, from the SVG's width and height (px, mm, in,
# pt or no unit).
size_px() {
    sed -n 's/.*<svg [^>]*'"$1"'="\([0-9.]*\)\([a-z]*\)".*/\1 \2/p' ex.svg | head -1 |
        awk '{ f = $2 == "mm" ? 96 / 25.4 : $2 == "in" ? 96 : $2 == "pt" ? 96 / 72 : 1; printf "%.6f", $1 * f }'
}
width=$(size_px width)
height=$(size_px height)
[ -n "$width" ] && [ -n "$height" ] || { echo "FAIL: no size in the SVG"; exit 1; }

# PDF: one page, the SVG's size at 72 points per inch, texts as text.
draw -o ex.pdf 2> pdf.err || bad "the PDF was not written: $(cat pdf.err)"
info=$(pdfinfo ex.pdf 2>&1) || bad "pdfinfo cannot open the PDF: $info"
echo "$info" | grep -q '^Pages: *1$' || bad "the PDF has not one page"
page=$(echo "$info" | sed -n 's/^Page size: *\([0-9.]*\) x \([0-9.]*\) pts.*/\1 \2/p')
awk -v p="$page" -v w="$width" -v h="$height" 'BEGIN {
    split(p, a, " "); exit !(a[1] != "" && (a[1] - w * 0.75) ^ 2 < 1e-4 && (a[2] - h * 0.75) ^ 2 < 1e-4) }' ||
    bad "PDF page is $page pt, the picture $width x $height px"
text=$(pdftotext ex.pdf - 2>&1)
for t in "$title" "(no H)" "TS1" "kcal/mol"; do
    grep -qF "$t" <<< "$text" || bad "the PDF has no text \"$t\""
done
fonts=$(pdffonts ex.pdf | tail -n +3)
[ -n "$fonts" ] || bad "the PDF has no fonts"
awk '$(NF-4) != "yes" { exit 1 }' <<< "$fonts" || bad "a font is not embedded: $fonts"

# PNG: the SVG's size at the resolution, rounded up to whole pixels.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%d x %d", $1*2^24+$2*2^16+$3*2^8+$4, $5*2^24+$6*2^16+$7*2^8+$8 }'; }
expected_size() { awk -v w="$width" -v h="$height" -v d="$1" 'BEGIN {
    s = d / 96; x = w * s - 1e-6; y = h * s - 1e-6
    printf "%d x %d", (x == int(x) ? x : int(x) + 1), (y == int(y) ? y : int(y) + 1) }'; }
for dpi in default 96 300 600; do
    args=(--dpi $dpi); [ $dpi = default ] && args=() && dpi=300
    rm -f ex.png
    draw "${args[@]}" -o ex.png 2> png.err || bad "the PNG at $dpi dpi was not written: $(cat png.err)"
    [ "$(head -c 8 ex.png | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || bad "ex.png is no PNG"
    [ "$(png_size ex.png)" = "$(expected_size $dpi)" ] ||
        bad "PNG at $dpi dpi is $(png_size ex.png), not $(expected_size $dpi)"
done
# Standard output takes the same bytes (the last PNG was at 600 dpi).
draw --format png --dpi 600 -o - > stdout.png 2> stdout.err || bad "no PNG on standard output: $(cat stdout.err)"
cmp -s ex.png stdout.png || bad "the PNG on standard output differs from the file"
[ ! -e ./- ] || bad "a file named - was written"
draw -o - 2> /dev/null | head -c 5 | grep -q '<?xml' || bad "standard output takes no SVG without --format"

# Refusals: message, status, no picture.
mkdir dir.png
before=$(ls -A)
refuse() {
    local status=$1 message=$2
    shift 2
    draw "$@" > out 2> err
    local got=$?
    [ $got = "$status" ] || bad "$* gave status $got, not $status"
    # The first line that is no warning about the diagram.
    local said
    said=$(grep -v '^Vostrelin-plot: warning: ' err | head -1)
    [ "$said" = "$message" ] || bad "$* said \"$said\", not \"$message\""
    rm -f out err
    [ "$(ls -A)" = "$before" ] || { bad "$* left files: $(ls -A | tr '\n' ' ')"; before=$(ls -A); }
}
refuse 2 'Vostrelin-plot: the picture "ex.jpg" has no extension .svg, .pdf or .png; name it so or give --format' -o ex.jpg
refuse 2 'Vostrelin-plot: --dpi takes a number from 10 to 2400, not "0"' --dpi 0 -o ex0.png
refuse 2 'Vostrelin-plot: --format takes svg, pdf or png, not "eps"' --format eps
refuse 29 'Vostrelin-plot: Error: file not found: output file "nodir/ex.png" (No such file or directory)' -o nodir/ex.png
refuse 30 'Vostrelin-plot: Error: the file cannot be opened: output file "dir.png" (Is a directory)' -o dir.png
refuse 38 'Vostrelin-plot: Error: error during a write: output file "/dev/full" (No space left on device)' \
    --format pdf -o /dev/full
# The usage and version texts on a full standard output: a write error too.
for option in --help --version; do
    "$plot" $option > /dev/full 2> err
    got=$?
    [ $got = 38 ] || bad "$option onto a full disk gave status $got, not 38"
    grep -qx 'Vostrelin-plot: Error: error during a write: standard output (No space left on device)' err ||
        bad "$option onto a full disk said \"$(cat err)\""
done
rm -f err
if [ "$(id -u)" != 0 ]; then
    mkdir locked && chmod 555 locked && before=$(ls -A)
    refuse 9 'Vostrelin-plot: Error: permission to access the file denied: output file "locked/ex.pdf" (Permission denied)' -o locked/ex.pdf
fi
exit $fail
