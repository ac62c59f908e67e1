#!/usr/bin/env python3
"""libTarvoKyd seen from another language.

Loads the library with ctypes, writes a history and a map file with the struct module
(straight from the format description), and calls the five reading functions with the
reader's argument lists: every number by reference, tables and results by address, the file
name followed by 256 blanks (GETLOC: the name alone), 21-byte name fields. Exits non-zero on
any mismatch.

Usage: ctypes_check.py path/to/libTarvoKyd.so
"""
import ctypes
import os
import struct
import sys
import tempfile

I16 = ctypes.c_int16
I32 = ctypes.c_int32
F32 = ctypes.c_float
F64 = ctypes.c_double
P = ctypes.POINTER
STR = ctypes.c_char_p

JULIAN_T0 = 2461192.5  # 2026-06-01 00:00
HOUR = 1.0 / 24.0
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("MISMATCH:", what)


def declare(lib):
    sig = {
        "GETDIM": [STR, P(I32), STR, P(I32), P(I32), P(I32), P(I32), P(I32), P(I16)],
        "GETTME": [STR, P(I32), P(F64), P(I32), P(I32), P(I32), P(I32), P(F64), P(F64), P(I32),
                   P(I32), P(I16)],
        "GETLOC": [STR, P(I32), STR, P(I32), P(I32), P(I32), P(I32), ctypes.c_char_p, P(I32),
                   P(I32), P(I32), P(I32), P(I16)],
        "GETPAR": [STR, P(I32), STR, P(I32), P(I32), P(I32), P(I32), P(I32), ctypes.c_char_p,
                   ctypes.c_char_p, P(I32), P(I32), P(I32), P(I32), P(I16)],
        "GETMAT": [STR, P(I32), P(I32), P(I32), P(F64), P(F32), P(I32), P(I32), P(F32), P(I32),
                   P(I16)],
    }
    for name, args in sig.items():
        fn = getattr(lib, name)
        fn.argtypes = args
        fn.restype = None


def header(pars, n_locs, unit_seconds):
    lines = ["Run written by struct", "", "",
             "T0: 2026.06.01 00:00:00  (scu=%8ds)" % unit_seconds]
    out = b"".join(line.ljust(40).encode("ascii") for line in lines)
    out += struct.pack("<ii", len(pars), n_locs)
    out += b"".join(p.ljust(20).encode("ascii") for p in pars)
    return out


def value(p, l, t):
    return 100.0 * p + l + 0.25 * t


def write_history(path, pars, locs, n_times):
    out = header(pars, len(locs), 1800)
    out += b"".join(struct.pack("<i", i) + n.ljust(20).encode("ascii") for i, n in locs)
    for t in range(n_times):
        out += struct.pack("<i", t)  # half hours
        out += struct.pack("<%df" % (len(pars) * len(locs)),
                           *[value(p, l, t) for l in range(len(locs)) for p in range(len(pars))])
    with open(path, "wb") as f:
        f.write(out)


def write_map(path, pars, n_segs, n_times):
    out = header(pars, n_segs, 86400)
    for t in range(n_times):
        out += struct.pack("<i", t)  # days
        out += struct.pack("<%df" % (len(pars) * n_segs),
                           *[value(p, s, t) for s in range(n_segs) for p in range(len(pars))])
    with open(path, "wb") as f:
        f.write(out)


class Reader:
    def __init__(self, lib, path):
        self.lib = lib
        self.name = path.encode() + b" " * 256
        self.short = path.encode()
        self.zero, self.one = I32(0), I32(1)
        self.error = I32(-1)
        self.work = (I16 * 128)()

    def dims(self, dim):
        d = (I32 * 5)()
        self.lib.GETDIM(self.name, self.zero, dim, I32(1 if dim == b"tim" else 0), self.zero,
                        self.zero, d, self.error, self.work)
        return list(d)

    def times(self, n):
        times, types = (F64 * n)(), (F64 * n)()
        definition = (F64 * 2)(-1e30, 1e30)
        count = I32(-1)
        self.lib.GETTME(self.name, self.zero, definition, self.one, self.zero, self.zero, I32(n),
                        times, types, count, self.error, self.work)
        return list(times)[:count.value]

    def locations(self, n):
        names = ctypes.create_string_buffer(21 * n)
        types, ids = (I32 * n)(), (I32 * n)()
        count = I32(-1)
        self.lib.GETLOC(self.short, self.zero, b"*", self.one, self.zero, self.zero, I32(n),
                        names, types, ids, count, self.error, self.work)
        raw = names.raw
        return [(raw[21 * i:21 * i + 21].decode(), ids[i]) for i in range(count.value)]

    def parameters(self, n):
        names = ctypes.create_string_buffer(21 * n)
        units = ctypes.create_string_buffer(21 * n)
        types, ids = (I32 * n)(), (I32 * n)()
        count = I32(-1)
        self.lib.GETPAR(self.name, self.zero, b"*", self.one, self.zero, self.zero, I32(n),
                        self.zero, names, units, types, ids, count, self.error, self.work)
        rn, ru = names.raw, units.raw
        return [(rn[21 * i:21 * i + 21].decode(), ru[21 * i:21 * i + 21].decode(), ids[i])
                for i in range(count.value)]

    def values(self, par_id, loc_sel, time_sel, n):
        out = (F32 * n)()
        self.lib.GETMAT(self.name, self.zero, I32(par_id), (I32 * 9)(*loc_sel),
                        (F64 * 3)(*time_sel), F32(-999.0), self.one, I32(n), out, self.error,
                        self.work)
        return list(out)


def main():
    lib = ctypes.CDLL(sys.argv[1])
    declare(lib)
    with tempfile.TemporaryDirectory() as tmp:
        pars = ["Discharge (m3/s)", "Chloride [g/m3]"]
        his = os.path.join(tmp, "run.his")
        write_history(his, pars, [(101, "Gauge A"), (102, "Gauge B"), (103, "Gauge C")], 4)
        r = Reader(lib, his)
        check(r.dims(b"tim")[1] == 4 and r.error.value == 0, "history: number of times")
        check(r.dims(b"loc")[:2] == [1, 3], "history: location dimensions")
        check(r.dims(b"par")[1] == 2, "history: number of parameters")
        times = r.times(4)
        check(all(abs(t - (JULIAN_T0 + i * HOUR / 2)) < 1e-8 for i, t in enumerate(times))
              and len(times) == 4, "history: times %r" % times)
        check(r.locations(3) == [("Gauge A".ljust(21), 101), ("Gauge B".ljust(21), 102),
                                 ("Gauge C".ljust(21), 103)], "history: locations")
        check(r.parameters(2) == [("Discharge (m3/s)".ljust(21), "m3/s".ljust(21), 1),
                                  ("Chloride [g/m3]".ljust(21), "g/m3".ljust(21), 2)],
              "history: parameters")
        got = r.values(2, [103, 101, -1, 0, 0, 1, 0, 0, 1],
                       [JULIAN_T0 + HOUR / 2, JULIAN_T0 + 3 * HOUR / 2, HOUR / 2], 9)
        want = [value(1, l, t) for t in (1, 2, 3) for l in (2, 1, 0)]
        check(r.error.value == 0 and got == want, "history: values %r" % got)
        got = r.values(1, [101, 101, 1, 0, 0, 1, 0, 0, 1], [JULIAN_T0 + 10, JULIAN_T0 + 10, 0], 1)
        check(got == [-999.0], "history: a time the file does not hold")

        mp = os.path.join(tmp, "grid.map")
        write_map(mp, pars, 5, 3)
        m = Reader(lib, mp)
        check(m.dims(b"loc")[:2] == [1, 5], "map: segments")
        check(m.locations(5)[4] == ("segment 5".ljust(21), 5), "map: segment names")
        got = m.values(1, [2, 5, 3, 0, 0, 1, 0, 0, 1], [JULIAN_T0, JULIAN_T0 + 2, 1], 6)
        check(got == [value(0, s, t) for t in (0, 1, 2) for s in (1, 4)], "map: values %r" % got)

        bad = os.path.join(tmp, "bad.his")
        with open(bad, "wb") as f:
            f.write(header(pars, 0, 1))
        b = Reader(lib, bad)
        check(b.dims(b"tim") == [0] * 5 and b.error.value == 3, "damaged header: error 3")
        check(b.values(1, [1, 1, 1, 0, 0, 1, 0, 0, 1], [JULIAN_T0, JULIAN_T0, 0], 1) == [-999.0]
              and b.error.value == 3, "damaged header: missing value")

    if failures:
        print("%d mismatches" % len(failures))
        return 1
    print("libTarvoKyd through ctypes: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
