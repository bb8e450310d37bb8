#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang and AddressSanitizer, then runs each for a
# bounded time (FUZZ_SECONDS, 60 by default) on a copy of its corpus. Exits non-zero when a fuzzer
# finds a crash, a hang or a leak; what it found is kept under <build dir>/artifacts.
set -euo pipefail
build_dir=${1:-build-fuzz}
jobs=${2:-$(nproc)}
seconds=${FUZZ_SECONDS:-60}
flags="-fsanitize=address,fuzzer-no-link -fno-omit-frame-pointer -g -O1"
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DPARVELA_BUILD_TESTS=OFF -DPARVELA_BUILD_FUZZ=ON >/dev/null
mapfile -t fuzzers < <(find tests/fuzz -maxdepth 1 -name 'fuzz_*.cpp' -printf '%f\n' | sed 's/\.cpp$//' | sort)
targets=()
for fuzzer in "${fuzzers[@]}"; do targets+=(--target "$fuzzer"); done
cmake --build "$build_dir" -j"$jobs" "${targets[@]}"
mkdir -p "$build_dir/artifacts"
status=0
for fuzzer in "${fuzzers[@]}"; do
  seeds="tests/fuzz/corpus/${fuzzer#fuzz_}"
  work="$build_dir/corpus/${fuzzer#fuzz_}"
  mkdir -p "$work" "$seeds"
  echo "== $fuzzer for ${seconds}s"
  if ! "$build_dir/tests/fuzz/$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=4096 -print_final_stats=1 -artifact_prefix="$build_dir/artifacts/$fuzzer-" \
      "$work" "$seeds"; then
    echo "$fuzzer found a problem; see $build_dir/artifacts" >&2
    status=1
  fi
done
exit $status
