# Sourced by the scripts that open windows: when there is no display, starts
# a private Xvfb and exports DISPLAY. Sets xvfb_pid (empty when a display was
# there already), for the caller's clean-up to kill. Returns 1 when the
# server does not start.
xvfb_pid=""
if [ -z "${DISPLAY:-}" ]; then
  exec 3< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null & echo "pid $!"; wait)
  read -r _ xvfb_pid <&3
  if ! read -r -t 30 display_number <&3; then
    echo "$(basename "$0"): the private X server (Xvfb) did not start" >&2
    return 1
  fi
  export DISPLAY=":$display_number"
fi
