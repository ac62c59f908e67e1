#!/usr/bin/env bash
# The batch conversion side by side in one run: a generated history file
# (about 1 GB by default) converted to separated text by the program, by the
# numpy baseline (bench/export_baseline.py, Debian's python3-numpy) and the
# program's output written again with cat; wall time and peak memory of each
# from /usr/bin/time -v, and the ratios.
#
#   bench/export_side_by_side.sh BUILD_DIR [NPAR NLOC NTIMES] [SCRATCH_DIR]
set -euo pipefail
build=${1:?build directory}
npar=${2:-20}
nloc=${3:-2000}
ntimes=${4:-6250}
scratch=${5:-${TMPDIR:-/tmp}/kyd_side_by_side}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$scratch"
source="$scratch/source_${npar}x${nloc}x${ntimes}.his"
[ -f "$source" ] || "$build/bench/export_bench" --make "$source" "$npar" "$nloc" "$ntimes"
cat "$source" > /dev/null  # page cache warm, as for every run below

measure() {  # name, command...
    local name=$1
    shift
    /usr/bin/time -v "$@" 2> "$scratch/$name.time" > /dev/null
    local wall rss
    wall=$(awk -F': ' '/Elapsed/ {n = split($2, p, ":"); s = 0; for (i = 1; i <= n; ++i) s = s * 60 + p[i]; print s}' "$scratch/$name.time")
    rss=$(awk -F': ' '/Maximum resident/ {print int($2 / 1024)}' "$scratch/$name.time")
    printf '%-8s %8.2f s %8d MiB\n' "$name" "$wall" "$rss"
    eval "${name}_wall=$wall"
}

echo "source: $source ($(stat -c %s "$source") bytes)"
measure program env -u DISPLAY "$build/bin/Kyd_View" "/CONVERT:$scratch/program.csv" "$source"
measure numpy /usr/bin/python3 "$here/export_baseline.py" "$source" "$scratch/numpy.csv"
measure cat sh -c "cat '$scratch/program.csv' > '$scratch/cat.csv'"
echo "output: $(stat -c %s "$scratch/program.csv") bytes"
awk -v p="$program_wall" -v n="$numpy_wall" -v c="$cat_wall" \
    'BEGIN { printf "numpy / program %.1fx   program / cat %.1fx\n", n / p, p / c }'
rm -f "$scratch/program.csv" "$scratch/numpy.csv" "$scratch/cat.csv"
