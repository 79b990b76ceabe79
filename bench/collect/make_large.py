"""Makes a large output file from a real one: its beginning, then the lines
from the first line matching FROM up to (not including) the first line
matching TO repeated until the file has SIZE megabytes, then the rest of
the original. The repeated part is a step of an optimisation or an IRC, so
the large file reads like a long run of the same program.

    python3 make_large.py SOURCE FROM TO SIZE OUT
"""
import re
import sys


def main():
    source, start, stop, size, out = sys.argv[1:6]
    lines = open(source, "rb").read().splitlines(keepends=True)
    first = next(i for i, l in enumerate(lines) if re.search(start.encode(), l))
    last = next(i for i, l in enumerate(lines) if i > first and re.search(stop.encode(), l))
    head, body, tail = b"".join(lines[:first]), b"".join(lines[first:last]), b"".join(lines[first:])
    target = int(float(size) * 1e6)
    repeats = max(1, (target - len(head) - len(tail)) // len(body))
    chunk = body * max(1, min(repeats, (1 << 24) // len(body)))
    with open(out, "wb") as f:
        f.write(head)
        written = 0
        while written + len(chunk) <= repeats * len(body):
            f.write(chunk)
            written += len(chunk)
        f.write(body * ((repeats * len(body) - written) // len(body)))
        f.write(tail)


main()
