#!/usr/bin/env bash
# Prepares the Wine prefixes of a build folder: a booted template (made once,
# kept between runs) and a fresh test prefix copied from it for every run.
# Usage: scripts/wine-prefix.sh <build-dir>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$1"
. "$here/wine-env.sh" "$build"
template="$QDM_WINE_ROOT/template"

if [ ! -f "$template/.qdm-ready" ]; then
  rm -rf "$template"
  export WINEPREFIX="$template"
  wineboot -i >/dev/null 2>&1
  wineserver -w
  # Without it, hiding or destroying a window stalls under a display with
  # no window manager.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d '' /f >/dev/null 2>&1
  wineserver -w
  # The profile folders link to $HOME; make them real folders inside the
  # prefix so that every copy of the template has documents of its own.
  for link in "$template"/drive_c/users/*/*; do
    if [ -L "$link" ]; then rm "$link" && mkdir "$link"; fi
  done
  touch "$template/.qdm-ready"
fi

export WINEPREFIX="$QDM_WINE_ROOT/prefix"
wineserver -k >/dev/null 2>&1 || true
rm -rf "$WINEPREFIX"
cp -a "$template" "$WINEPREFIX"
echo "wine prefix ready: $WINEPREFIX"
