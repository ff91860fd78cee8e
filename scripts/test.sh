#!/usr/bin/env bash
# Installs what is needed, builds twice and runs every test in each build: with the sanitizers (build-test/)
# and as players run it (build-release/, the play command's configuration). A test that lacks the display or
# the fonts fails here instead of skipping, and the run fails when Xvfb cannot start.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build-test -DCMAKE_BUILD_TYPE=Debug -DTB_SANITIZE=ON
scripts/build-release.sh build-release

# A test that hangs fails after a quarter of an hour instead of holding the run.
run_suite() {
  local dir=$1
  shift
  local run=(ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)" --timeout 900 "$@")
  echo "test.sh: every test of $dir"
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" scripts/run-on-display.sh "${run[@]}"
  else
    scripts/run-on-display.sh "${run[@]}"
  fi
}

failed=0
# LeakSanitizer's tracer can itself crash at a process's exit when the machine is loaded ("Tracer caught
# signal 11"), whatever the test did: in the sanitizer build a failed test gets one more run. The build
# players run gets none, so a test that fails at random still fails there.
run_suite build-test --repeat until-pass:2 "$@" || failed=1
run_suite build-release "$@" || failed=1
exit $failed
