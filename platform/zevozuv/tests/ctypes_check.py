#!/usr/bin/env python3
"""libzevozuv seen from another language.

Loads the library with ctypes, writes a history and a map file with the struct module
(straight from the format description), reads them through the library with the exact
argument passing of its C interface (pointers, and lengths and widths by value), and checks
with struct the bytes of a file the library wrote. Exits non-zero on any mismatch.

Usage: ctypes_check.py path/to/libzevozuv.so
"""
import ctypes
import os
import struct
import sys
import tempfile

I32 = ctypes.c_int32
P_I32 = ctypes.POINTER(I32)
P_F32 = ctypes.POINTER(ctypes.c_float)
P_F64 = ctypes.POINTER(ctypes.c_double)
STR = ctypes.c_char_p

JULIAN_2026_06_01 = 2461192.5  # 2026-06-01 00:00
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("MISMATCH:", what)


def declare(lib):
    sig = {
        "TVOFGETVERSION": [STR, I32],
        "TVOFGETLASTERROR": [],
        "TVOFGETLASTERRORMSG": [STR, I32],
        "TVOFGETMAXPARLEN": [],
        "TVOFPLTGETDATASET": [STR, I32],
        "TVOFPLTCLOSE": [P_I32],
        "TVOFPLTGETNPARS": [P_I32],
        "TVOFPLTGETNLOCS": [P_I32],
        "TVOFPLTGETNTIMES": [P_I32],
        "TVOFPLTGETPARS": [P_I32, P_I32, STR, I32],
        "TVOFPLTGETLOCS": [P_I32, P_I32, STR, I32],
        "TVOFPLTGETINTIDS": [P_I32, P_I32, P_I32],
        "TVOFPLTGETTIMES": [P_I32, P_I32, P_F64],
        "TVOFPLTGETHEADERLINE": [P_I32, P_I32, STR],
        "TVOFPLTGETNEXTFLOATS": [P_I32, P_I32, P_I32, P_F64, P_F32],
        "TVOFPLTGETSELECTIONFLOATS": [P_I32, P_I32, P_I32, P_I32, P_I32, P_I32, P_I32, P_F32],
        "TVOFPLTPUTFLOATS": [P_I32, P_F64, P_I32, P_I32, P_F32],
        "TVOFPLTPUTNEXTFLOATS": [P_I32, P_I32, P_I32, P_F32],
        "TVOFPLTDEFINE_5A": [STR, I32, STR, I32, P_I32, P_I32, STR, I32, P_I32, P_I32, STR, I32,
                             P_F64, P_F64],
        "TVOFPLTDEFINE_14A": [STR, I32, STR, I32, P_I32, P_I32, STR, I32, P_I32, P_F64, P_F64],
    }
    for name, args in sig.items():
        fn = getattr(lib, name)
        fn.argtypes = args
        fn.restype = I32


def block(texts, width):
    return b"".join(t.encode("latin-1")[:width].ljust(width) for t in texts)


def value(p, l, t):
    return float(p + 100 * l) + 0.5 * t


def plt_bytes(line4, pars, locs, n_segs, records):
    out = b"".join(s.encode().ljust(40) for s in ("Python run", "", "", line4))
    out += struct.pack("<ii", len(pars), len(locs) if locs else n_segs)
    out += block(pars, 20)
    for ident, name in locs:
        out += struct.pack("<i", ident) + name.encode().ljust(20)
    for t, values in records:
        out += struct.pack("<i%df" % len(values), t, *values)
    return out


def last_error(lib):
    buf = ctypes.create_string_buffer(100)
    lib.TVOFGETLASTERRORMSG(buf, 100)
    return "%d %s" % (lib.TVOFGETLASTERROR(), buf.value.decode(errors="replace"))


def read_foreign_history(lib, folder):
    pars = ["Oxygen (mg/l)", "BOD5 (mg/l)"]
    locs = [(10, "RIVER_0"), (20, "RIVER_1200"), (30, "TRIB_300")]
    records = [(3600 * t, [value(p, l, t) for l in range(3) for p in range(2)]) for t in range(4)]
    path = os.path.join(folder, "py.his")
    with open(path, "wb") as f:
        f.write(plt_bytes("T0: 2026-06-01 00:00:00  (scu=       1s)", pars, locs, 0, records))

    name = path.encode()
    h = I32(lib.TVOFPLTGETDATASET(name, len(name)))
    check(h.value > 0, "open history: " + last_error(lib))
    check(lib.TVOFPLTGETNPARS(ctypes.byref(h)) == 2, "NPars")
    check(lib.TVOFPLTGETNLOCS(ctypes.byref(h)) == 3, "NLocs")
    check(lib.TVOFPLTGETNTIMES(ctypes.byref(h)) == 4, "NTimes")

    n = I32(2)
    names = ctypes.create_string_buffer(2 * 20)
    check(lib.TVOFPLTGETPARS(ctypes.byref(h), ctypes.byref(n), names, 20) != 0, "GETPARS")
    check([names.raw[i:i + 20].decode().strip() for i in (0, 20)] == pars, "parameter names")
    n = I32(3)
    names = ctypes.create_string_buffer(3 * 20)
    lib.TVOFPLTGETLOCS(ctypes.byref(h), ctypes.byref(n), names, 20)
    check([names.raw[i:i + 20].decode().strip() for i in (0, 20, 40)] == [x[1] for x in locs],
          "location names")
    ids = (I32 * 3)()
    lib.TVOFPLTGETINTIDS(ctypes.byref(h), ctypes.byref(n), ids)
    check(list(ids) == [10, 20, 30], "location ids")

    n = I32(4)
    times = (ctypes.c_double * 4)()
    check(lib.TVOFPLTGETTIMES(ctypes.byref(h), ctypes.byref(n), times) != 0, "GETTIMES")
    check(all(abs(times[t] - (JULIAN_2026_06_01 + t / 24)) < 1e-9 for t in range(4)), "times")

    line = I32(1)
    text = ctypes.create_string_buffer(1000)
    lib.TVOFPLTGETHEADERLINE(ctypes.byref(h), ctypes.byref(line), text)
    check(text.value == b"Python run".ljust(40), "header line 1")

    np_, nl = I32(2), I32(3)
    julian = ctypes.c_double()
    vals = (ctypes.c_float * 6)()
    check(lib.TVOFPLTGETNEXTFLOATS(ctypes.byref(h), ctypes.byref(np_), ctypes.byref(nl),
                                   ctypes.byref(julian), vals) != 0, "GETNEXTFLOATS")
    check(list(vals) == records[0][1] and abs(julian.value - JULIAN_2026_06_01) < 1e-9,
          "next floats")

    sel_p, sel_l, sel_t = (I32 * 1)(2), (I32 * 2)(3, 1), (I32 * 2)(4, 2)
    one, two = I32(1), I32(2)
    out = (ctypes.c_float * 4)()
    check(lib.TVOFPLTGETSELECTIONFLOATS(ctypes.byref(h), ctypes.byref(one), sel_p,
                                        ctypes.byref(two), sel_l, ctypes.byref(two), sel_t,
                                        out) != 0, "selection: " + last_error(lib))
    check(list(out) == [value(1, 2, 3), value(1, 0, 3), value(1, 2, 1), value(1, 0, 1)],
          "selection values")
    lib.TVOFPLTCLOSE(ctypes.byref(h))


def read_foreign_map(lib, folder):
    records = [(60 * t, [value(0, s, t) for s in range(5)]) for t in range(3)]
    path = os.path.join(folder, "py.map")
    with open(path, "wb") as f:
        f.write(plt_bytes("T0: 2026/06/01 00:00:00  (scu=      60s)", ["Discharge (m3/s)"], [],
                          5, records))
    name = path.encode()
    h = I32(lib.TVOFPLTGETDATASET(name, len(name)))
    check(h.value > 0, "open map: " + last_error(lib))
    check(lib.TVOFPLTGETNLOCS(ctypes.byref(h)) == 5, "segments")
    n = I32(3)
    times = (ctypes.c_double * 3)()
    lib.TVOFPLTGETTIMES(ctypes.byref(h), ctypes.byref(n), times)
    check(abs(times[2] - (JULIAN_2026_06_01 + 120 * 60 / 86400)) < 1e-9, "map times (scu 60)")
    one, five = I32(1), I32(5)
    segs = (I32 * 5)(1, 2, 3, 4, 5)
    t3 = (I32 * 1)(3)
    out = (ctypes.c_float * 5)()
    lib.TVOFPLTGETSELECTIONFLOATS(ctypes.byref(h), ctypes.byref(one), (I32 * 1)(1),
                                  ctypes.byref(five), segs, ctypes.byref(one), t3, out)
    check(list(out) == records[2][1], "map values")
    lib.TVOFPLTCLOSE(ctypes.byref(h))


def write_through_library(lib, folder):
    path = os.path.join(folder, "lib.his")
    name = path.encode()
    run_ids = block(["Written by the library", "from Python", "third"], 40)
    pars = block(["Oxygen (mg/l)", "Temperature (oC)"], 20)
    locs = block(["A", "B"], 20)
    type_, np_, nl = I32(2), I32(2), I32(2)
    ids = (I32 * 2)(5, 6)
    start, end = ctypes.c_double(JULIAN_2026_06_01), ctypes.c_double(JULIAN_2026_06_01 + 7)
    h = I32(lib.TVOFPLTDEFINE_5A(name, len(name), run_ids, 40, ctypes.byref(type_),
                                 ctypes.byref(np_), pars, 20, ctypes.byref(nl), ids, locs, 20,
                                 ctypes.byref(start), ctypes.byref(end)))
    check(h.value > 0, "define history: " + last_error(lib))
    for t in range(3):
        vals = (ctypes.c_float * 4)(*[value(p, l, t) for l in range(2) for p in range(2)])
        julian = ctypes.c_double(JULIAN_2026_06_01 + t / 24)
        check(lib.TVOFPLTPUTFLOATS(ctypes.byref(h), ctypes.byref(julian), ctypes.byref(np_),
                                   ctypes.byref(nl), vals) != 0, "put floats")
    lib.TVOFPLTCLOSE(ctypes.byref(h))

    data = open(path, "rb").read()
    check(data[0:40] == b"Written by the library".ljust(40), "line 1 bytes")
    check(data[120:160] == b"T0: 2026.06.01 00:00:00  (scu=       1s)", "line 4 bytes")
    check(struct.unpack_from("<ii", data, 160) == (2, 2), "count bytes")
    check(data[168:188] == b"Oxygen (mg/l)".ljust(20), "parameter bytes")
    check(struct.unpack_from("<i20s", data, 208) == (5, b"A".ljust(20)), "location bytes")
    header = 168 + 2 * 20 + 2 * 24
    check(len(data) == header + 3 * 20, "file size")
    for t in range(3):
        rec = struct.unpack_from("<i4f", data, header + 20 * t)
        check(rec[0] == 3600 * t, "record time %d" % t)
        check(list(rec[1:]) == [value(p, l, t) for l in range(2) for p in range(2)],
              "record values %d" % t)

    path = os.path.join(folder, "lib.map")
    name = path.encode()
    segs = I32(3)
    h = I32(lib.TVOFPLTDEFINE_14A(name, len(name), run_ids, 40, ctypes.byref(type_),
                                  ctypes.byref(np_), pars, 20, ctypes.byref(segs),
                                  ctypes.byref(start), ctypes.byref(end)))
    check(h.value > 0, "define map: " + last_error(lib))
    for t in range(2):
        vals = (ctypes.c_float * 6)(*range(6 * t, 6 * t + 6))
        lib.TVOFPLTPUTNEXTFLOATS(ctypes.byref(h), ctypes.byref(np_), ctypes.byref(segs), vals)
    lib.TVOFPLTCLOSE(ctypes.byref(h))
    data = open(path, "rb").read()
    check(len(data) == 208 + 2 * 28, "map size")
    check(struct.unpack_from("<i6f", data, 208 + 28) == (1, 6, 7, 8, 9, 10, 11), "map record 2")


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    lib = ctypes.CDLL(sys.argv[1])
    declare(lib)
    version = ctypes.create_string_buffer(30)
    lib.TVOFGETVERSION(version, 30)
    check(version.value.startswith(b"1.07"), "version")
    check(lib.TVOFGETMAXPARLEN() == 20, "MaxParLen")
    with tempfile.TemporaryDirectory() as folder:
        read_foreign_history(lib, folder)
        read_foreign_map(lib, folder)
        write_through_library(lib, folder)
    if failures:
        print("%d mismatches" % len(failures))
        return 1
    print("ctypes check: all passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
