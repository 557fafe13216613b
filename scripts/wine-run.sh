#!/usr/bin/env bash
# Runs a Windows program of the build under Wine in the build's test prefix,
# with a time limit: failures under Wine tend to show as hangs.
# Usage: scripts/wine-run.sh <build-dir> program.exe [arguments...]
set -u
here="$(cd "$(dirname "$0")" && pwd)"
build="$1"
shift
. "$here/wine-env.sh" "$build"
# Wine's helper processes (services, the desktop window) outlive the program
# and would keep a caller's output pipe open: give them a file instead.
output="$(mktemp)"
timeout --kill-after=10 "${QDM_WINE_TIMEOUT:-300}" wine "$@" >"$output" 2>&1
status=$?
cat "$output"
rm -f "$output"
exit $status
