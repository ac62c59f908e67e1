#!/usr/bin/python3
"""Baseline for the database export: the tabular table of a history file (one
row per value that is not missing: parameter, location, date, value; by
location, parameter, time) inserted with Python's sqlite3 into a new SQLite
file, the table declared as the program declares it, one executemany in one
transaction, no journal. Usage: table_baseline.py FILE.his OUT.db"""
import datetime, re, sqlite3, sys
import numpy as np

source, target = sys.argv[1], sys.argv[2]
raw = open(source, "rb").read(168)
t0, scu = re.search(rb"T0: (\S+ \S+) +\(scu= *(\d+)s\)", raw[120:160]).groups()
t0 = datetime.datetime.strptime(t0.decode(), "%Y.%m.%d %H:%M:%S")
npar, nloc = (int(n) for n in np.frombuffer(raw[160:168], dtype="<i4"))
names = np.fromfile(source, dtype="S20", count=npar, offset=168)
pars = [n.decode("latin-1").strip() for n in names]
locs = np.fromfile(source, dtype=[("id", "<i4"), ("name", "S20")], count=nloc, offset=168 + 20 * npar)
locs = [n.decode("latin-1").strip() for n in locs["name"]]
record = np.dtype([("time", "<i4"), ("values", "<f4", (nloc, npar))])
data = np.memmap(source, dtype=record, mode="r", offset=168 + 20 * npar + 24 * nloc)
dates = [(t0 + datetime.timedelta(seconds=int(t) * int(scu))).strftime("%Y-%m-%d %H:%M:%S.000")
         for t in data["time"]]
missing = -999.99  # the program's missing value, unless its settings say otherwise
width = lambda texts: (max(20, *map(len, texts)) - 1) // 5 * 5 + 5

def rows():
    for l in range(nloc):
        values = np.array(data["values"][:, l, :]).T  # [parameter, time]
        present = np.isfinite(values) & (np.abs(values.astype(np.float64) - missing) > 1e-4)
        for p in range(npar):
            for t in np.flatnonzero(present[p]).tolist():
                yield pars[p], locs[l], dates[t], float(values[p, t])

db = sqlite3.connect(target)
db.executescript("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;")
db.execute(f'CREATE TABLE "Kyd_Export" ("Parameter" VARCHAR({width(pars)}) COLLATE NOCASE, '
           f'"Location" VARCHAR({width(locs)}) COLLATE NOCASE, "Date" DATETIME, "Value" FLOAT)')
with db:
    db.executemany('INSERT INTO "Kyd_Export" VALUES (?, ?, ?, ?)', rows())
db.close()
