#!/usr/bin/env bash
# Runs a command only when the X display in DISPLAY answers: run-on-display.sh <command...>
set -euo pipefail
if ! xdpyinfo >/dev/null 2>&1; then
  echo "run-on-display.sh: the X display '${DISPLAY:-}' does not answer" >&2
  exit 1
fi
exec "$@"
