#!/usr/bin/env bash
# Runs the benchmarks against the store simulator on loopback. Each prints
# its measure next to a baseline measured in the same run.
# Usage: scripts/bench.sh [build-dir]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"

build="$(bash "$root/scripts/prepare.sh" "$build")"

state="$build/bench-store"
/usr/bin/python3 "$root/testing/store_sim/ctl.py" start --state-dir "$state" >/dev/null
trap '/usr/bin/python3 "$root/testing/store_sim/ctl.py" stop --state-dir "$state" >/dev/null 2>&1 || true' EXIT
base="http://127.0.0.1:$(cat "$state/port")"
add_product() {
  /usr/bin/python3 -c "import urllib.request, sys; urllib.request.urlopen(sys.argv[1]).read()" \
    "$base/_sim/product?product_id=$1&codec=mp332&size=$2&seed=11"
}
add_product BENCH32 $((32 << 20))
add_product BENCH256 $((256 << 20))
add_product BENCH256B $((256 << 20))
title() { echo "$base/cgi-bin/qw_assemble_title_dynamic.qa?user_id=bench&product_id=$1&codec=mp332&qwtype="; }

QDM_WINE_TIMEOUT=600 "$root/scripts/wine-run.sh" "$build" "$build/bin/transfer_bench.exe" \
  "$(title BENCH256)" "$(title BENCH32)" 5
QDM_WINE_TIMEOUT=900 "$root/scripts/wine-run.sh" "$build" "$build/bin/engine_bench.exe" \
  "$base" BENCH256 BENCH256B 3

title="$build/bench/hour.qax"
mkdir -p "$build/bench"
[ -f "$title" ] || /usr/bin/python3 "$root/testing/titles/make_bench_title.py" "$title" 3600
"$root/scripts/wine-run.sh" "$build" "$build/bin/decode_bench.exe" "Z:${title//\//\\}"

runs=15
for i in $(seq 0 $runs); do add_product "HB$i" 65536; done
"$root/scripts/wine-run.sh" "$build" "$build/bin/handover_bench.exe" \
  "Z:${build//\//\\}\\bin\\QuorvaDownloadManager.exe" "$base" "$runs"
