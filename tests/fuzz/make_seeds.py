#!/usr/bin/env python3
"""Writes the seed corpora of the fuzzing harnesses: small, valid inputs of every kind each
harness reads (written here from the file formats, or cut from the bundled sample data), and a
few damaged ones. A harness starts from these and mutates them.

    make_seeds.py SOURCE_ROOT OUT_DIR

makes OUT_DIR/<harness>/<seed> for every harness."""

import os
import sqlite3
import struct
import sys

ROOT, OUT = sys.argv[1], sys.argv[2]
SAMPLES = os.path.join(ROOT, "samples", "data")


def put(harness, name, data):
    folder = os.path.join(OUT, harness)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def read(*parts):
    with open(os.path.join(ROOT, *parts), "rb") as f:
        return f.read()


# --- history and map files ---------------------------------------------------------------

def padded(text, width):
    return text.encode("latin-1")[:width].ljust(width, b" ")


def plt_file(pars, locs=None, segments=0, records=2, t0="T0: 2026.06.01 00:00:00  (scu=    3600s)",
             lines=("Seed run", "second line", "")):
    """A history file (locs: [(id, name)]) or a map file (segments), records at 0, 1, 2, ..."""
    n_locs = len(locs) if locs is not None else segments
    out = b"".join(padded(line, 40) for line in (*lines, t0))
    out += struct.pack("<ii", len(pars), n_locs)
    out += b"".join(padded(p, 20) for p in pars)
    for loc_id, name in locs or []:
        out += struct.pack("<i", loc_id) + padded(name, 20)
    for t in range(records):
        out += struct.pack("<i", t)
        out += b"".join(struct.pack("<f", 0.5 * t + 10 * l + p)
                        for l in range(n_locs) for p in range(len(pars)))
    return out


def header_and_records(data, records, is_map):
    """The header and the first records of a history or map file."""
    n_pars, n_locs = struct.unpack_from("<ii", data, 160)
    header = 168 + 20 * n_pars + (0 if is_map else 24 * n_locs)
    return data[:header + records * (4 + 4 * n_pars * n_locs)]


HIS = plt_file(["Discharge (m3/s)", "Oxygen [mg/l]"], locs=[(1, "RIVER_0"), (12, "RIVER_1200")],
               records=3)
MAP = plt_file(["Salinity", "Temperature (oC)"], segments=3, records=2,
               t0="T0: 2026.06.01 00:00:00  (scu=   86400s)")
DSC = "[Parameters]\r\n1=River discharge\r\n2=Dissolved oxygen\r\n[Locations]\r\n1=Upstream\r\n"
SAMPLE_HIS = header_and_records(read("samples", "data", "river.his"), 3, False)
SAMPLE_MAP = header_and_records(read("samples", "data", "river.map"), 2, True)
SAMPLE_DSC = read("samples", "data", "river.his.dsc")

for harness, suffix in (("zevozuv_fuzz", b"#DSC#\n"), ("tarvokyd_fuzz", b"#PAT#\n")):
    put(harness, "history", HIS)
    put(harness, "map", MAP)
    put(harness, "sample_history", SAMPLE_HIS)
    put(harness, "sample_map", SAMPLE_MAP)
    put(harness, "header_only", header_and_records(HIS, 0, False))
    put(harness, "cut_record", HIS[:-3])
    put(harness, "huge_counts", HIS[:160] + struct.pack("<ii", 0x7FFFFFFF, 2) + HIS[168:])
    put(harness, "odd_time_unit",
        plt_file(["A"], locs=[(-5, "X")], t0="T0: 9999.12.31 23:59:59  (scu=-2147483648s)"))
put("zevozuv_fuzz", "history_descriptions", HIS + b"#DSC#\n" + DSC.encode())
put("zevozuv_fuzz", "sample_descriptions", SAMPLE_HIS + b"#DSC#\n" + SAMPLE_DSC)
put("tarvokyd_fuzz", "history_pattern", HIS + b"#PAT#\nriver_1*")
put("tarvokyd_fuzz", "units_pattern", SAMPLE_HIS + b"#PAT#\n*(m?/s)*")

# The slab reader: 8 bytes of settings, then one or two files.
put("slab_fuzz", "one_file", bytes([3, 2, 3, 0x15]) + struct.pack("<I", 0x9E3779B9) + HIS)
put("slab_fuzz", "two_files",
    bytes([4, 3, 5, 0x2A]) + struct.pack("<I", 12345) + HIS + b"#2ND#\n" +
    plt_file(["Oxygen [mg/l]", "BOD"], locs=[(12, "RIVER_1200"), (30, "RIVER_3000")], records=4))
put("slab_fuzz", "sample", bytes([7, 7, 7, 0xFF]) + struct.pack("<I", 7) + SAMPLE_HIS + b"#2ND#\n" +
    SAMPLE_MAP)

# --- fixed-format text files --------------------------------------------------------------

def fixed_line(par, loc, when, value):
    return par.ljust(20) + loc.ljust(20) + when.ljust(19) + value + "\r\n"


FIX = ("Seed fixed-format file\r\nsecond line\r\n" +
       "Parameter           Location            Date and time       Value\r\n" +
       fixed_line("BOD", "Loc A", "2001-01-01 00:00:00", "3") +
       fixed_line("COD", "Loc B", "2001-01-01 01:00:00", "  1.5E+3") +
       "\r\n" + fixed_line("BOD", "Loc B", "2001-01-01 01:00:00", "abc") +
       fixed_line("Zuurstof (mg/l)", "Ümlaut", "2001-13-45 25:61:61", "-0.25"))
put("fixedformat_fuzz", "small", FIX)
put("fixedformat_fuzz", "sample_head",
    b"".join(read("samples", "data", "river.fix").splitlines(keepends=True)[:40]))
put("fixedformat_fuzz", "short_lines", "a\nb\nc\nP\nPL\n" + "x" * 70 + "\r")

# --- dBase tables -------------------------------------------------------------------------

def dbf(fields, rows):
    """A dBase III table: fields [(name, type, length, decimals)], rows of texts."""
    record_length = 1 + sum(f[2] for f in fields)
    header_length = 32 + 32 * len(fields) + 1
    out = struct.pack("<BBBBIHH20x", 3, 126, 1, 1, len(rows), header_length, record_length)
    for name, kind, length, decimals in fields:
        out += name.encode().ljust(11, b"\0") + kind.encode() + b"\0" * 4
        out += struct.pack("<BB14x", length, decimals)
    out += b"\r"
    for row in rows:
        out += b" "
        for (name, kind, length, decimals), value in zip(fields, row):
            text = value.encode("latin-1")
            out += text.rjust(length) if kind == "N" else text.ljust(length)
    return out + b"\x1a"


DBF_FIELDS = [("SUBST", "C", 20, 0), ("STAT", "C", 20, 0), ("DATE", "D", 8, 0),
              ("TIME", "N", 6, 0), ("VALUE", "N", 20, 6)]
put("dbf_fuzz", "small", dbf(DBF_FIELDS, [
    ("BOD", "Loc A", "20010101", "0", "1.5"),
    ("BOD", "Loc B", "20010101", "1230", "2.5"),
    ("COD", "Loc A", "20010102", "", "-3.25"),
    ("It's \"odd\"", "[B], C", "19991231", "2359", "1e300")]))
put("dbf_fuzz", "no_time", dbf([f for f in DBF_FIELDS if f[0] != "TIME"],
                               [("BOD", "Loc A", "20010101", "4")]))
put("dbf_fuzz", "bad_dates", dbf(DBF_FIELDS, [("P", "L", "20011340", "9999", "x"),
                                              ("P", "L", "        ", "-1", "")]))

# --- interface files ----------------------------------------------------------------------

KYD = [
    ("tabular", "TABULAR", "river.db", "Results", ";", "Parameter", "Location", "Date", "Time",
     "Value"),
    ("tabular_no_time", "TABULAR", "river.db", "Results", ";", "Parameter", "Location", "Date",
     "", "Value"),
    ("matrixpar", "MATRIXPAR", "river.db", "ByPar", ";", "", "Location", "Date", "Time",
     '"BOD","COD"'),
    ("matrixloc", "MATRIXLOC", "river.db", "ByLoc", ";", "Parameter", "", "Date", "Time",
     '"Loc A","Loc B"'),
    ("matrixtim", "MATRIXTIM", "river.db", "Results", ";", "Parameter", "Location", "", "",
     "2026-01-01,2026/01/02 12:00"),
    ("ram", "RAM3", "river.db", "ByLoc", ";", "Parameter", "", "Date", "Time", "Loc A,Loc B"),
    ("dbase", "TABULAR", "dbase", "river", "dBase IV;", "SUBST", "STAT", "DATE", "TIME", "VALUE"),
    ("odd_names", "tabular", "river.db", "Results]", ";", "Par]]am[eter", "Loc'ation",
     "Da\"te", "#2001/01/01#", "Value;"),
]
for name, kind, database, table, source, par, loc, date, tim, val in KYD:
    put("kyd_fuzz", name,
        f"[General]\r\nInfo=Seed {name}\r\nType={kind}\r\nDatabase={database}\r\nTable={table}\r\n"
        f"Source={source}\r\nParField={par}\r\nLocField={loc}\r\nDateField={date}\r\n"
        f"TimField={tim}\r\nValField={val}\r\n")
put("kyd_fuzz", "zr", "[General]\nType=ZR\nDatabase=river.db\nTable=Results\nSource=;\n")

# --- database files -----------------------------------------------------------------------

def sqlite_bytes(script):
    path = os.path.join(OUT, ".seed.db")
    if os.path.exists(path):
        os.remove(path)
    connection = sqlite3.connect(path)
    connection.executescript(script)
    connection.commit()
    connection.close()
    with open(path, "rb") as f:
        data = f.read()
    os.remove(path)
    return data


put("tabledb_fuzz", "created", sqlite_bytes(
    'PRAGMA page_size=512; PRAGMA application_id=1264141396;'
    'CREATE TABLE "Results" ("Parameter" TEXT(40), "Location" TEXT(40), "Date" DATETIME,'
    ' "Time" SMALLINT, "Value" DOUBLE, "Flag" BIT, "Note" MEMO);'
    "INSERT INTO Results VALUES ('BOD','Loc A','2026-01-01 00:00:00.000',0,1.5,1,'x'),"
    " ('COD','Loc ]B','9999-12-31 23:59:59.999',1230,NULL,0,NULL),"
    " ('pH','12','0100-01-01 00:00:00.000',NULL,-1e308,NULL,'');"
    'CREATE TABLE "Old days" ("When" DATETIME, "N" INTEGER); INSERT INTO "Old days" VALUES'
    " (36892.5, 1), (-1.25, 2), ('not a date', 3);"))
put("tabledb_fuzz", "empty_table", sqlite_bytes(
    'PRAGMA page_size=512; CREATE TABLE "a""b" ("x]y" REAL);'))
put("mdb_fuzz", "desktop_file", read("platform", "tabledb", "tests", "data", "DateTestDatabase.mdb"))

# --- statements and date texts ------------------------------------------------------------

for i, statement in enumerate([
        "SELECT DISTINCT [Parameter] FROM [Results] ORDER BY [Parameter]",
        "SELECT * FROM [Results] WHERE [Date] = #2026/01/01 06:00:00# AND [Location] IN "
        "(\"Loc A\", 'Loc ''B''')",
        "SELECT [Loc A], [a]]b], `x\"y` FROM [Loc A] WHERE [Time]=1230;  ",
        "SELECT #01/31/2001#1, 'a'2, \"b\"E3 FROM Results WHERE Value > 1E+5",
        "SELECT * FROM Results -- 'text in a comment'\n WHERE Value = 'x'",
        "SELECT DISTINCT Date, Time FROM Results WHERE (Date >= #12:30:00# OR Date < #2026-1-2#)",
]):
    put("sql_fuzz", f"statement{i}", statement)

for i, (number, text) in enumerate([
        (36892.5, "2001-01-01 12:00:00"), (-1.25, "31/12/1899"), (1e300, "Jan 31, 2023"),
        (float("nan"), "2023-02-30"), (2958465.99999, "yyyy-mm-dd hh:nn:ss"),
        (0.0, '"Date" dddd, mmmm d yyyy \\h h:mm AM/PM'), (-657434.0, "0.00 %"),
        (12345.678, "#,##0.000"), (0.5, "12:30:00 PM"), (1.0, "%Y-%m-%d %H:%M:%S"),
        (2.5, "9999-12-31T23:59:59.9995"), (3.0, "  1.5D3xyz")]):
    put("datetext_fuzz", f"text{i}", struct.pack("<d", number) + text.encode())

# --- language, settings, templates, command lines -----------------------------------------

put("language_fuzz", "shipped", read("viewer", "translation", "Kyd_View.lng"))
put("language_fuzz", "small",
    '-1,"Version","1.0"\r\n-99,3,"Base","English","Nederlands"\r\n-98,3,True,False,#TRUE#\r\n'
    '1,"&File","","&Bestand"\r\n2,"Exit","",""\r\n3,"Path %1 not found","","Pad %1 niet"\r\n'
    '4,"12",,"twaalf"\r\n5,"unterminated\r\n')
put("language_fuzz", "odd", '-99,1e9,"A"\n-98,-5\n-1,"Version",0.5\n')

put("settings_fuzz", "shipped", read("viewer", "shell", "Kyd_View.default.ini"))
put("settings_fuzz", "small",
    "; comment\r\n[General]\r\nDateFormat = \"yyyy-mm-dd hh:mm\"\r\nKey=\r\n[ Options ]\r\n"
    "DirectGraph=True\r\nListIndex1='  1 '\r\nListIndex1=2\r\nnot a key\r\n[general]\r\nX=1\r")
put("settings_fuzz", "no_line_end", "[A]\nk=v\n[B]\nk2=-2147483649 apples")
put("settings_fuzz", "templates", read("viewer", "shell", "templates", "RuRuvevi.ini"))

for name in ("Default", "Tim", "LocXY"):
    put("template_fuzz", name, read("viewer", "shell", "templates", name + ".tee"))
put("template_fuzz", "small",
    '{"format":"kyd-chart-template","version":1,"layout":{"kind":"kyd-chart-layout",'
    '"header":["Head"],"legendPosition":9,"axes":[{"side":3,"logarithmic":true,"minimum":-1}],'
    '"customAxes":[{"side":1}],"series":[{"name":"S1","type":3,"color":"#ff0000",'
    '"penWidth":1e9,"pointSize":-4,"verticalAxis":"custom0","x":[1,2],"y":[3]},{}]}}')

for i, line in enumerate([
        '/KYDINI:"/tmp/my dir/Kyd.ini" /CONVSEL:out.csv /lm run1.his "/tmp/my dir/run 2.his"',
        "/DEBUG /INI:chart.ini /NUMID a.his /m /ali:Names.ALI b.his /l c.his /LNK:x /LM d.his",
        '/CONVERT:"out file.nc" /DIR:/nonexistent/folder river.his',
        "run.his\0/CONVERT:out put.csv\0with blank.map\0/DIR:.",
        '/DRIVE "unterminated /debug',
]):
    put("commandline_fuzz", f"line{i}", line)
