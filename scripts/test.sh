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

# The failed tests of the last run in a build folder whose output shows LeakSanitizer's tracer dying at exit
# after every test passed, and no sanitizer report or failed assertion.
tracer_crashes() {
  local log=$1/Testing/Temporary/LastTest.log
  [ -f "$log" ] || return 0
  awk '
    /^[0-9]+\/[0-9]+ Testing: / { name = $3; out = ""; next }
    { out = out "\n" $0 }
    /^Test Failed\./ {
      if (out ~ /Tracer caught signal/ && out ~ /\[  PASSED  \]/ &&
          out !~ /ERROR: AddressSanitizer|ERROR: LeakSanitizer: detected|runtime error:|\[  FAILED  \]/)
        print name
    }
  ' "$log" | sort -u
}

# A last guard in the sanitizer build: only a test that failed on the tracer's crash alone runs once more,
# by name; any other failure stands.
rerun_tracer_crashes() {
  local dir=$1 crashed others
  shift
  crashed=$(tracer_crashes "$dir")
  others=$(cut -d: -f2- "$dir/Testing/Temporary/LastTestsFailed.log" 2>/dev/null | sort -u | comm -23 - <(echo "$crashed"))
  [ -n "$crashed" ] && [ -z "$others" ] || return 1
  echo "test.sh: LeakSanitizer's tracer crashed at exit, and nothing else failed, in these tests; they run once more:"
  printf '  %s\n' $crashed
  run_suite "$dir" -R "^($(echo $crashed | tr ' ' '|'))\$" "$@"
}

failed=0
run_suite build-test "$@" || rerun_tracer_crashes build-test "$@" || failed=1
run_suite build-release "$@" || failed=1
exit $failed
