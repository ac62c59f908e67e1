#!/usr/bin/env bash
# Sets everything up, builds, and runs the viewer on the bundled sample data.
# Without a display the viewer runs on a virtual one for a few seconds and a
# screenshot of it is saved to build/out/Kyd_View.png.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
BUILD_DIR="${KYD_BUILD_DIR:-build}"
SAMPLE="samples/data/river.his"
ARGS=(/lm)
[ -f "$SAMPLE" ] && ARGS+=("$SAMPLE")
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "$BUILD_DIR/bin/Kyd_View" "${ARGS[@]}"
fi
mkdir -p "$BUILD_DIR/out"
SHOT="$(pwd)/$BUILD_DIR/out/Kyd_View.png"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    "$1" "${@:3}" &
    pid=$!
    sleep 3
    import -window root "$2"
    kill $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
' run "$BUILD_DIR/bin/Kyd_View" "$SHOT" "${ARGS[@]}"
echo "Screenshot of the viewer: $SHOT"
