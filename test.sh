#!/usr/bin/env bash
# ./test.sh         builds the dev preset (ASan + UBSan) and runs every test
# ./test.sh bench   runs the benchmarks (ctest label "bench") on a release build
# ./test.sh long    runs the long robustness runs (ctest label "long") on the dev build
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh

if [ "${1:-}" = "bench" ]; then
  cmake --preset release >/dev/null
  scripts/check-packages.sh build/release
  cmake --build --preset bench
  ctest --test-dir build/release -L bench --output-on-failure -V
  exit $?
fi

cmake --preset dev >/dev/null
scripts/check-packages.sh build/dev
cmake --build --preset dev
if [ "${1:-}" = "long" ]; then
  ctest --preset dev -L long --output-on-failure
  exit $?
fi
# Link the program once with LTO so that a type defined twice in two libraries fails here.
cmake --preset odr >/dev/null
cmake --build --preset odr
ctest --preset dev -LE bench
