#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need. Idempotent.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config mold
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql
  qt6-charts-dev qt6-pdf-dev qt6-httpserver-dev qt6-websockets-dev libqt6opengl6-dev
  qt6-multimedia-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
  libgl-dev libxkbcommon-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  zlib1g-dev libjpeg62-turbo-dev libminizip-dev libssl-dev
  libcurl4-openssl-dev liblog4cxx-dev libxlsxwriter-dev libnats-dev
  libsqlite3-dev sqlite3
  libsane-dev
  qt6-declarative-dev
  libfontconfig-dev
  libical-dev
  nats-server postgresql
  xvfb xauth fonts-dejavu-core fonts-liberation2 qt6-image-formats-plugins
  python3 util-linux
  python3-pyftpdlib python3-openssl
  python3-openpyxl python3-aiosmtpd unzip poppler-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
