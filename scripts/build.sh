#!/usr/bin/env bash
# Configures (Release, with tests) and builds; extra arguments name the targets to build.
set -euo pipefail
build_dir=${1:-build}
jobs=${2:-$(nproc)}
shift 2 || true
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DPARVELA_BUILD_TESTS=ON >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$build_dir" -j"$jobs" "${targets[@]}"
