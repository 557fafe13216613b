#!/usr/bin/env bash
# The one test command: installs what is missing, builds, prepares a fresh
# Wine test prefix, and runs every test (GoogleTest executables through
# CTest, then the system tests through pytest). Exits non-zero on any failure.
# Usage: scripts/test.sh [build-dir]   (default: build)
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"

bash "$root/scripts/setup.sh" || exit 1
bash "$root/scripts/build.sh" "$build" || exit 1
mkdir -p "$build/wine"
build="$(cd "$build" && pwd)"

# Windows need a display: start a private Xvfb when there is none.
cleanup() {
  (. "$root/scripts/wine-env.sh" "$build" && wineserver -k) >/dev/null 2>&1 || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  rm -f "$build/wine/display"
}
trap cleanup EXIT
. "$root/scripts/private-display.sh" || exit 1
echo "$DISPLAY" > "$build/wine/display"

bash "$root/scripts/wine-prefix.sh" "$build" || exit 1
(. "$root/scripts/wine-env.sh" "$build" && wineserver -p) || exit 1

status=0
ctest --test-dir "$build" --output-on-failure || status=1
bash "$root/scripts/fuzz.sh" "$build" 20 || status=1

export QDM_BUILD_DIR="$build" QDM_SOURCE_DIR="$root"
/usr/bin/python3 -m pytest -q -p no:cacheprovider "$root/tests/system"
rc=$?
# 5: no tests collected, which is not a failure of the product.
if [ $rc -ne 0 ] && [ $rc -ne 5 ]; then status=1; fi
exit $status
