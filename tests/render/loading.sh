#!/usr/bin/env bash
# The rendering libraries are loaded when a PDF or PNG is drawn, and only
# then: an SVG, a table, --version and --help run without them (the
# dynamic loader's log names no librsvg), a PDF loads them. When librsvg
# cannot be loaded, a PDF or PNG is refused with the reason and the
# programs' rendering status (3 for the picture program, 5 for the path
# program), nothing is written, and an SVG is drawn all the same.
#
#   loading.sh <Vostrelin> <Vostrelin-plot> <Vostrelin-path> <source tree>
set -u
conv=$1
plot=$2
path=$3
src=$(cd "$4" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
fail=0
bad() { echo "FAIL: $*"; fail=1; }
irc=$src/examples/irc
"$conv" "$src/examples/abstraction.lvi" ex.lvo > /dev/null || { echo "FAIL: the example does not convert"; exit 1; }

# The libraries a run loads, from the dynamic loader's log.
loads_rsvg() { LD_DEBUG=files LD_DEBUG_OUTPUT=$work/ld "$@" > /dev/null 2>&1; cat "$work"/ld.* | grep -q 'file=librsvg-2'; local r=$?; rm -f "$work"/ld.*; return $r; }
for run in "$plot --version" "$plot --help" "$plot -o ex.svg ex.lvo" "$path --version" \
           "$path $irc/ts_irc_forward.out --table t.tsv -o t.svg"; do
    loads_rsvg $run && bad "$run loads librsvg"
done
loads_rsvg "$plot" -o ex.pdf ex.lvo || bad "a PDF is drawn without librsvg loaded"
rm -f ex.svg ex.pdf t.tsv t.svg

# librsvg that cannot be loaded: a file of that name that is no library,
# found first.
mkdir broken && : > broken/librsvg-2.so.2
before=$(ls -A)
refused() {
    local status=$1 program=$2 picture=$3
    shift 3
    LD_LIBRARY_PATH=$work/broken "$@" > out 2> err
    local got=$?
    [ $got = "$status" ] || bad "$* gave status $got, not $status"
    grep -q "^$program: $picture: librsvg and cairo, which render PDF and PNG, cannot be loaded: .*librsvg-2.so.2: file too short (Debian: librsvg2-2)\$" err ||
        bad "$* said \"$(cat err)\""
    rm -f out err
    [ "$(ls -A)" = "$before" ] || { bad "$* left files: $(ls -A | tr '\n' ' ')"; before=$(ls -A); }
}
refused 3 Vostrelin-plot ex.png "$plot" -o ex.png ex.lvo
refused 3 Vostrelin-plot ex.pdf "$plot" -o ex.pdf ex.lvo
refused 5 Vostrelin-path t.pdf "$path" "$irc/ts_irc_forward.out" -o t.pdf
LD_LIBRARY_PATH=$work/broken "$plot" -o ex.svg ex.lvo 2> err || bad "no SVG without librsvg: $(cat err)"
grep -q '</svg>' ex.svg 2> /dev/null || bad "the SVG drawn without librsvg is not whole"
exit $fail
