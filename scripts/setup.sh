#!/usr/bin/env bash
# Installs what building, testing and running the viewer need (Debian 12).
set -euo pipefail
SUDO=""
if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
    g++ cmake ninja-build pkg-config python3 \
    qt6-base-dev qt6-charts-dev libqt6svg6-dev qt6-qpa-plugins fonts-dejavu-core \
    libsqlite3-dev libshp-dev mdbtools-dev \
    libgtest-dev libgmock-dev libbenchmark-dev \
    xvfb xauth imagemagick
