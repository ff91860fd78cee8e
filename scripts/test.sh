#!/usr/bin/env bash
# Installs what is needed, builds with the sanitizers and runs every test. A test that lacks the display or
# the fonts fails here instead of skipping, and the run fails when Xvfb cannot start.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build-test -DCMAKE_BUILD_TYPE=Debug -DTB_SANITIZE=ON
# A test that hangs fails after a quarter of an hour instead of holding the run.
run=(ctest --test-dir build-test --output-on-failure --parallel "$(nproc)" --timeout 900 "$@")
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1280x1024x24" scripts/run-on-display.sh "${run[@]}"
else
  scripts/run-on-display.sh "${run[@]}"
fi
