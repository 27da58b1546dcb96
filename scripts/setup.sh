#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12; silent when
# everything is already there. "setup.sh --list" prints the list, one a line.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-odbc odbc-postgresql
  qt6-serialport-dev qt6-charts-dev libqt6opengl6-dev qt6-image-formats-plugins libgl-dev
  libcups2-dev libzip-dev libsqlite3-dev
  postgresql cups cups-client socat xvfb xauth openbox qt6-translations-l10n libxml2-utils unzip poppler-utils fonts-dejavu-core
)
if [ "${1:-}" = "--list" ]; then printf '%s\n' "${PACKAGES[@]}"; exit 0; fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Install them as root, then try again:" >&2
  echo "  sudo apt-get install --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
if ! command -v apt-get >/dev/null; then
  echo "apt-get not found: this script installs on Debian 12. Missing: ${missing[*]}" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
# The package starts system services we do not need; tests start their own.
exit 0
