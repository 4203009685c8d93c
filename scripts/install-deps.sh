#!/usr/bin/env bash
# Installs the Debian packages Halvrick builds, tests and runs with.
# Idempotent: only missing packages are installed.
set -euo pipefail

PACKAGES=(
  build-essential clang cmake ninja-build pkg-config dpkg-dev lintian
  qt6-base-dev qt6-charts-dev qt6-svg-dev qt6-qpa-plugins libqt6svg6
  nlohmann-json3-dev libhowardhinnant-date-dev tzdata
  libx11-dev libx11-xcb-dev libxcb-render0-dev libxcb-screensaver0-dev libxcb-sync-dev
  fonts-quicksand fonts-dejavu-core fonts-noto-color-emoji
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth trayer xdotool x11-utils imagemagick dbus-daemon dbus-x11 python3 python3-dbus python3-gi procps
  desktop-file-utils appstream groff-base faketime
  orca xfwm4 openbox at-spi2-core dbus-bin bsdutils python3-pyatspi gir1.2-atspi-2.0 notification-daemon
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
