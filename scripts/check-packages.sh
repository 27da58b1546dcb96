#!/usr/bin/env bash
# Keeps scripts/setup.sh honest: every CMake package configuration the
# configured build loaded (the *_DIR entries of its cache) must come from a
# Debian package that setup.sh installs, directly or over Depends/Pre-Depends.
# Otherwise a fresh machine stops at configure although setup.sh ran.
# Usage: scripts/check-packages.sh BUILD_DIR      (silent when it holds)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:?usage: check-packages.sh BUILD_DIR}"
cache="$build/CMakeCache.txt"
[ -f "$cache" ] || { echo "check-packages: $cache not found (configure first)" >&2; exit 2; }

if ! command -v dpkg >/dev/null 2>&1 || ! command -v apt-cache >/dev/null 2>&1; then
  echo "check-packages: dpkg/apt-cache not found, package check skipped"
  exit 0
fi

mapfile -t listed < <("$here/setup.sh" --list)

# The configuration files: <Name>_DIR:PATH=<dir> holding <Name>Config.cmake
# or <name>-config.cmake. Include folders and NOTFOUND entries hold neither.
files=()
while IFS= read -r line; do
  name="${line%%_DIR:PATH=*}"
  dir="${line#*_DIR:PATH=}"
  for f in "$dir/${name}Config.cmake" "$dir/${name,,}-config.cmake"; do
    if [ -f "$f" ]; then files+=("$f"); break; fi
  done
done < <(grep -E '^[A-Za-z0-9_.+-]+_DIR:PATH=' "$cache")
[ ${#files[@]} -eq 0 ] && exit 0

# The closure of the list over Depends/Pre-Depends. apt-cache needs a few
# seconds for it, so it is kept beside the cache until the list or the
# package database changes.
key="$(printf '%s\n' "${listed[@]}" \
  "$(stat -c %Y /var/lib/dpkg/status /var/lib/apt/lists 2>/dev/null || true)" \
  "$(command -v apt-cache)" | cksum)"
closure_file="$build/package-closure.txt"
if [ ! -f "$closure_file" ] || [ "$(head -n1 "$closure_file")" != "$key" ]; then
  if ! deps="$(apt-cache depends --recurse --no-recommends --no-suggests \
        --no-conflicts --no-breaks --no-replaces --no-enhances "${listed[@]}" 2>/dev/null)"; then
    echo "check-packages: apt-cache knows not all listed packages (apt-get update?), package check skipped"
    exit 0
  fi
  { echo "$key"; grep -v '^ ' <<<"$deps" | sed 's/:[a-z0-9]*$//'; } > "$closure_file.tmp"
  mv "$closure_file.tmp" "$closure_file"
fi
declare -A known=()
for p in "${listed[@]}"; do known[$p]=1; done
while IFS= read -r p; do known[$p]=1; done < <(tail -n +2 "$closure_file")

# Owners, all files in one dpkg call (lines "pkg[:arch][, pkg2]: path").
declare -A owner=()
while IFS= read -r line; do
  case "$line" in diversion*) continue ;; esac
  path="${line#*: }"
  owner[$path]="${line%%: *}"
done < <(dpkg -S "${files[@]}" 2>/dev/null || true)

status=0
for f in "${files[@]}"; do
  pkgs="$(sed 's/:[a-z0-9]*//g' <<<"${owner[$f]:-}")"
  if [ -z "$pkgs" ]; then
    echo "check-packages: $f belongs to no Debian package; scripts/setup.sh cannot install it" >&2
    status=1
    continue
  fi
  ok=0
  IFS=', ' read -r -a names <<<"$pkgs"
  for p in "${names[@]}"; do
    [ -n "${known[$p]:-}" ] && ok=1
  done
  if [ $ok -eq 0 ]; then
    echo "check-packages: ${pkgs} (owner of $f) is neither in scripts/setup.sh's list nor pulled in by it" >&2
    status=1
  fi
done
exit $status
