#!/usr/bin/env python3
"""The thermochemistry of Vostrelin-collect --recompute, in plain Python: the
same readers' facts (frequencies, rotational constants, symmetry number,
multiplicity, temperature, energy) from real Psi4, NWChem and xtb outputs,
and the same RRHO formulas with CODATA 2018 constants, ideal gas at 1 atm.
The benchmark's reference implementation: it prints, per file, the Gibbs
energy, so that its numbers can be checked against the collector's.

    thermo.py FILE...            NAME G (hartree), one line per file
    thermo.py --repeat N FILE... the same, N times over, timed, to stderr
    thermo.py --formulas FILE... reads once, then times gibbs() alone
"""
import math
import re
import sys
import time

H = 6.62607015e-34
K = 1.380649e-23
NA = 6.02214076e23
R = K * NA
C = 2.99792458e10
EH = 4.3597447222071e-18 * NA
AMU = 1.66053906660e-27
ATM = 101325.0

# Most abundant isotopes (Psi4, NWChem) and average weights (xtb), of the
# elements of the test files.
ISOTOPE = {1: 1.00782503223, 6: 12.0, 7: 14.00307400443, 8: 15.99491461957, 18: 39.9623831237,
           35: 78.9183376}
AVERAGE = {1: 1.0080, 6: 12.011, 7: 14.007, 8: 15.999, 18: 39.95, 35: 79.904}
SYMBOL = {'H': 1, 'C': 6, 'N': 7, 'O': 8, 'AR': 18, 'BR': 35}
NUMBER = re.compile(r'-?\d+\.?\d*(?:[EeDd][-+]?\d+)?')


def gibbs(energy, t, mass, rot, sigma, mult, freqs):
    """G in hartree: energy plus RRHO thermal terms at t and 1 atm."""
    m = mass * AMU
    n = ATM / (K * t)
    s = R * (math.log((2 * math.pi * m * K * t / H ** 2) ** 1.5 / n) + 2.5)
    e = 1.5 * R * t
    thetas = [H * C * b / K for b in rot]
    if len(rot) == 1:
        s += R * (math.log(t / (sigma * thetas[0])) + 1)
        e += R * t
    elif len(rot) == 3:
        q = math.sqrt(math.pi) / sigma * t ** 1.5 / math.sqrt(thetas[0] * thetas[1] * thetas[2])
        s += R * (math.log(q) + 1.5)
        e += 1.5 * R * t
    for nu in freqs:
        theta = H * C * nu / K
        x = theta / t
        e += R * theta * (0.5 + 1 / math.expm1(x))
        s += R * (x / math.expm1(x) - math.log1p(-math.exp(-x)))
    s += R * math.log(mult)
    return energy + (e + R * t - t * s) / EH


def rotor(constants, linear, atoms):
    if atoms == 1:
        return []
    finite = [b for b in constants if 0 < b < 1e6]
    if linear or len(finite) == 2:
        return [finite[-1]]
    return finite


def read_psi4(lines):
    f = {'freqs': [], 'rot': [], 'z': []}
    displaced = False
    geometry = False
    for line in lines:
        s = line.strip()
        if s.startswith('==> Harmonic Vibrational Analysis'):
            f['freqs'] = []
            displaced = False
        elif s.startswith('Freq [cm^-1]'):
            f['freqs'] += [float(x) for x in s.split()[2:] if not x.endswith('i')]
        elif s.startswith('//    Loading displacement'):
            displaced = s.split()[3] != '1'
        elif s.startswith('Rotational constants: A =') and s.endswith('[MHz]') and not displaced:
            f['rot'] = [float('inf') if x.startswith('*') else float(x) * 1e6 / C
                        for x in (s.split()[4], s.split()[7], s.split()[10])]
        elif s.startswith('Geometry (in Angstrom)'):
            geometry, f['z'] = True, []
        elif geometry:
            parts = s.split()
            if not s:
                geometry = bool(f['z']) is False
            elif parts[0].upper() in SYMBOL:
                f['z'].append(SYMBOL[parts[0].upper()])
        if s.startswith('Electronic S'):
            f['mult'] = int(s.split('multiplicity =')[1].strip(' )'))
        elif s.startswith('Rotational S'):
            f['sigma'] = int(s.split('symmetry no. =')[1].strip(' )'))
        elif s.startswith('Total E0,'):
            f['e'] = float(s.split()[-2])
        elif s.startswith('Total H, Enthalpy at'):
            f['t'] = float(s.split()[4])
    f['linear'] = False
    f['mass'] = sum(ISOTOPE[z] for z in f['z'])
    return f


def read_nwchem(lines):
    f = {'freqs': [], 'rot': [], 'z': [], 'linear': False}
    table = 0
    alpha = None
    for line in lines:
        s = line.strip()
        if table:
            if table > 1:
                table -= 1
            elif not s:
                table = 0
            else:
                f['z'].append(int(float(s.split()[2])))
            continue
        if s.startswith('Output coordinates in angstroms'):
            table, f['z'] = 4, []
        elif s.startswith('Total SCF energy') or s.startswith('Total DFT energy'):
            f['e'] = float(s.split('=')[1])
            f['freqs'] = []
        elif s.startswith('P.Frequency'):
            f['freqs'] += [float(x) for x in s.split()[1:] if float(x) > 0.005]
        elif s.startswith('Rotational Constants'):
            f['rot'], f['linear'] = [], False
        elif s[:2] in ('A=', 'B=', 'C=') and 'cm-1' in s:
            b = float(s.split()[1])
            f['rot'].append(b if b > 0 else float('inf'))
        elif s.startswith('Linear Molecule'):
            f['linear'] = True
        elif s.startswith('- Rotational') and 'symmetry #' in s:
            f['sigma'] = int(s.split('=')[-1].strip(' )'))
        elif s.startswith('Spin multiplicity:'):
            f['mult'] = int(s.split()[-1])
        elif s.startswith('open shells'):
            f['mult'] = int(s.split()[-1]) + 1
        elif s.startswith('alpha electrons'):
            alpha = int(s.split()[-1])
        elif s.startswith('beta  electrons') and alpha is not None:
            f['mult'] = alpha - int(s.split()[-1]) + 1
        elif s.startswith('Temperature') and s.endswith('K'):
            f['t'] = float(s.split('=')[1].strip()[:-1])
    f['mass'] = sum(ISOTOPE[z] for z in f['z'])
    return f


def read_xtb(lines):
    f = {'freqs': [], 'rot': [], 'z': [], 'linear': False, 'sigma': 1}
    table = False
    rows = 0
    electrons = 0
    for line in lines:
        s = line.strip()
        if table:
            parts = s.split()
            if len(parts) > 2 and parts[1].isdigit():
                f['z'].append(int(parts[1]))
                continue
            table = False
        if s.startswith('#   Z          covCN'):
            table, f['z'] = True, []
        elif 'vibrational frequencies (cm' in s:
            f['freqs'] = []
        elif s.startswith('eigval :'):
            f['freqs'] += [float(x) for x in s.split()[2:] if float(x) > 0.005]
        elif s.startswith('rotational constants/cm'):
            f['rot'] = [float('inf') if x == 'Infinity' else float(x) for x in s.split(':')[1].split()]
        elif s.startswith(':  linear?'):
            f['linear'] = s.split()[2] == 'true'
        elif s.startswith(':  rotational number'):
            f['sigma'] = int(s.split()[3])
        elif s.startswith(':  # electrons'):
            electrons = int(s.split()[3])
        elif s.startswith('| TOTAL ENERGY'):
            f['e'] = float(s.split()[3])
        elif s.startswith('T/K '):
            rows = 2
        elif rows:
            rows -= 1
            if not s.startswith('---'):
                f['t'], rows = float(s.split()[0]), 0
    f['mult'] = electrons % 2 + 1
    f['mass'] = sum(AVERAGE[z] for z in f['z'])
    return f


def facts(path):
    """The arguments of gibbs() from one file."""
    with open(path, encoding='utf-8', errors='replace') as fh:
        text = fh.read()
    lines = text.split('\n')
    head = text[:20000]
    if 'Psi4' in head:
        f = read_psi4(lines)
    elif 'Northwest Computational Chemistry Package' in head:
        f = read_nwchem(lines)
    else:
        f = read_xtb(lines)
    rot = rotor(f['rot'], f['linear'], len(f['z']))
    freqs = [] if len(f['z']) == 1 else f['freqs']
    return f['e'], f['t'], f['mass'], rot, f.get('sigma', 1), f['mult'], freqs


def recompute(path):
    return gibbs(*facts(path))


def formulas(paths):
    molecules = [facts(p.split('=', 1)[-1]) for p in paths]
    rounds = 20
    start = time.perf_counter()
    for _ in range(rounds):
        for m in molecules:
            gibbs(*m)
    took = time.perf_counter() - start
    print('%.1f ns per molecule' % (took / rounds / len(molecules) * 1e9))


def main(args):
    repeat = 0
    if args[:1] == ['--formulas']:
        formulas(args[1:])
        return
    if args[:1] == ['--repeat']:
        repeat, args = int(args[1]), args[2:]
    start = time.perf_counter()
    for _ in range(max(repeat, 1)):
        values = [recompute(p.split('=', 1)[-1]) for p in args]
    took = time.perf_counter() - start
    for p, v in zip(args, values):
        print(p.split('=', 1)[0], repr(v))
    if repeat:
        print('%d files in %.4f s' % (len(args) * repeat, took), file=sys.stderr)


if __name__ == '__main__':
    main(sys.argv[1:])
