#!/usr/bin/env python3
"""Writes a large diagram description for benchmarks.

    generate.py SYSTEM_LINES OUT.lvi [--comments OUT_COMMENTS.lvi]

The description repeats a group: a variable block of 50 variables (energies
in hartree with masses), a BASE line, then system blocks of 100 lines each
(10 blocks a group). Every system energy is a sum and difference of 2 to 6
terms with integer coefficients ("2*V3-V17+V40"), with a label and a colour,
so that a simple awk script can compute the same relative energies.

With --comments, a second file of the same size is written whose lines are
all comment lines of the same lengths: the converter only copies them, which
is its own input/output floor.
"""
import random
import sys

COLOURS = ["black", "red", "blue", "green", "dark blue", "orange", "gray"]


def description(lines, rng):
    out = []
    written = 0
    group = 0
    while written < lines:
        group += 1
        out.append("! group %d" % group)
        out.append("VARIABLES")
        for v in range(1, 51):
            out.append("V%d  %.6f  %.3f" % (v, -rng.uniform(40.0, 400.0), rng.uniform(1.0, 200.0)))
        out.append("")
        out.append("BASE V1+V2")
        out.append("")
        for _ in range(10):
            if written >= lines:
                break
            out.append("SYSTEM")
            for k in range(min(100, lines - written)):
                terms = []
                for t in range(rng.randint(2, 6)):
                    coef = rng.randint(1, 3)
                    name = "V%d" % rng.randint(1, 50)
                    sign = "-" if (t > 0 and rng.random() < 0.5) else ("+" if t > 0 else "")
                    terms.append(sign + (name if coef == 1 else "%d*%s" % (coef, name)))
                kind = rng.choice(["M", "TS", "I", "P"])
                out.append('%-2s %3d  %-40s "%s %d-%d"  %s' % (
                    kind, k + 1, "".join(terms), kind, group, k + 1, rng.choice(COLOURS)))
                written += 1
            out.append("")
    return "\n".join(out) + "\n"


def main():
    lines = int(sys.argv[1])
    text = description(lines, random.Random(lines))
    with open(sys.argv[2], "w") as f:
        f.write(text)
    if len(sys.argv) > 4 and sys.argv[3] == "--comments":
        with open(sys.argv[4], "w") as f:
            for line in text.split("\n")[:-1]:
                f.write(("!" + "x" * (len(line) - 1) if line else "!") + "\n")


main()
