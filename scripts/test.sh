#!/usr/bin/env bash
# Sets everything up, builds and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
BUILD_DIR="${KYD_BUILD_DIR:-build}"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)" --timeout 600
# A short run of every fuzzing harness on its seeds (a clang build of its own in build-fuzz/):
# a reader change that crashes on them fails here.
bash scripts/fuzz.sh all "${KYD_FUZZ_SECONDS:-10}"
