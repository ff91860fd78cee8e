#!/usr/bin/env bash
# Builds everything with clang and the fuzz targets (TB_FUZZ), then runs each fuzz target over its seeds for
# a short time. fuzz.sh [seconds per target, 15] [target ...]; the build goes into build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-15}
shift || true
dir=build-fuzz
scripts/build.sh "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTB_FUZZ=ON -DTB_TESTS=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++

fixtures=tests/fixtures
# Seed folders: tests/fixtures/fuzz/<name without fuzz_>, and fixtures the readers' tests already keep.
seeds_of() {
  local name=${1#fuzz_}
  [ -d "$fixtures/fuzz/$name" ] && echo "$fixtures/fuzz/$name"
  case $name in
    ini_text) echo "$fixtures/files $fixtures/vardb" ;;
    tga_reader | d3d8_tga) echo "$fixtures/d3d $fixtures/fuzz/height_map" ;;
    mdl3_reader) echo "$fixtures/models" ;;
    profile_load) echo "$fixtures/profiles" ;;
  esac
}

# The longest input a target is given: the height grid's smallest file (129 x 129 samples after the header)
# is longer than the others' limit.
max_len_of() {
  case $1 in
    fuzz_height_grid) echo $((256 + 129 * 129 * 4 + 1024)) ;;
    *) echo 65536 ;;
  esac
}

# Seeds made at run time into the work folder, where a file would be too large to keep in the repository.
make_seeds() {
  case $1 in
    fuzz_height_grid) head -c $((256 + 129 * 129 * 4)) /dev/zero >"$2/flat-128.raw" ;;
  esac
}

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for bin in "$dir"/fuzz/fuzz_*; do
    [ -x "$bin" ] && targets+=("$(basename "$bin")")
  done
fi

run_one() {
  local target=$1 work log
  work=$(mktemp -d)
  make_seeds "$target" "$work"
  log="$dir/fuzz-logs/$target.log"
  # The first folder takes what the run finds, so the seeds in the repository stay as they are.
  # shellcheck disable=SC2046
  if "$dir/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$(max_len_of "$target")" -print_final_stats=1 \
      -artifact_prefix="$dir/fuzz-artifacts/$target-" "$work" $(seeds_of "$target") >"$log" 2>&1; then
    echo "fuzz: $target clean for ${seconds}s ($(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || echo '?') runs)"
    rm -rf "$work"
    return 0
  fi
  echo "fuzz: $target FAILED, see $log"
  tail -n 40 "$log"
  rm -rf "$work"
  return 1
}

mkdir -p "$dir/fuzz-logs" "$dir/fuzz-artifacts"
jobs=$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))
failed=0
pids=()
for target in "${targets[@]}"; do
  run_one "$target" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$jobs" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do
  wait "$pid" || failed=1
done
exit $failed
