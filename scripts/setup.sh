#!/usr/bin/env bash
# Installs what building, testing and running the viewer need (Debian 12).
set -euo pipefail
SUDO=""
if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
    g++ cmake ninja-build pkg-config python3 python3-numpy \
    qt6-base-dev libqt6svg6-dev qt6-qpa-plugins fonts-dejavu-core \
    libqcustomplot-dev locales qt6-translations-l10n \
    libsqlite3-dev libshp-dev mdbtools-dev libnetcdf-dev libxlsxwriter-dev netcdf-bin python3-openpyxl \
    libgtest-dev libgmock-dev libbenchmark-dev python3-aiosmtpd \
    python3-xarray python3-netcdf4 libudunits2-0 \
    clang libclang-rt-dev llvm \
    xvfb xauth imagemagick

# Locales the tests run exports under (decimal comma, month-first dates).
missing_locales=""
for loc in en_US nl_NL de_DE; do
    if ! locale -a 2>/dev/null | grep -qi "^${loc}\.utf-\?8$"; then
        missing_locales="$missing_locales $loc"
    fi
done
if [ -n "$missing_locales" ]; then
    for loc in $missing_locales; do
        if ! grep -q "^${loc}.UTF-8 UTF-8" /etc/locale.gen 2>/dev/null; then
            echo "${loc}.UTF-8 UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
        fi
    done
    $SUDO locale-gen
fi
