#!/usr/bin/env bash
# Runs the benchmarks against the store simulator on loopback. Each prints
# its measure next to a baseline measured in the same run. Windows need a
# display: without one, a private Xvfb is started and ended with the run.
# Usage: scripts/bench.sh [build-dir] [bench...]
#        bench: transfer, engine, list, decode, handover (default: all)
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
shift $(($# > 0 ? 1 : 0))
benches=("$@")
[ ${#benches[@]} -gt 0 ] || benches=(transfer engine list decode handover)

build="$(bash "$root/scripts/prepare.sh" "$build")" || {
  echo "bench.sh: the build or its Wine prefix could not be prepared" >&2
  exit 1
}
mkdir -p "$build/wine"

state="$build/bench-store"
cleanup() {
  (. "$root/scripts/wine-env.sh" "$build" && wineserver -k) >/dev/null 2>&1 || true
  /usr/bin/python3 "$root/testing/store_sim/ctl.py" stop --state-dir "$state" >/dev/null 2>&1 || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  rm -f "$build/wine/display"
}
trap cleanup EXIT

. "$root/scripts/private-display.sh" || exit 1
echo "$DISPLAY" > "$build/wine/display"
# One Wine server for the whole run: each program then starts in ~30 ms.
(. "$root/scripts/wine-env.sh" "$build" && wineserver -p) || {
  echo "bench.sh: the Wine server could not be started" >&2
  exit 1
}

if ! /usr/bin/python3 "$root/testing/store_sim/ctl.py" start --state-dir "$state" >/dev/null; then
  echo "bench.sh: the store simulator did not start (see $state/server.log)" >&2
  exit 1
fi
base="http://127.0.0.1:$(cat "$state/port")"
add_product() {
  /usr/bin/python3 -c "import urllib.request, sys; urllib.request.urlopen(sys.argv[1]).read()" \
    "$base/_sim/product?product_id=$1&codec=mp332&size=$2&seed=11"
}
title() { echo "$base/cgi-bin/qw_assemble_title_dynamic.qa?user_id=bench&product_id=$1&codec=mp332&qwtype="; }

# run <name> <time limit in seconds> program.exe [arguments...]
failed=()
run() {
  local name="$1" limit="$2"
  shift 2
  QDM_WINE_TIMEOUT="$limit" "$root/scripts/wine-run.sh" "$build" "$@"
  local status=$?
  if [ $status -eq 124 ] || [ $status -eq 137 ]; then
    echo "bench.sh: $name did not finish within $limit s" >&2
  elif [ $status -ne 0 ]; then
    echo "bench.sh: $name failed (exit $status)" >&2
  fi
  [ $status -eq 0 ] || failed+=("$name")
}

for bench in "${benches[@]}"; do
  case "$bench" in
  transfer)
    add_product BENCH256 $((256 << 20)) && add_product BENCH32 $((32 << 20)) || {
      failed+=(transfer); continue; }
    run transfer 600 "$build/bin/transfer_bench.exe" "$(title BENCH256)" "$(title BENCH32)" 5
    ;;
  engine)
    add_product BENCH256 $((256 << 20)) && add_product BENCH256B $((256 << 20)) || {
      failed+=(engine); continue; }
    run engine 1200 "$build/bin/engine_bench.exe" "$base" BENCH256 BENCH256B 5
    ;;
  list)
    run list 900 "$build/bin/list_bench.exe" 100 1000 3
    ;;
  decode)
    hour="$build/bench/hour.qax"
    mkdir -p "$build/bench"
    [ -f "$hour" ] || /usr/bin/python3 "$root/testing/titles/make_bench_title.py" "$hour" 3600
    run decode 300 "$build/bin/decode_bench.exe" "Z:${hour//\//\\}"
    ;;
  handover)
    runs=15
    for i in $(seq 0 $runs); do add_product "HB$i" 65536 || break; done
    run handover 300 "$build/bin/handover_bench.exe" \
      "Z:${build//\//\\}\\bin\\QuorvaDownloadManager.exe" "$base" "$runs"
    ;;
  *)
    echo "bench.sh: no benchmark named '$bench'" >&2
    failed+=("$bench")
    ;;
  esac
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "bench.sh: failed: ${failed[*]}" >&2
  exit 1
fi
