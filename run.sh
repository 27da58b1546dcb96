#!/usr/bin/env bash
# Installs what is missing, builds the program (kasse, its companion palvenor
# and the staged program folder, no tests) and starts the till on its program
# folder (build/release/program, with the shipped databases).
set -euo pipefail
cd "$(dirname "$0")"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found (DISPLAY is not set)." >&2
  echo "Start the till under a virtual display instead:" >&2
  echo "  xvfb-run -a -s '-screen 0 1024x768x24' ./run.sh" >&2
  exit 1
fi
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
exec build/release/program/kasse "$@"
