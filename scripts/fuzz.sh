#!/usr/bin/env bash
# Builds the fuzzing harnesses (tests/fuzz) with clang, libFuzzer and the address and
# undefined-behaviour sanitizers, and runs each of them (or only TARGET) for SECONDS seconds.
#
#     bash scripts/fuzz.sh [TARGET] [SECONDS]      (TARGET "all" or e.g. zevozuv_fuzz; 10 s)
#
# Installs nothing: scripts/setup.sh provides clang and its runtime libraries. The build goes
# to build-fuzz/ (or $KYD_FUZZ_BUILD_DIR), with $KYD_FUZZ_JOBS parallel jobs (default: all
# processors). Per harness: the seeds made afresh in <build>/seeds/<harness>, the corpus it grew
# in <build>/corpus/<harness> (kept from run to run), its output in <build>/logs/<harness>.log
# and any input that made it fail in <build>/crashes/<harness>/. Prints per harness its
# executions per second and whether it failed; the exit status is non-zero when any did.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"
TARGET="${1:-all}"
SECONDS_EACH="${2:-10}"
BUILD_DIR="${KYD_FUZZ_BUILD_DIR:-build-fuzz}"
JOBS="${KYD_FUZZ_JOBS:-$(nproc)}"
HARNESSES=(zevozuv_fuzz tarvokyd_fuzz fixedformat_fuzz dbf_fuzz kyd_fuzz tabledb_fuzz mdb_fuzz
           slab_fuzz sql_fuzz datetext_fuzz language_fuzz settings_fuzz template_fuzz
           commandline_fuzz)

if ! command -v clang++ >/dev/null || ! command -v clang >/dev/null; then
    echo "fuzz.sh: clang is missing; run scripts/setup.sh first" >&2
    exit 2
fi
if [ "$TARGET" != "all" ] && [[ ! " ${HARNESSES[*]} " =~ " $TARGET " ]]; then
    echo "fuzz.sh: unknown harness '$TARGET' (one of: ${HARNESSES[*]})" >&2
    exit 2
fi
if ! [[ "$SECONDS_EACH" =~ ^[0-9]+$ ]] || [ "$SECONDS_EACH" -lt 1 ]; then
    echo "fuzz.sh: SECONDS must be a whole number of at least 1" >&2
    exit 2
fi

# Coverage and the sanitizers in every library; libFuzzer's main only in the harnesses (their
# CMakeLists adds -fsanitize=fuzzer). The shared libraries refuse undefined symbols when linked
# (-Wl,--no-undefined), but sanitized code calls into the sanitizer runtime, which only the
# executable carries: "-z undefs", placed last on every link line through the standard
# libraries, allows that for this build only.
SANITIZE="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
FLAGS="$SANITIZE -fno-omit-frame-pointer -gline-tables-only"
GENERATOR=()
if command -v ninja >/dev/null; then GENERATOR=(-G Ninja); fi
if [ -f "$BUILD_DIR/CMakeCache.txt" ]; then GENERATOR=(); fi  # the generator stays the first one
cmake -S . -B "$BUILD_DIR" "${GENERATOR[@]}" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="$FLAGS" -DCMAKE_CXX_FLAGS="$FLAGS" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_CXX_STANDARD_LIBRARIES="-Wl,-z,undefs" \
    -DKYD_FUZZ=ON -DKYD_BUILD_TESTS=OFF -DKYD_BUILD_BENCH=OFF >/dev/null
if [ "$TARGET" = "all" ]; then
    cmake --build "$BUILD_DIR" --target fuzzers -j"$JOBS"
    RUN=("${HARNESSES[@]}")
else
    cmake --build "$BUILD_DIR" --target "$TARGET" -j"$JOBS"
    RUN=("$TARGET")
fi

BUILD_ABS="$(cd "$BUILD_DIR" && pwd)"
rm -rf "$BUILD_ABS/seeds"
python3 tests/fuzz/make_seeds.py "$ROOT" "$BUILD_ABS/seeds"

# The harnesses' own files go to a folder of this run (in memory where possible); a harness
# that fails leaves them behind, so the folder is removed here.
SCRATCH="$(mktemp -d /dev/shm/kyd-fuzz.XXXXXX 2>/dev/null || mktemp -d)"
trap 'rm -rf "$SCRATCH"' EXIT
export KYD_FUZZ_SCRATCH="$SCRATCH"
export QT_QPA_PLATFORM=offscreen
# A sanitizer finding ends the harness with a report; leaks count as findings.
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

failed=0
printf '%-18s %12s %12s  %s\n' harness "exec/s" runs result
for harness in "${RUN[@]}"; do
    corpus="$BUILD_ABS/corpus/$harness"
    crashes="$BUILD_ABS/crashes/$harness"
    log="$BUILD_ABS/logs/$harness.log"
    mkdir -p "$corpus" "$crashes" "$(dirname "$log")"
    status=0
    (cd "$SCRATCH" && "$BUILD_ABS/fuzz/$harness" -max_total_time="$SECONDS_EACH" \
        -timeout=25 -rss_limit_mb=2560 -print_final_stats=1 \
        -artifact_prefix="$crashes/" "$corpus" "$BUILD_ABS/seeds/$harness") >"$log" 2>&1 ||
        status=$?
    speed="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)"
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
    if [ "$status" -eq 0 ]; then
        result="no failure"
    else
        failed=1
        artifact="$(ls -t "$crashes" 2>/dev/null | head -1)"
        result="FAILED (status $status${artifact:+, input $crashes/$artifact}; log $log)"
    fi
    printf '%-18s %12s %12s  %s\n' "$harness" "${speed:--}" "${runs:--}" "$result"
done
exit "$failed"
