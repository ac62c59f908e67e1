"""A netCDF export as its users' tools see it.

Usage: netcdf_check.py EXPORT.nc EXPORT.csv LOCATION_DIM NAME VARIABLE

Opens the file with xarray, selects VARIABLE at the location NAME by name,
compares every value and time step with the separated text export of the same
selection, and checks the CF rules that tools act on: units that UDUNITS
reads, a featureType only with the coordinates it requires, dimensions in the
order CF asks for, identifiers without a value that is not declared as their
fill value. Prints one line per failure and "OK n values" at the end; the exit
status is 1 when anything failed.
"""
import csv
import ctypes
import math
import sys

import numpy as np
import xarray as xr

failures = []


def check(condition, text):
    if not condition:
        failures.append(text)
    return condition


class Udunits:
    UTF8 = 2

    def __init__(self):
        lib = ctypes.CDLL("libudunits2.so.0")
        lib.ut_read_xml.restype = ctypes.c_void_p
        lib.ut_read_xml.argtypes = [ctypes.c_char_p]
        lib.ut_parse.restype = ctypes.c_void_p
        lib.ut_parse.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        lib.ut_free.argtypes = [ctypes.c_void_p]
        lib.ut_set_error_message_handler(lib.ut_ignore)
        self.lib = lib
        self.system = lib.ut_read_xml(None)
        if not self.system:
            raise RuntimeError("the UDUNITS unit database cannot be read")

    def parses(self, text):
        unit = self.lib.ut_parse(self.system, text.encode("utf-8"), self.UTF8)
        if unit:
            self.lib.ut_free(unit)
        return bool(unit)


def axis_of(raw, dim):
    """T, Z, Y or X for a dimension whose coordinate variable says so, else U."""
    if dim not in raw.variables:
        return "U"
    attrs = raw[dim].attrs
    if attrs.get("axis") in ("T", "Z", "Y", "X"):
        return attrs["axis"]
    name = attrs.get("standard_name", "")
    units = str(attrs.get("units", ""))
    if name == "time" or " since " in units:
        return "T"
    if name == "latitude" or units.startswith("degrees_north"):
        return "Y"
    if name == "longitude" or units.startswith("degrees_east"):
        return "X"
    if "positive" in attrs:
        return "Z"
    return "U"


def check_cf(raw, udunits):
    for name, var in raw.variables.items():
        units = var.attrs.get("units")
        if units is not None:
            check(udunits.parses(str(units)), f"{name}: units {units!r} are no UDUNITS units")
        # Other dimensions come before the space and time axes, and these run T, Z, Y, X.
        axes = [axis_of(raw, d) for d in var.dims]
        spatial = [a for a in axes if a != "U"]
        check(axes == ["U"] * (len(axes) - len(spatial)) + spatial, f"{name}: dimensions {var.dims} out of order")
        check(spatial == sorted(spatial, key="TZYX".index), f"{name}: dimensions {var.dims} not T, Z, Y, X")
        fill = var.attrs.get("_FillValue")
        if name.endswith("_id") and np.issubdtype(var.dtype, np.integer):
            negative = set(int(v) for v in var.values if v < 0)
            check(negative <= ({int(fill)} if fill is not None else set()),
                  f"{name}: values {sorted(negative)} are not its declared _FillValue {fill}")
    feature = raw.attrs.get("featureType")
    if feature is not None:
        names = {str(v.attrs.get("standard_name")) for v in raw.variables.values()}
        roles = {str(v.attrs.get("cf_role")) for v in raw.variables.values()}
        check({"latitude", "longitude"} <= names, f"featureType {feature} without latitude and longitude")
        check(str(feature).lower() + "_id" in roles, f"featureType {feature} without its cf_role variable")


def check_values(ds, csv_file, loc_dim, name, variable):
    check(loc_dim in ds.indexes, f"no index of the {loc_dim} dimension")
    try:
        selected = ds[variable].sel({loc_dim: name})
        check(selected.dims == ("time",), f"{variable} at {name}: dimensions {selected.dims}")
    except KeyError as e:
        check(False, f"{variable}.sel({loc_dim}={name!r}) raises KeyError {e}")
        return 0
    with open(csv_file, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f))
    pars, locs, steps = rows[3], rows[4], rows[5:]
    times = [str(t)[:19].replace("T", " ") for t in ds["time"].values]
    check(times == [r[0] for r in steps], "the time steps differ from the separated text's")
    by_long_name = {ds[v].attrs.get("long_name"): v for v in ds.data_vars}
    compared = 0
    for c in range(1, len(pars)):
        if not check(pars[c] in by_long_name, f"no variable for {pars[c]!r}"):
            continue
        var = ds[by_long_name[pars[c]]]
        fill = float(np.float32(var.encoding["_FillValue"]))
        series = var.sel({loc_dim: locs[c]}).values
        for t, row in enumerate(steps):
            text = row[c]
            want = float(np.float32(float(text)))
            got = float(series[t])
            if want == fill or math.isnan(want):
                ok = math.isnan(got)
            else:
                ok = got == want
            check(ok, f"{pars[c]} at {locs[c]}, {row[0]}: {got} in the file, {text} in the text")
            compared += 1
    return compared


def main():
    nc_file, csv_file, loc_dim, name, variable = sys.argv[1:6]
    udunits = Udunits()
    with xr.open_dataset(nc_file, decode_cf=False) as raw:
        check_cf(raw, udunits)
    with xr.open_dataset(nc_file) as ds:
        compared = check_values(ds, csv_file, loc_dim, name, variable)
    for text in failures[:40]:
        print("FAIL", text)
    if failures:
        sys.exit(1)
    print("OK", compared, "values")


main()
