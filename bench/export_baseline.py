#!/usr/bin/python3
"""Baseline for the separated text export: a history file converted with numpy
(memmap + savetxt) to the same layout, one line per time step and a cell per
parameter and location. Usage: export_baseline.py FILE.his OUT.csv"""
import sys
import numpy as np

source, target = sys.argv[1], sys.argv[2]
head = np.fromfile(source, dtype="<i4", count=2, offset=160)
npar, nloc = int(head[0]), int(head[1])
header = 168 + 20 * npar + 24 * nloc
record = np.dtype([("time", "<i4"), ("values", "<f4", (nloc, npar))])
data = np.memmap(source, dtype=record, mode="r", offset=header)
with open(target, "w", newline="\r\n") as out:
    out.write(",\n,\nSource," + source + "\n")
    out.write("Parameter:" + "".join(f",P{p + 1}" for p in range(npar) for _ in range(nloc)) + "\n")
    out.write("Location:" + "".join(f",L{l + 1}" for _ in range(npar) for l in range(nloc)) + "\n")
    for start in range(0, len(data), 256):
        block = data[start:start + 256]
        # Parameter outer, location inner, as the export writes a line.
        cells = np.ascontiguousarray(block["values"].transpose(0, 2, 1)).reshape(len(block), -1)
        rows = np.empty((len(block), 1 + cells.shape[1]))
        rows[:, 0] = block["time"]
        rows[:, 1:] = cells
        np.savetxt(out, rows, fmt=["%d"] + ["%.9g"] * cells.shape[1], delimiter=",")
