#!/usr/bin/env python3
"""Times Vostrelin-collect with and without --recompute and thermo.py on the
same files; called by run.sh with the collector's path and the number of
copies of the file list."""
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REAL = os.path.join(HERE, '..', '..', 'tests', 'collect', 'real')
FILES = ['psi4/hcn_optfreq.out', 'psi4/hnc_optfreq.out', 'psi4/ts_optfreq.out', 'psi4/h2o_fdfreq.out',
         'psi4/o2_optfreq.out', 'psi4/nh3_optfreq.out', 'nwchem/hcn_optfreq.out', 'nwchem/ts_saddlefreq.out',
         'nwchem/o2_optfreq.out', 'nwchem/h2o_optfreq.out', 'xtb/hcn_ohess.out', 'xtb/hnc_ohess.out',
         'xtb/ch3br_ohess.out', 'xtb/toluene_ohess.out', 'xtb/ar_hess.out']
BATCH = 75
RUNS = 5


def timed(commands):
    """Median over RUNS of the summed wall time of the commands."""
    times = []
    for _ in range(RUNS):
        start = time.perf_counter()
        for c in commands:
            subprocess.run(c, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def values(text):
    return {line.split()[0]: float(line.split()[1]) for line in text.splitlines()
            if line.startswith('F') and len(line.split()) >= 2}


def main():
    build, copies = sys.argv[1], int(sys.argv[2])
    collector = os.path.join(build, 'Vostrelin-collect')
    paths = [os.path.normpath(os.path.join(REAL, f)) for f in FILES] * copies
    args = ['F%d=%s' % (i, p) for i, p in enumerate(paths)]
    size = sum(os.path.getsize(p) for p in paths)
    batches = [args[i:i + BATCH] for i in range(0, len(args), BATCH)]
    plain = [[collector, '--energy', 'gibbs'] + b for b in batches]
    again = [[collector, '--recompute', '--energy', 'gibbs'] + b for b in batches]
    python = [sys.executable, os.path.join(HERE, 'thermo.py')]

    # The same numbers first.
    ours = {}
    for c in again:
        ours.update(values(subprocess.run(c, check=True, capture_output=True, text=True).stdout))
    theirs = values(subprocess.run(python + args, check=True, capture_output=True, text=True).stdout)
    worst = max(abs(ours[k] - theirs[k]) for k in ours)
    print('%d files (%d distinct), %.1f MB; largest difference of G, collector against thermo.py: %.1e hartree'
          % (len(paths), len(FILES), size / 1e6, worst))
    if worst > 1e-8:
        sys.exit('the two implementations disagree')

    t_plain = timed(plain)
    t_again = timed(again)
    inside = []
    for _ in range(RUNS):
        r = subprocess.run(python + ['--repeat', '1'] + args, check=True, capture_output=True, text=True)
        inside.append(float(r.stderr.split(' in ')[1].split()[0]))
    t_inside = statistics.median(inside)
    t_python = timed([python + args])
    rows = [('collector, printed values', t_plain), ('collector, --recompute', t_again),
            ('thermo.py, reads and sums in one process', t_inside), ('thermo.py, whole process', t_python)]
    for name, t in rows:
        print('%-42s %8.4f s  %8.0f files/s' % (name, t, len(paths) / t))
    print('--recompute costs %+.1f %%; thermo.py in-process / collector --recompute: %.0fx; '
          'whole processes: %.0fx' % (100 * (t_again / t_plain - 1), t_inside / t_again, t_python / t_again))
    distinct = args[:len(FILES)]
    cc = subprocess.run([os.path.join(build, 'formulas')] + distinct, check=True, capture_output=True, text=True)
    py = subprocess.run(python + ['--formulas'] + distinct, check=True, capture_output=True, text=True)
    ns_cc, ns_py = float(cc.stdout.split()[0]), float(py.stdout.split()[0])
    print('formulas alone: thermo::compute %.0f ns, thermo.py gibbs() %.0f ns per molecule: %.0fx'
          % (ns_cc, ns_py, ns_py / ns_cc))


if __name__ == '__main__':
    main()
