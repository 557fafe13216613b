#!/usr/bin/env bash
# The program's main job: a customer's descriptor with two titles is opened
# with the program, which downloads both from the local store simulator into
# the download folder. Shown on your display, or under a private Xvfb with
# screenshots saved when there is none.
# Usage: scripts/demo.sh [build-dir]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"

build="$(bash "$root/scripts/prepare.sh" "$build")"

demo="$build/demo"
rm -rf "$demo"
mkdir -p "$demo/screenshots"
cp -a "$build/wine/template" "$demo/prefix"
. "$root/scripts/wine-env.sh" "$build" "$demo/prefix"

xvfb_pid=""
store="$demo/store"
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  /usr/bin/python3 "$root/testing/store_sim/ctl.py" stop --state-dir "$store" >/dev/null 2>&1 || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
headless=""
if [ -z "${DISPLAY:-}" ]; then
  Xvfb :96 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=:96
  headless=1
fi

# The store's catalogue: two real titles, made by our title writer on the
# first run and kept in the build folder.
/usr/bin/python3 "$root/testing/store_sim/ctl.py" start --state-dir "$store" \
  --catalog "$root/testing/catalogs/demo.json" --cache-dir "$build/store-titles" >/dev/null
base="http://127.0.0.1:$(cat "$store/port")"
# A store a little slower than loopback, so that there is something to watch.
for product in BK_1001 BK_1002; do
  /usr/bin/python3 -c "import urllib.request, sys; urllib.request.urlopen(sys.argv[1]).read()" \
    "$base/_sim/fault?product_id=$product&rate=2000000&times=1"
done

# What the installer sets up: its folder, then the program's own install
# verb (shortcuts, file types, browsers); then the descriptor the store's
# site hands over.
folder='C:\users\Public\Quorva Downloads'
wine reg add 'HKLM\SOFTWARE\Quorva' /v QuorvaProgramsDir /d "$folder" /f >/dev/null 2>&1
echo "Installing: QuorvaDownloadManager.exe /Install"
wine "$build/bin/QuorvaDownloadManager.exe" /Install >/dev/null 2>&1
# The store's hosts are the simulator (covers come from its content host).
wine reg add 'HKLM\SOFTWARE\Quorva\Endpoints' /v ContentHost /d "${base#http://}" /f >/dev/null 2>&1
# This machine has no Windows Media Player to import into (Wine's own is a
# shell): the customer's setting says not to.
wine reg add 'HKCU\Software\Quorva\DownloruZezizo' /v "Import Into WMP" /t REG_DWORD /d 0 /f >/dev/null 2>&1
mkdir -p "$demo/prefix/drive_c/users/Public/Quorva Downloads"
printf '%s' "user_id=listener@example.com&assemble_url=$base/cgi-bin/qw_assemble_title.pl&codec=mp332&qwtype=&title=The Quiet Harbour&product_id=BK_1001&title1=Letters from the Coast&product_id1=BK_1002&codec1=LC_64_22050&qwtype1=qax" \
  > "$demo/prefix/drive_c/users/Public/order.qdh"

echo "Store simulator: $base"
echo "Opening the descriptor as the browser would: the shell's open verb starts the program ..."
wine start 'C:\users\Public\order.qdh' >/dev/null 2>&1 &
downloads="$demo/prefix/drive_c/users/Public/Quorva Downloads"
for second in $(seq 1 120); do
  if [ -n "$headless" ] && [ $((second % 2)) -eq 1 ]; then
    shot="$demo/screenshots/window-$(printf %03d "$second").png"
    xwd -root -silent | /usr/bin/convert xwd:- "$shot" 2>/dev/null && echo "screenshot: $shot"
  fi
  [ "$(ls "$downloads"/*.qa "$downloads"/*.qax 2>/dev/null | wc -l)" -ge 2 ] && break
  sleep 1
done
sleep 2
if [ -n "$headless" ]; then
  shot="$demo/screenshots/window-done.png"
  xwd -root -silent | /usr/bin/convert xwd:- "$shot" 2>/dev/null && echo "screenshot: $shot"
fi
wine taskkill /IM QuorvaDownloadManager.exe >/dev/null 2>&1 || true
wineserver -w

echo "----------------------------------------------------------------"
echo "Titles stored in $downloads:"
ls -l "$downloads"
echo "Diagnostic log: $(find "$demo/prefix/drive_c/users" -name QDMDebug.log | head -n 1)"
