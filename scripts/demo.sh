#!/usr/bin/env bash
# The program's main job as far as it goes today: builds it, runs it in a
# fresh Wine prefix in its register role, and shows the diagnostic log it
# wrote. Usage: scripts/demo.sh [build-dir]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"

bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$build"
mkdir -p "$build/wine"
build="$(cd "$build" && pwd)"
bash "$root/scripts/wine-prefix.sh" "$build" >/dev/null

. "$root/scripts/wine-env.sh" "$build"
if [ -z "${DISPLAY:-}" ]; then
  Xvfb :97 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'wineserver -k >/dev/null 2>&1; kill $xvfb_pid 2>/dev/null' EXIT
  export DISPLAY=:97
fi

echo "Running QuorvaDownloadManager.exe /register in $WINEPREFIX ..."
timeout 120 wine "$build/bin/QuorvaDownloadManager.exe" /register
wineserver -w
log="$(find "$WINEPREFIX/drive_c/users" -name QDMDebug.log | head -n 1)"
echo "Diagnostic log: $log"
echo "----------------------------------------------------------------"
tail -c +3 "$log" | iconv -f UTF-16LE -t UTF-8
