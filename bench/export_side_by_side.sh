#!/usr/bin/env bash
# The batch conversion side by side in one run, wall time and peak memory of
# each from /usr/bin/time -v, output size and rate, and the ratios:
# - separated text: a generated history file (about 1 GB by default)
#   converted by the program, by the numpy baseline (bench/export_baseline.py,
#   Debian's python3-numpy) and the program's output written again with cat;
# - tables: a smaller history file (100 MB by default: a tabular dBase table
#   of it stays within the 2 GB of a dBase file) converted to separated text
#   (the rate a dBase table is to match), to a dBase table (with cat of it) and
#   to a database file, and the same rows inserted by a Python sqlite3 script
#   (bench/table_baseline.py).
#
#   bench/export_side_by_side.sh BUILD_DIR [NPAR NLOC NTIMES] [SCRATCH_DIR]
#
# Environment: PARTS ("text tables" by default), TABLE_SIZE ("10 500 5000"),
# BEFORE (another Kyd_View, e.g. an earlier build, whose table conversions are
# measured beside the program's).
set -euo pipefail
build=${1:?build directory}
npar=${2:-20}
nloc=${3:-2000}
ntimes=${4:-6250}
scratch=${5:-${TMPDIR:-/tmp}/kyd_side_by_side}
parts=${PARTS:-text tables}
read -r tpar tloc ttimes <<< "${TABLE_SIZE:-10 500 5000}"
before=${BEFORE:-}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$scratch"

source_file() {  # npar nloc ntimes: the generated history file, page cache warm
    local file="$scratch/source_$1x$2x$3.his"
    [ -f "$file" ] || "$build/bench/export_bench" --make "$file" "$1" "$2" "$3" > /dev/null
    cat "$file" > /dev/null
    echo "$file"
}

measure() {  # name, output file, command...
    local name=$1 output=$2
    shift 2
    rm -f "$output"
    /usr/bin/time -v "$@" 2> "$scratch/$name.time" > /dev/null
    local wall rss bytes rate
    wall=$(awk -F': ' '/Elapsed/ {n = split($2, p, ":"); s = 0; for (i = 1; i <= n; ++i) s = s * 60 + p[i]; print s}' "$scratch/$name.time")
    rss=$(awk -F': ' '/Maximum resident/ {print int($2 / 1024)}' "$scratch/$name.time")
    bytes=$(stat -c %s "$output" 2> /dev/null || echo 0)
    rate=$(awk -v b="$bytes" -v w="$wall" 'BEGIN { print (w > 0 ? b / 1e6 / w : 0) }')
    printf '%-12s %8.2f s %7d MiB %9.1f MB %8.1f MB/s\n' "$name" "$wall" "$rss" \
        "$(awk -v b="$bytes" 'BEGIN { print b / 1e6 }')" "$rate"
    eval "${name}_wall=$wall"
    eval "${name}_rate=$rate"
}

printf '%-12s %10s %11s %12s %13s\n' "" "wall" "peak memory" "output" "rate"
if [[ " $parts " == *" text "* ]]; then
    source=$(source_file "$npar" "$nloc" "$ntimes")
    echo "separated text of $source ($(stat -c %s "$source") bytes)"
    measure program "$scratch/program.csv" env -u DISPLAY "$build/bin/Kyd_View" "/CONVERT:$scratch/program.csv" "$source"
    measure numpy "$scratch/numpy.csv" /usr/bin/python3 "$here/export_baseline.py" "$source" "$scratch/numpy.csv"
    measure cat "$scratch/cat.csv" sh -c "cat '$scratch/program.csv' > '$scratch/cat.csv'"
    awk -v p="$program_wall" -v n="$numpy_wall" -v c="$cat_wall" \
        'BEGIN { printf "numpy / program %.1fx   program / cat %.1fx\n", n / p, p / c }'
    rm -f "$scratch/program.csv" "$scratch/numpy.csv" "$scratch/cat.csv"
fi

if [[ " $parts " == *" tables "* ]]; then
    source=$(source_file "$tpar" "$tloc" "$ttimes")
    echo "tables of $source ($(stat -c %s "$source") bytes)"
    measure csv "$scratch/table.csv" env -u DISPLAY "$build/bin/Kyd_View" "/CONVERT:$scratch/table.csv" "$source"
    rm -f "$scratch/table.csv"
    measure dbf "$scratch/table.dbf" env -u DISPLAY "$build/bin/Kyd_View" "/CONVERT:$scratch/table.dbf" "$source"
    measure dbf_cat "$scratch/cat.dbf" sh -c "cat '$scratch/table.dbf' > '$scratch/cat.dbf'"
    rm -f "$scratch/cat.dbf"
    if [ -n "$before" ]; then
        measure dbf_before "$scratch/before.dbf" env -u DISPLAY "$before" "/CONVERT:$scratch/before.dbf" "$source"
        cmp -s "$scratch/table.dbf" "$scratch/before.dbf" && echo "dbf: the same bytes as before" ||
            echo "dbf: NOT the same bytes as before"
        rm -f "$scratch/before.dbf"
    fi
    rm -f "$scratch/table.dbf"
    measure mdb "$scratch/table.mdb" env -u DISPLAY "$build/bin/Kyd_View" "/CONVERT:$scratch/table.mdb" "$source"
    rm -f "$scratch/table.mdb"
    if [ -n "$before" ]; then
        measure mdb_before "$scratch/before.mdb" env -u DISPLAY "$before" "/CONVERT:$scratch/before.mdb" "$source"
        rm -f "$scratch/before.mdb"
    fi
    measure sqlite3_py "$scratch/baseline.db" /usr/bin/python3 "$here/table_baseline.py" "$source" "$scratch/baseline.db"
    rm -f "$scratch/baseline.db"
    awk -v d="$dbf_rate" -v c="$csv_rate" -v m="$mdb_wall" -v p="$sqlite3_py_wall" \
        'BEGIN { printf "dbf rate / csv rate %.1fx   sqlite3_py / mdb %.1fx\n", d / c, p / m }'
    if [ -n "$before" ]; then
        awk -v d="$dbf_wall" -v db="$dbf_before_wall" -v m="$mdb_wall" -v mb="$mdb_before_wall" \
            'BEGIN { printf "before / now: dbf %.1fx   mdb %.1fx\n", db / d, mb / m }'
    fi
fi
