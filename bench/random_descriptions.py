#!/usr/bin/env python3
"""Writes random and mutated diagram descriptions for comparing two builds.

    random_descriptions.py COUNT FOLDER [SEED_FILES...]

Half of the files are made from scratch: variable blocks (good, mistyped and
refused names, values in every number form, tables that overflow), BASE and
UNIT lines, and system blocks whose lines mix expressions of the whole
language with the odd corners of a system line (no quotes, one quote, three,
escaped quotes, "@" and "!" anywhere, tabs and control characters, lines of
tabs only, a type code without anything after it, over-long lines). The other
half are the seed files (the golden descriptions) with random lines replaced,
duplicated, deleted, or bytes changed. Line ends are LF or CR LF; a few files
carry an end-of-file mark. The same COUNT gives the same files.
"""
import os
import random
import sys

NAMES = ["EA", "EB", "ETS", "EH2O", "eo2", "Eh2", "X1", "X1E", "E", "V1", "V2", "LONGNAMEOFTWENTYFOURCHARS",
         "LONGNAMEOFTWENTYFIVECHARSX", "PI", "I", "A'b", "N\"Q", "_BAD", "1BAD", "Q.1"]
FUNCTIONS = ["SIN", "cos", "TAN", "SQRT", "ABS", "LN", "LOG", "EXP", "COMPLEX", "CONJG", "ANG", "REAL", "IMAG", "FOO"]
NUMBERS = ["0", "1", "2", "3", "10", "0.5", "1.5E-3", "2e3", "1E+", "3.0D-2", "1.2.3", ".5", "1.", "007",
           "123456789012345678", "1e999", "1e-999", "9007199254740993", "0.0", "2625.3035184", "-0"]
COLOURS = ["black", "red", "blue", "dark   blue", "", " ", "gr\\@ay", "@x", "blue@", "red@top@more", "\t"]
LABELS = ["TS1", "Reactants", "A   B", "", "  padded  ", "esc \\\" quote", "back\\\\", "with ' apos",
          "tab\there", "ctl\x01char", "x" * 60]


CLEAN = False  # this file holds mostly well-formed lines


def number(rng):
    if rng.random() < 0.6:
        return str(rng.choice([rng.randint(0, 9), rng.randint(0, 300)]))
    if rng.random() < 0.5:
        return "%.*f" % (rng.randint(0, 8), rng.uniform(-500, 500))
    return rng.choice(NUMBERS)


def operand(rng, names):
    r = rng.random()
    if CLEAN and names:
        if r < 0.7:
            return rng.choice(names)
        return str(rng.randint(1, 4)) if r < 0.9 else rng.choice(["0.5", "1.5E-3", "2e3", ".5", "1.", "1E2"])
    if r < 0.55 and names:
        return rng.choice(names)
    if r < 0.65:
        return rng.choice(NAMES)
    return number(rng)


def expression(rng, names, depth=0):
    r = rng.random()
    if CLEAN:
        if depth > 2 or r < 0.3:
            return operand(rng, names)
        if r < 0.9:
            out = operand(rng, names)
            for _ in range(rng.randint(1, 5)):
                out += rng.choice("++--**/^") + expression(rng, names, depth + 1)
            return rng.choice(["", "", "", "-", "+"]) + out
        return "(" + expression(rng, names, depth + 1) + ")"
    if depth > 3 or r < 0.35:
        return operand(rng, names)
    if r < 0.75:
        terms = [expression(rng, names, depth + 1) for _ in range(rng.randint(2, 6))]
        out = terms[0]
        for t in terms[1:]:
            op = rng.choice("+-+-*/^")
            out += rng.choice(["", " "]) + op + rng.choice(["", " ", "-", "+"]) + t
        return rng.choice(["", "", "", "-", "+"]) + out
    if r < 0.85:
        return "(" + expression(rng, names, depth + 1) + rng.choice([")", ")", ")", "", "))"])
    if r < 0.95:
        f = rng.choice(FUNCTIONS)
        args = [expression(rng, names, depth + 1) for _ in range(rng.choice([1, 1, 1, 2, 0]))]
        return f + "(" + ",".join(args) + ")"
    return rng.choice(["()", ",", "1,2", "2*COMPLEX(3)", "1/0", "1/(0*I)", "0^0", "0^I", "(-8)^(1/3)",
                       "SQRT(-4)+1", "1+SQRT(-4)", "I*I", "2^3^2", "-2^2", "2--3", "(1)(2)", "X1E-3",
                       "E-1", "2(3)", "LN(0)", "TAN(PI/2)", "3.0D-2", "1e5 x", "\\X", "A!B"])


def noise(rng, text):
    """Sprinkles blanks, tabs and control characters into a text."""
    out = []
    for c in text:
        r = rng.random()
        if r < 0.03:
            out.append("\t")
        elif r < 0.04:
            out.append(chr(rng.randint(1, 31)))
        elif r < 0.08:
            out.append("  ")
        out.append(c)
    return "".join(out)


def system_line(rng, names):
    if CLEAN and rng.random() < 0.9:
        return '%-2s %3d  %-30s "%s"  %s' % (rng.choice(["M", "TS", "I", "P"]), rng.randint(-20, 120),
                                             expression(rng, names), rng.choice(LABELS[:3]),
                                             rng.choice(COLOURS[:4]))
    kind = rng.choice(["M", "TS", "I", "P", "M1", "MIN", "ts", "", "BASE", "UN", "1", "\t", "\"", "!x"])
    integer = rng.choice([str(rng.randint(-5, 120)), "", "10000", "-1000", "2.5", "x", "\\ 2", "1e3", "2147483648"])
    expr = expression(rng, names)
    head = kind + rng.choice([" ", "", "  ", "\t"]) + integer + rng.choice([" ", "  ", "\t", ""]) + expr
    label = rng.choice(LABELS)
    colour = rng.choice(COLOURS)
    r = rng.random()
    if r < 0.6:
        line = '%s "%s" %s' % (head, label, colour)
    elif r < 0.7:
        line = head
    elif r < 0.78:
        line = '%s "%s' % (head, label)
    elif r < 0.84:
        line = '%s "%s" %s "more' % (head, label, colour)
    elif r < 0.88:
        line = rng.choice(["\t", "\t\t", "\x02", "  \t  ", kind, kind + " ", kind + ' "' + label + '"'])
    elif r < 0.92:
        line = '%s "%s" %s' % (head, label, colour) + rng.choice([" !comment", "!", " ! \"x\""])
    elif r < 0.95:
        line = head + ' "' + "L" * rng.randint(200, 300) + '" red'
    else:
        line = '%s \\"%s" %s' % (head, label, colour)
    if rng.random() < 0.15:
        line = noise(rng, line)
    return rng.choice(["", "", "", " ", "  "]) + line + rng.choice(["", "", "", " ", "   "])


def variable_block(rng, count):
    lines = [rng.choice(["VARIABLES", "vari", "Variables  ! comment", "VARIX"])]
    names = []
    for k in range(count):
        r = rng.random()
        if r < 0.7:
            name = "V%d" % rng.randint(1, 150)
        elif r < 0.85:
            name = rng.choice(NAMES)
        else:
            name = rng.choice(["1X", "_Y", "A\\ B", "Z" * 30, "x'y", "LOWer"])
        names.append(name.upper() if rng.random() < 0.8 else name)
        fields = [name]
        if rng.random() < 0.95:
            fields.append(number(rng) if rng.random() < 0.8 else "-%.6f" % rng.uniform(40, 400))
        if rng.random() < 0.8:
            fields.append(rng.choice(["%.3f" % rng.uniform(1, 200), number(rng), "18.01", "18.0"]))
        if rng.random() < 0.05:
            fields.append("extra")
        line = rng.choice(["  ", "\t"]).join(fields)
        if rng.random() < 0.05:
            line += " ! comment"
        if rng.random() < 0.03:
            line = "! " + line
        lines.append(line)
    return lines, [n for n in names if n[:1].isalpha()]


def clean(rng):
    """A well-formed description: every expression has a value."""
    out = []
    for _ in range(rng.randint(1, 4)):
        out.append("VARIABLES")
        names = []
        for _ in range(rng.randint(1, 30)):
            name = rng.choice(["V%d" % rng.randint(1, 60), rng.choice(NAMES[:12])])
            names.append(name.upper())
            out.append("%s  %.*f  %s" % (name, rng.randint(0, 9), -rng.uniform(0, 400),
                                          rng.choice(["%.3f" % rng.uniform(1, 200), "18.01", "18.0", "2"])))
        out.append("")
        if rng.random() < 0.2:
            out.append(rng.choice(["UNIT EV KCAL", "UNIT KJ", "UNIT AU EV", "UNIT KCAL AU"]))
        out.append("BASE " + expression(rng, names).replace(" ", ""))
        for _ in range(rng.randint(1, 3)):
            out.append("SYSTEM")
            for _ in range(rng.randint(1, 40)):
                out.append(system_line(rng, names))
            out.append("")
    return out


def scratch(rng):
    if CLEAN:
        return clean(rng)
    out = []
    names = ["EA", "EB"]
    for _ in range(rng.randint(1, 6)):
        r = rng.random()
        if r < 0.3:
            block, names = variable_block(rng, rng.choice([rng.randint(0, 12), rng.randint(0, 12), 40, 101]))
            out += block
            out.append("")
        elif r < 0.45:
            out.append(rng.choice(["BASE ", "base ", "BASE\t", "BASEX "]) + expression(rng, names) +
                       rng.choice(["", " trailing", "  "]))
        elif r < 0.55:
            out.append(rng.choice(["UNIT EV KCAL", "UNIT_EV KJ", "unit au ev", "UNITS HARTREE", "UNIT",
                                   "UNIT KCAL/KJ A.U.", "UNIT KJ"]))
        elif r < 0.65:
            out.append(rng.choice(["! a comment", "   ordinary text  ", "\tTabbed", "x" * 300, "!"]))
        else:
            out.append(rng.choice(["SYSTEM", "syst", "SYSTEMS ! x"]))
            for _ in range(rng.choice([rng.randint(0, 8), rng.randint(0, 30), 101, 103])):
                if rng.random() < 0.05:
                    out.append(rng.choice(["! skipped", "  ! skipped"]))
                out.append(system_line(rng, names))
            if rng.random() < 0.9:
                out.append(rng.choice(["", "", " "]))
    return out


def mutate(rng, text):
    lines = text.replace("\r\n", "\n").split("\n")
    for _ in range(rng.randint(1, 8)):
        if not lines:
            break
        k = rng.randrange(len(lines))
        r = rng.random()
        if r < 0.25:
            lines[k] = system_line(rng, ["EA", "EB", "ETS", "EH2O"])
        elif r < 0.4:
            lines.insert(k, lines[k])
        elif r < 0.5:
            del lines[k]
        elif r < 0.6:
            lines.insert(k, rng.choice(["", "SYSTEM", "VARIABLES", "BASE EA+EB", "\t", "UNIT EV"]))
        elif lines[k]:
            chars = list(lines[k])
            p = rng.randrange(len(chars))
            chars[p] = rng.choice(["\"", "@", "!", "\\", " ", "\t", "+", "*", "(", ")", "^", "/", "E", "1",
                                   "\x01", ",", "'"])
            lines[k] = "".join(chars)
    return "\n".join(lines)


def main():
    count = int(sys.argv[1])
    folder = sys.argv[2]
    seeds = []
    for name in sys.argv[3:]:
        with open(name, "rb") as f:
            seeds.append(f.read().decode("latin-1"))
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(count)
    global CLEAN
    for n in range(count):
        CLEAN = rng.random() < 0.5
        if seeds and n % 2 == 1:
            text = mutate(rng, rng.choice(seeds))
        else:
            text = "\n".join(scratch(rng)) + "\n"
        if rng.random() < 0.2:
            text = text.replace("\n", "\r\n")
        if rng.random() < 0.03:
            text += "\x1a\r\n" + rng.choice(["", "after the mark\r\n"])
        with open(os.path.join(folder, "r%05d.lvi" % n), "wb") as f:
            f.write(text.encode("latin-1"))


main()
