#!/usr/bin/env bash
# Sets everything up, builds, and runs the viewer on the bundled sample data.
# Without a display it runs the batch conversion of the sample history file
# to separated text instead (build/out/river.csv).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
BUILD_DIR="${KYD_BUILD_DIR:-build}"
SAMPLE="samples/data/river.his"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "$BUILD_DIR/bin/Kyd_View" /lm "$SAMPLE"
fi
mkdir -p "$BUILD_DIR/out"
TARGET="$BUILD_DIR/out/river.csv"
"$BUILD_DIR/bin/Kyd_View" "/CONVERT:$TARGET" "$SAMPLE"
echo "Converted $SAMPLE to $TARGET ($(wc -l < "$TARGET") lines):"
head -n 5 "$TARGET"
