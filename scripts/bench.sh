#!/usr/bin/env bash
# Builds the benchmarks and runs each of them; they print their own ratios.
set -euo pipefail
build_dir=${1:-build-bench}
jobs=${2:-$(nproc)}
here=$(cd "$(dirname "$0")" && pwd)
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DPARVELA_BUILD_TESTS=OFF -DPARVELA_BUILD_BENCH=ON >/dev/null
cmake --build "$build_dir" -j"$jobs"
server_dir="$(cd "$build_dir" && pwd)/bench-servers"
cleanup() { "$here/mariadb-server.sh" stop "$server_dir/mariadb" || true; }
trap cleanup EXIT
PARVELA_TEST_MARIADB=$("$here/mariadb-server.sh" start "$server_dir/mariadb")
export PARVELA_TEST_MARIADB PARVELA_SOURCE_DIR=$(pwd) QT_QPA_PLATFORM=offscreen
# As for the tests: the web engine of windows with a browser panel runs without its sandbox, which
# cannot start as root or in a container.
export QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --no-sandbox"
status=0
for bench in "$build_dir"/bench/bench_*; do
  [ -f "$bench" ] && [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  "$bench" || status=1
done
exit $status
