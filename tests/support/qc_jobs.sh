# The runner of the real quantum-chemistry jobs, sourced by the make.sh
# scripts beside the real output files. The sourcing script sets `here` (its
# folder, with one subfolder per program holding the inputs and the
# outputs), `scratch_root`, `threads` (for xtb and Psi4; NWChem runs one) and
# the `jobs` array, then calls run_jobs with its own arguments:
#
#   run_jobs              run every job
#   run_jobs NAME...      run only these jobs (NAME or PROGRAM/NAME)
#   run_jobs --list       list the jobs
#
# A job line: program, name, expected exit (ok, or fail for a run kept as a
# failed one), the input files (the first is the one run), then "|" and the
# program's extra arguments.

die() { echo "make.sh: $*" >&2; exit 2; }

# Runs one job in a fresh directory; prints a line with its time and status.
run_job() {
    local program=$1 name=$2 expect=$3 args=$4
    shift 4
    local inputs=("$@")
    local dir=$scratch_root/$program/$name
    rm -rf "$dir"
    mkdir -p "$dir"
    local f
    for f in "${inputs[@]}"; do
        cp "$here/$program/$f" "$dir/"
    done
    local main=${inputs[0]}
    local start=$SECONDS status=0
    # shellcheck disable=SC2086  # extra arguments are split on purpose
    case $program in
    xtb)
        (cd "$dir" && OMP_NUM_THREADS=$threads OMP_STACKSIZE=1G \
            xtb "$main" $args >"$name.out" 2>"$name.err") || status=$?
        ;;
    psi4)
        (cd "$dir" && PSI_SCRATCH=$dir OMP_NUM_THREADS=$threads \
            psi4 -n "$threads" "$main" "$name.out" >"$name.log" 2>"$name.err") || status=$?
        ;;
    nwchem)
        grep -qx "scratch_dir $dir" "$dir/$main" ||
            die "$program/$main: its scratch_dir line must be 'scratch_dir $dir'"
        (cd "$dir" && OMP_NUM_THREADS=1 \
            nwchem "$main" >"$name.out" 2>"$name.err") || status=$?
        ;;
    esac
    local took=$((SECONDS - start))
    local outcome=ok
    [ "$status" -eq 0 ] || outcome=fail
    if [ "$outcome" != "$expect" ]; then
        echo "$program/$name: exit status $status, expected $expect; output left in $dir, not copied" >&2
        return 1
    fi
    cp "$dir/$name.out" "$here/$program/$name.out"
    printf '%-6s %-16s %4ds  exit %3d  %s\n' "$program" "$name" "$took" "$status" \
        "$(du -k "$here/$program/$name.out" | cut -f1) kB"
}

# Runs the jobs the arguments pick (see above); fails when any job did.
run_jobs() {
    if [ "${1-}" = "--list" ]; then
        for job in "${jobs[@]}"; do
            read -r program name _ <<<"$job"
            echo "$program/$name"
        done
        return 0
    fi

    # Pick the jobs: every job, or those named on the command line.
    selected=()
    if [ $# -eq 0 ]; then
        selected=("${jobs[@]}")
    else
        for want in "$@"; do
            found=0
            for job in "${jobs[@]}"; do
                read -r program name _ <<<"$job"
                if [ "$want" = "$name" ] || [ "$want" = "$program/$name" ]; then
                    selected+=("$job")
                    found=1
                fi
            done
            [ $found -eq 1 ] || die "no job named '$want' (bash make.sh --list shows them)"
        done
    fi

    for job in "${selected[@]}"; do
        read -r program _ <<<"$job"
        command -v "$program" >/dev/null ||
            die "$program is not installed (apt-get install xtb psi4 nwchem)"
    done

    failed=0
    for job in "${selected[@]}"; do
        head=${job%%|*}
        args=${job#*|}
        read -r program name expect inputs <<<"$head"
        read -r -a input_list <<<"$inputs"
        run_job "$program" "$name" "$expect" "$args" "${input_list[@]}" || failed=1
    done
    return $failed
}
