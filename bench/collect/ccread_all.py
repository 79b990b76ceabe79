"""Reads every file named on the command line with cclib.io.ccread, in one
process, and prints the seconds the reads took (the import not counted),
how many files gave data and how many raised an exception.

    /usr/bin/python3 ccread_all.py FILE...      (Debian's python3-cclib)
"""
import logging
import sys
import time

import cclib

start = time.perf_counter()
read = failed = 0
for path in sys.argv[1:]:
    try:
        read += cclib.io.ccread(path, loglevel=logging.CRITICAL) is not None
    except Exception:
        failed += 1
print(f"{time.perf_counter() - start:.6f} {read} {failed}")
