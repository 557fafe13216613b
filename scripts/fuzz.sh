#!/usr/bin/env bash
# Builds the libFuzzer targets natively with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) into <build-dir>/fuzz and runs each on its seed
# corpus for a bounded time. Fails on any crash, leak or sanitizer report.
# Usage: scripts/fuzz.sh [build-dir] [seconds per target]   (defaults: build, 20)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
seconds="${2:-20}"
out="$build/fuzz"

CC=clang CXX=clang++ cmake -S "$root/fuzz" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out" >/dev/null

status=0
for source in "$root"/fuzz/*_fuzzer.cc; do
  name="$(basename "$source" _fuzzer.cc)"
  target="$out/${name}_fuzzer"
  # Seeds: the corpus kept in the source tree, or made by a script (titles
  # are generated, never committed). New inputs go to the build folder.
  seeds="$root/fuzz/corpus/$name"
  if [ -f "$root/fuzz/make_${name}_seeds.py" ]; then
    seeds="$out/seeds/$name"
    [ -d "$seeds" ] || /usr/bin/python3 "$root/fuzz/make_${name}_seeds.py" "$seeds"
  fi
  work="$out/corpus/$name"
  mkdir -p "$work" "$out/artifacts"
  echo "fuzz: $name for ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
        -print_final_stats=1 -artifact_prefix="$out/artifacts/$name-" "$work" "$seeds" \
        >"$out/$name.log" 2>&1; then
    echo "fuzz: $name FAILED (log: $out/$name.log)"
    tail -n 40 "$out/$name.log"
    status=1
  else
    grep -E '^stat::number_of_executed_units' "$out/$name.log" || true
  fi
done
exit $status
