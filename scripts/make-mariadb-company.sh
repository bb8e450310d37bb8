#!/usr/bin/env bash
# Makes a company database on a MariaDB server from data/schema (mariadb.sql and the delivered
# rows of seed.sql) and writes a cfg.ini that points the program at it.
#
# Usage: scripts/make-mariadb-company.sh DATABASE RUN_FOLDER [HOST] [PORT] [USER] [PASSWORD]
#   DATABASE    name of the database to create (it must not exist yet)
#   RUN_FOLDER  the folder the program starts in; its cfg.ini is replaced (the old one is kept as
#               cfg.ini.bak) in its first-run form: the first start records the folder and takes
#               the language into the new database
# HOST defaults to 127.0.0.1, PORT to 3306, USER to the current user; the password may also come
# from the environment variable MYSQL_PWD.
set -euo pipefail
if [ $# -lt 2 ]; then
  sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
database=$1
run_folder=$(mkdir -p "$2" && cd "$2" && pwd)
host=${3:-127.0.0.1}
port=${4:-3306}
user=${5:-$(id -un)}
password=${6:-${MYSQL_PWD:-}}
here=$(cd "$(dirname "$0")" && pwd)
schema="$here/../data/schema"

if ! [[ "$database" =~ ^[A-Za-z0-9_]+$ ]]; then
  echo "The database name may hold letters, digits and '_' only." >&2
  exit 2
fi

export MYSQL_PWD="$password"
client=(mariadb --no-defaults --protocol=TCP -h "$host" -P "$port" -u "$user" --default-character-set=utf8mb4)
"${client[@]}" -e "CREATE DATABASE \`$database\` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci"
cat "$schema/mariadb.sql" "$schema/seed.sql" | "${client[@]}" "$database"

if [ -f "$run_folder/cfg.ini" ]; then
  cp "$run_folder/cfg.ini" "$run_folder/cfg.ini.bak"
fi
# The program reads cfg.ini by its byte-order mark; without one it would read Windows-1252.
{
  printf '\xEF\xBB\xBF'
  printf '[Server]\nType=MYSQL\n'
  printf 'ConnectionString=Server=%s;Port=%s;Database=%s;User=%s;Password=%s\n' "$host" "$port" "$database" "$user" "$password"
  printf 'Idiom=Español\n\n'
  printf '[Directory]\nPath=\n\n'
} >"$run_folder/cfg.ini"
echo "Created database $database on $host:$port; $run_folder/cfg.ini points at it."
