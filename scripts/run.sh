#!/usr/bin/env bash
# Starts the program in its run folder, made from the delivered data folder the first time.
# Later runs keep the user's data and only add delivered files that are not there yet.
set -euo pipefail
build_dir=${1:-build}
program=$(cd "$build_dir" && pwd)/src/parvela
run_dir=${PARVELA_RUN_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/parvela}
mkdir -p "$run_dir"
cp -rn "$build_dir"/datafolder/. "$run_dir"/
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "There is no display to show the program on. Run it under Xvfb instead:"
  echo "    xvfb-run -a -s '-screen 0 1600x1000x24' make run"
  exit 1
fi
echo "Data folder: $run_dir"
cd "$run_dir"
exec "$program"
