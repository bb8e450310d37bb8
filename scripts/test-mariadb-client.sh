#!/usr/bin/env bash
# Runs every test with another release of the MariaDB client library than the installed one,
# leaving the system as it is: that version of libmariadb3 is fetched from the package archive into
# the build folder and loaded by the tests before the installed one. Debian 12's point releases
# ship different client libraries, and the program must work with each.
# Usage: test-mariadb-client.sh VERSION [BUILD_DIR] [JOBS]
#   e.g. scripts/test-mariadb-client.sh 1:10.11.18-0+deb12u1
set -euo pipefail
version=$1
build_dir=${2:-build}
jobs=${3:-$(nproc)}
here=$(cd "$(dirname "$0")" && pwd)
client_dir="$(cd "$build_dir" && pwd)/mariadb-client/${version//:/_}"

if [ ! -e "$client_dir/lib/libmariadb.so.3" ]; then
  rm -rf "$client_dir"
  mkdir -p "$client_dir/lib"
  (cd "$client_dir" && apt-get download "libmariadb3=$version")
  dpkg-deb -x "$client_dir"/libmariadb3_*.deb "$client_dir/package"
  cp -L "$client_dir"/package/usr/lib/*/libmariadb.so.3 "$client_dir/lib/"
fi
echo "MariaDB client library: $version"
LD_LIBRARY_PATH="$client_dir/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" exec "$here/test.sh" "$build_dir" "$jobs"
