#!/usr/bin/env bash
# A private MariaDB server for the tests: its own data directory and port on loopback, never the
# system's. Usage: mariadb-server.sh start|stop DIR [PORT]
set -euo pipefail
action=$1
dir=$(mkdir -p "$2" && cd "$2" && pwd)
# Each build folder gets its own port, so that several checkouts can test at once.
port=${3:-${PARVELA_MARIADB_PORT:-$((33000 + $(printf %s "$dir" | cksum | cut -d" " -f1) % 2000))}}
socket="$dir/mysqld.sock"
pidfile="$dir/mysqld.pid"
user=$(id -un)

stop_server() {
  if [ -f "$pidfile" ]; then
    local pid
    pid=$(cat "$pidfile")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
    rm -f "$pidfile"
  fi
}

case "$action" in
  start)
    stop_server
    # Two folders may hash to one port: when something else listens there, take the next free one.
    if [ -z "${3:-}" ] && [ -z "${PARVELA_MARIADB_PORT:-}" ]; then
      for _ in $(seq 1 50); do
        (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || break
        port=$((port + 1))
      done
    fi
    rm -rf "$dir/data" "$dir/tmp"
    # Its own folder for temporary tables too: nothing another program clears from /tmp reaches it.
    mkdir -p "$dir/tmp"
    mariadb-install-db --no-defaults --datadir="$dir/data" --user="$user" \
      --auth-root-authentication-method=normal --skip-test-db >"$dir/install.log" 2>&1
    # Another server may take the port between the look above and the bind: then the next one.
    for _ in $(seq 1 20); do
      rm -f "$dir/error.log"
      mariadbd --no-defaults --datadir="$dir/data" --socket="$socket" --port="$port" \
        --bind-address=127.0.0.1 --pid-file="$pidfile" --user="$user" --skip-name-resolve --tmpdir="$dir/tmp" \
        --innodb-buffer-pool-size=512M --innodb-flush-log-at-trx-commit=2 --max-connections=400 \
        --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci \
        --log-error="$dir/error.log" >/dev/null 2>&1 &
      server=$!
      for _ in $(seq 1 300); do
        mariadb-admin --no-defaults --socket="$socket" -uroot ping >/dev/null 2>&1 && break
        kill -0 "$server" 2>/dev/null || break
        sleep 0.1
      done
      mariadb-admin --no-defaults --socket="$socket" -uroot ping >/dev/null 2>&1 && break
      if [ -n "${3:-}" ] || [ -n "${PARVELA_MARIADB_PORT:-}" ] || ! grep -q "Address already in use" "$dir/error.log"; then
        break
      fi
      wait "$server" 2>/dev/null || true
      port=$((port + 1))
    done
    if ! mariadb-admin --no-defaults --socket="$socket" -uroot ping >/dev/null 2>&1; then
      echo "The test MariaDB server did not start; see $dir/error.log" >&2
      tail -20 "$dir/error.log" >&2 || true
      exit 1
    fi
    mariadb --no-defaults --socket="$socket" -uroot -e \
      "CREATE USER 'parvela'@'127.0.0.1' IDENTIFIED BY 'parvela';
       GRANT ALL PRIVILEGES ON *.* TO 'parvela'@'127.0.0.1' WITH GRANT OPTION; FLUSH PRIVILEGES;"
    echo "host=127.0.0.1;port=$port;user=parvela;password=parvela"
    ;;
  stop)
    stop_server
    ;;
  *)
    echo "usage: $0 start|stop DIR [PORT]" >&2
    exit 2
    ;;
esac
