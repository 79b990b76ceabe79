#!/usr/bin/env bash
# Compares two builds of the converter byte for byte: the diagram file (and
# every other file the run leaves), standard output, standard error and the
# exit status, on
#   - every golden case, run as tests/golden/run_case.sh runs it (arguments,
#     setup, prior output file), with LF and, where it applies, CR LF ends;
#   - the benchmark descriptions of bench/generate.py (10^4, 10^5, 10^6
#     system lines, and their comment-only twins);
#   - the fuzz seeds and corpus of fuzz/run.sh, when build-fuzz holds them;
#   - random and mutated descriptions of bench/random_descriptions.py.
#
#   bench/compare.sh OLD_BINARY NEW_BINARY [RANDOM_COUNT (default 3000)]
#
# Prints one line per group and every difference; exits 1 if any.
set -uo pipefail
if [ $# -lt 2 ]; then
    echo "usage: bench/compare.sh OLD_BINARY NEW_BINARY [RANDOM_COUNT]" >&2
    exit 2
fi
old=$(realpath "$1")
new=$(realpath "$2")
count=${3:-3000}
root=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
work=$tmp/work   # both builds run in the same folder, so names in messages agree
differences=0

differ() {  # what
    differences=$((differences + 1))
    echo "DIFFERENT: $1"
}

# A golden case, run like the golden runner runs it; the results (the work
# folder's files, the three streams) go to folder $3.
run_case() {  # exe case_dir result_dir line_ends
    local exe=$1 dir=$2 result=$3 ends=$4
    rm -rf "$work" "$result"
    mkdir -p "$work" "$result"
    if [ -f "$dir/in.lvi" ]; then
        if [ "$ends" = crlf ]; then perl -pe 's/\n/\r\n/' "$dir/in.lvi" > "$work/in.lvi"
        else cp "$dir/in.lvi" "$work/in.lvi"; fi
    fi
    local outname=in.lvo
    [ -f "$dir/outname" ] && outname=$(cat "$dir/outname")
    [ -f "$dir/prior.lvo" ] && cp "$dir/prior.lvo" "$work/$outname"
    local args=(in.lvi)
    [ -f "$dir/args" ] && mapfile -t args < "$dir/args"
    (cd "$work" && { [ ! -f "$dir/setup" ] || bash "$dir/setup"; } &&
        timeout 60 "$exe" "${args[@]}" > "$result/.stdout" 2> "$result/.stderr"
        echo $? > "$result/.status")
    cp -a "$work/." "$result/"
}

cases=0
for dir in "$root"/tests/golden/cases/*/; do
    dir=${dir%/}
    for ends in lf crlf; do
        if [ "$ends" = crlf ] && { [ ! -f "$dir/in.lvi" ] || [ -f "$dir/setup" ] ||
            LC_ALL=C grep -q $'[\r\x1a]' "$dir/in.lvi"; }; then
            continue
        fi
        run_case "$old" "$dir" "$tmp/old" "$ends"
        run_case "$new" "$dir" "$tmp/new" "$ends"
        cases=$((cases + 1))
        if ! diff -r --no-dereference -q "$tmp/old" "$tmp/new" > "$tmp/diff"; then
            differ "golden case $(basename "$dir") ($ends): $(head -3 "$tmp/diff" | tr '\n' ' ')"
        fi
    done
done
echo "golden cases: $cases runs compared"

# One description, converted by each build into $tmp/x.lvo.
compare_file() {  # description
    local f=$1 exe side
    for side in old new; do
        [ $side = old ] && exe=$old || exe=$new
        rm -f "$tmp/x.lvo"
        timeout 60 "$exe" "$f" "$tmp/x.lvo" > "$tmp/$side.stdout" 2> "$tmp/$side.stderr"
        echo $? > "$tmp/$side.status"
        if [ -e "$tmp/x.lvo" ]; then mv "$tmp/x.lvo" "$tmp/$side.lvo"; else rm -f "$tmp/$side.lvo"; fi
    done
    local part
    for part in stdout stderr status; do
        cmp -s "$tmp/old.$part" "$tmp/new.$part" || { differ "$f: $part"; return; }
    done
    if [ -e "$tmp/old.lvo" ] || [ -e "$tmp/new.lvo" ]; then
        cmp -s "$tmp/old.lvo" "$tmp/new.lvo" 2>/dev/null || differ "$f: diagram file"
    fi
}

data=$root/build-bench/data
mkdir -p "$data"
n_bench=0
for n in 10000 100000 1000000; do
    [ -f "$data/sys$n.lvi" ] || python3 "$root/bench/generate.py" "$n" "$data/sys$n.lvi" --comments "$data/copy$n.lvi"
    compare_file "$data/sys$n.lvi"
    compare_file "$data/copy$n.lvi"
    n_bench=$((n_bench + 2))
done
echo "benchmark descriptions: $n_bench compared"

n_fuzz=0
for f in "$root"/build-fuzz/seeds/conversion/* "$root"/build-fuzz/corpus/fuzz_conversion/*; do
    [ -f "$f" ] || continue
    compare_file "$f"
    n_fuzz=$((n_fuzz + 1))
done
echo "fuzz seeds and corpus: $n_fuzz compared"

python3 "$root/bench/random_descriptions.py" "$count" "$tmp/random" \
    "$root"/tests/golden/cases/*/in.lvi "$root"/examples/*.lvi
n_random=0
for f in "$tmp"/random/*.lvi; do
    compare_file "$f"
    n_random=$((n_random + 1))
done
echo "random and mutated descriptions: $n_random compared"

total=$((cases + n_bench + n_fuzz + n_random))
if [ "$differences" -gt 0 ]; then
    echo "$differences of $total runs differ"
    exit 1
fi
echo "all $total runs identical: diagram file, standard output, standard error, exit status"
