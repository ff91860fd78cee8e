#!/usr/bin/env bash
# Configures and builds the build that players run (the play command's): build-release.sh <folder> [cmake
# options...]. The test command builds and tests the same configuration, so the two cannot drift apart.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
scripts/build.sh "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
