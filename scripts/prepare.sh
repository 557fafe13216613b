#!/usr/bin/env bash
# Installs what is missing, builds, and prepares the build's Wine prefixes;
# prints the build folder's absolute path.
# Usage: scripts/prepare.sh [build-dir]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
bash "$root/scripts/setup.sh" >/dev/null
bash "$root/scripts/build.sh" "$build" >/dev/null
build="$(cd "$build" && pwd)"
bash "$root/scripts/wine-prefix.sh" "$build" >/dev/null
echo "$build"
