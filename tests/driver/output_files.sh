#!/usr/bin/env bash
# How the converter writes its diagram file when the file is shared, named
# through a descriptor, a dangling link, or the run is ended by a signal:
# what the target holds afterwards and that nothing else is left behind.
#
#   output_files.sh <converter>
#
# Cases that need another user run the converter as nobody through setpriv
# when the script runs as root (as CI does), and are skipped otherwise.
set -u
exe=$(realpath "$1")
fail=0
work=$(mktemp -d)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

ok() { :; }
bad() { echo "FAIL [$case]: $*"; fail=1; }
expect_eq() {  # what, expected, actual
    [ "$2" = "$3" ] || bad "$1: expected '$2', got '$3'"
}
# No file but the ones named may be in the folder: no temporary file left.
expect_only() {  # folder, names...
    local dir=$1; shift
    local want have
    want=$(printf '%s\n' "$@" | sort)
    have=$(ls -A "$dir" | sort)
    expect_eq "files in $dir" "$want" "$have"
}

# A description with one record and one console message.
printf 'VARIABLES\nEA -1.0 1\nEB -1.5 1\n\nBASE EA\nSYSTEM\nS 1 EB "b" blue\nS 2 NOPE "x" red\n\n' > m.lvi
"$exe" m.lvi expected.lvo > expected.stdout
records=$(cat expected.lvo)
new_case() {  # name: a fresh folder holding m.lvi
    case=$1
    rm -rf "$work/c"
    mkdir "$work/c"
    cp "$work/m.lvi" "$work/c/"
    cd "$work/c" || exit 1
}

new_case closed_standard_streams
"$exe" m.lvi out.lvo <&- >&-
expect_eq status 0 $?
expect_eq "diagram file" "$records" "$(cat out.lvo)"
"$exe" m.lvi out2.lvo <&- >&- 2>&-
expect_eq "diagram file, all three closed" "$records" "$(cat out2.lvo)"

new_case stdout_appended
printf 'earlier line\n' > log.txt
"$exe" m.lvi /dev/stdout >> log.txt
expect_eq status 0 $?
{ printf 'earlier line\n'; cat ../expected.stdout ../expected.lvo; } > ../want.txt
cmp -s ../want.txt log.txt || bad "log.txt is not its earlier line, the console and the records"
expect_only . m.lvi log.txt

for name in /dev/fd/3 /proc/self/fd/3; do
    new_case "descriptor $name"
    printf 'earlier line\n' > log.txt
    "$exe" m.lvi "$name" 3>> log.txt > /dev/null
    expect_eq status 0 $?
    expect_eq "log" "earlier line
$records" "$(cat log.txt)"
    expect_only . m.lvi log.txt
done

new_case stdout_deleted_file
exec 4> gone.txt
rm gone.txt
"$exe" m.lvi /dev/stdout >&4
expect_eq status 0 $?
exec 4>&-
expect_only . m.lvi
[ -L /dev/stdout ] || bad "/dev/stdout is no longer a link"

new_case dangling_link
mkdir real
ln -s real/target.lvo dl.lvo
"$exe" m.lvi dl.lvo > /dev/null
expect_eq status 0 $?
[ -L dl.lvo ] || bad "the link was replaced"
expect_eq "file the link names" "$records" "$(cat real/target.lvo)"
expect_only real target.lvo
ln -s nodir/target.lvo dl2.lvo
"$exe" m.lvi dl2.lvo > /dev/null 2> err.txt
expect_eq status 29 $?
[ -L dl2.lvo ] || bad "the link to a missing directory was replaced"
expect_only . dl.lvo dl2.lvo err.txt m.lvi real

new_case hard_links
printf 'old\r\n' > out.lvo
ln out.lvo other.lvo
inode=$(stat -c %i out.lvo)
"$exe" m.lvi out.lvo > /dev/null
expect_eq status 0 $?
expect_eq "target" "$records" "$(cat out.lvo)"
expect_eq "other name" "$records" "$(cat other.lvo)"
expect_eq inode "$inode" "$(stat -c %i out.lvo)"
printf 'old, and longer than the records that replace it: %0300d\r\n' 0 > out.lvo
"$exe" m.lvi out.lvo > /dev/null
expect_eq "longer old contents cut" "$records" "$(cat other.lvo)"
expect_only . m.lvi other.lvo out.lvo

# A run that writes no record leaves a shared file as it was.
new_case hard_links_no_record
printf 'old\r\n' > out.lvo
ln out.lvo other.lvo
: > empty.lvi
"$exe" empty.lvi out.lvo > /dev/null
expect_eq status 0 $?
expect_eq "untouched" "old" "$(tr -d '\r' < other.lvo)"

# Ended by a signal while the records are being written: the input is a
# FIFO kept open, so the run waits with its temporary file made.
signal_case() {  # signal, expected status
    new_case "signal $1"
    rm m.lvi
    mkfifo in.lvi
    set -m
    "$exe" in.lvi out.lvo > /dev/null 2>&1 &
    local pid=$!
    set +m
    exec 5> in.lvi
    printf 'VARIABLES\nEA -1.0 1\n\nBASE EA\nSYSTEM\nS 1 EA "a" red\n' >&5
    local n=0
    while ! ls -A | grep -q '^\.out\.lvo\.'; do
        n=$((n + 1))
        [ $n -gt 500 ] && { bad "no temporary file appeared"; break; }
        sleep 0.01
    done
    kill -"$1" "$pid"
    wait "$pid" 2>/dev/null
    expect_eq status "$2" $?
    exec 5>&-
    expect_only . in.lvi
}
signal_case TERM 143
signal_case INT 130
signal_case HUP 129

new_case broken_console_pipe
{
    printf 'VARIABLES\nEA -1.0 1\n\nBASE EA\nSYSTEM\n'
    for i in $(seq 1 2000); do
        [ $((i % 100)) -eq 0 ] && printf '\nSYSTEM\n'
        printf 'S 1 MISSING_NAME_%d "a label" red\n' "$i"
    done
} > big.lvi
"$exe" big.lvi out.lvo 2> err.txt | head -2 > /dev/null
expect_eq status 38 "${PIPESTATUS[0]}"
expect_eq report 'Error: error during a write: console "standard output" (Broken pipe)' "$(tr -d '\r' < err.txt)"
expect_only . big.lvi err.txt m.lvi

# Cases for another user: a file that the writer does not own, a directory
# that takes no new file, a file that may not be written.
if [ "$(id -u)" = 0 ] && command -v setpriv > /dev/null; then
    as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }

    new_case other_owner_in_sticky_directory
    mkdir -m 1777 shared
    printf 'old\r\n' > shared/out.lvo
    chmod 666 shared/out.lvo
    as_nobody "$exe" m.lvi shared/out.lvo > /dev/null
    expect_eq status 0 $?
    expect_eq "target" "$records" "$(cat shared/out.lvo)"
    expect_eq owner "0:0 666" "$(stat -c '%u:%g %a' shared/out.lvo)"
    expect_only shared out.lvo

    new_case read_only_directory
    mkdir locked
    printf 'old\r\n' > locked/out.lvo
    chmod 666 locked/out.lvo
    chmod 555 locked
    as_nobody "$exe" m.lvi locked/out.lvo > /dev/null
    expect_eq status 0 $?
    expect_eq "target" "$records" "$(cat locked/out.lvo)"
    as_nobody "$exe" m.lvi locked/new.lvo > /dev/null 2> err.txt
    expect_eq "new file in a read-only directory" 9 $?
    chmod 755 locked
    expect_only locked out.lvo

    new_case read_only_target
    printf 'protected\r\n' > ro.lvo
    chmod 444 ro.lvo
    as_nobody "$exe" m.lvi ro.lvo > /dev/null 2> err.txt
    expect_eq status 9 $?
    expect_eq "target" "protected" "$(tr -d '\r' < ro.lvo)"
    expect_eq report 'Error: permission to access the file denied: output file "ro.lvo" (Permission denied)' \
        "$(tr -d '\r' < err.txt)"

    # Root replaces a file of another user by rename, keeping its owner.
    new_case owner_kept_by_root
    printf 'old\r\n' > out.lvo
    chown 65534:65534 out.lvo
    chmod 640 out.lvo
    "$exe" m.lvi out.lvo > /dev/null
    expect_eq status 0 $?
    expect_eq "owner and mode" "65534:65534 640" "$(stat -c '%u:%g %a' out.lvo)"
    expect_eq "target" "$records" "$(cat out.lvo)"
else
    echo "skipped: the cases for another user need root and setpriv"
fi

exit $fail
