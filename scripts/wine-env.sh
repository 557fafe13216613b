# Sourced: the environment every Wine command of the build and tests runs in.
# Usage: . scripts/wine-env.sh <build-dir> [prefix-dir]
QDM_WINE_ROOT="$(cd "$1" && pwd)/wine"
export WINEPREFIX="${2:-$QDM_WINE_ROOT/prefix}"
export WINEARCH=win32 WINEDEBUG=-all
export HOME="$QDM_WINE_ROOT/home"
export XDG_DATA_HOME="$QDM_WINE_ROOT/xdg/data" XDG_CONFIG_HOME="$QDM_WINE_ROOT/xdg/config"
# No Mono or Gecko prompts, no menu entries on the host, no GStreamer.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winegstreamer="
# WinINet falls back to http_proxy when no proxy is configured in the prefix.
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY no_proxy NO_PROXY
if [ -z "${DISPLAY:-}" ] && [ -f "$QDM_WINE_ROOT/display" ]; then
  export DISPLAY="$(cat "$QDM_WINE_ROOT/display")"
fi
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
