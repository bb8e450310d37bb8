#!/usr/bin/env bash
# Runs every test through CTest on the offscreen platform, with the servers the tests need
# started on loopback and stopped afterwards.
set -euo pipefail
build_dir=${1:-build}
jobs=${2:-$(nproc)}
here=$(cd "$(dirname "$0")" && pwd)
server_dir="$(cd "$build_dir" && pwd)/test-servers"

cleanup() { "$here/mariadb-server.sh" stop "$server_dir/mariadb" || true; }
trap cleanup EXIT

PARVELA_TEST_MARIADB=$("$here/mariadb-server.sh" start "$server_dir/mariadb")
export PARVELA_TEST_MARIADB
export QT_QPA_PLATFORM=offscreen
cd "$build_dir"
ctest --output-on-failure -j"$jobs" --timeout 900
