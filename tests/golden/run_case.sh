#!/usr/bin/env bash
# Runs one end-to-end case and compares everything it produces byte for byte.
#
#   run_case.sh <converter> <case folder>
#
# A case folder holds:
#   in.lvi            the description (absent: the input file does not exist)
#   args              optional: the arguments, one per line (default: in.lvi)
#   setup             optional: bash lines run in the work folder first
#   prior.lvo         optional: what the output file holds before the run
#   outname           optional: the output file to check (default: in.lvo)
#   expected.lvo      the output file after the run (absent: it must not exist)
#   expected.stdout, expected.stderr, expected.status
#
# A description without carriage returns and 0x1A bytes is run a second time
# with CR LF line ends, and must give the same results.
# With GOLDEN_UPDATE=1 the expected files are written from this run instead.
set -u
exe=$1
case_dir=$2
fail=0

run_once() {  # $1: label, $2: line-end conversion (lf or crlf)
    local work
    work=$(mktemp -d)
    trap 'rm -rf "$work"' RETURN
    if [ -f "$case_dir/in.lvi" ]; then
        if [ "$2" = crlf ]; then
            perl -pe 's/\n/\r\n/' "$case_dir/in.lvi" > "$work/in.lvi"
        else
            cp "$case_dir/in.lvi" "$work/in.lvi"
        fi
    fi
    local outname=in.lvo
    [ -f "$case_dir/outname" ] && outname=$(cat "$case_dir/outname")
    [ -f "$case_dir/prior.lvo" ] && cp "$case_dir/prior.lvo" "$work/$outname"
    local args=(in.lvi)
    if [ -f "$case_dir/args" ]; then
        mapfile -t args < "$case_dir/args"
    fi
    (cd "$work" && { [ ! -f "$case_dir/setup" ] || bash "$case_dir/setup"; } &&
        "$exe" "${args[@]}" > "$work/.stdout" 2> "$work/.stderr"; echo $? > "$work/.status")

    if [ "${GOLDEN_UPDATE:-0}" = 1 ] && [ "$2" = lf ]; then
        cp "$work/.stdout" "$case_dir/expected.stdout"
        cp "$work/.stderr" "$case_dir/expected.stderr"
        cp "$work/.status" "$case_dir/expected.status"
        if [ -e "$work/$outname" ]; then cp "$work/$outname" "$case_dir/expected.lvo"
        else rm -f "$case_dir/expected.lvo"; fi
        return
    fi

    compare() {  # $1: expected file, $2: actual file, $3: what
        if ! cmp -s "$1" "$2"; then
            echo "FAIL [$label] $3 differs:"
            diff <(cat -A "$1") <(cat -A "$2") | head -40
            fail=1
        fi
    }
    local label=$1
    compare "$case_dir/expected.stdout" "$work/.stdout" "standard output"
    compare "$case_dir/expected.stderr" "$work/.stderr" "standard error"
    compare "$case_dir/expected.status" "$work/.status" "exit status"
    if [ -f "$case_dir/expected.lvo" ]; then
        if [ -f "$work/$outname" ]; then
            compare "$case_dir/expected.lvo" "$work/$outname" "output file"
        else
            echo "FAIL [$label] output file $outname was not written"; fail=1
        fi
    elif [ -e "$work/$outname" ]; then
        echo "FAIL [$label] output file $outname exists but must not"; fail=1
    fi
    if [ ! -f "$case_dir/in.lvi" ] && [ -e "$work/in.lvi" ]; then
        echo "FAIL [$label] the missing description was created"; fail=1
    fi
    local stray
    stray=$(find "$work" -name '.*.??????' -print)
    if [ -n "$stray" ]; then
        echo "FAIL [$label] temporary files left behind: $stray"; fail=1
    fi
}

run_once "LF line ends" lf
if [ "${GOLDEN_UPDATE:-0}" != 1 ] && [ -f "$case_dir/in.lvi" ] && [ ! -f "$case_dir/setup" ] &&
   ! LC_ALL=C grep -q $'[\r\x1a]' "$case_dir/in.lvi"; then
    run_once "CR LF line ends" crlf
fi
exit $fail
