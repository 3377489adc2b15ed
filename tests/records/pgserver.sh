#!/usr/bin/env bash
# A PostgreSQL server of the tests' own on loopback, standing in for the feedback server: its own cluster in a
# temporary folder, password login, the remote report table. Used as a CTest fixture.
#   pgserver.sh start STATE_FILE   starts it and writes host, port, catalog, user and password to STATE_FILE
#   pgserver.sh stop STATE_FILE    stops it and removes the cluster
#   pgserver.sh restart STATE_FILE kills it and starts it again on the same port
set -euo pipefail
action=$1 state=$2
bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
as_pg() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }

if [ "$action" = stop ]; then
  [ -f "$state" ] || exit 0
  dir=$(sed -n 's/^dir=//p' "$state")
  as_pg "$bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$dir" "$state"
  exit 0
fi

if [ "$action" = restart ]; then
  # The same cluster, port and password: every connection is cut as by a server crash, then it is up again.
  dir=$(sed -n 's/^dir=//p' "$state")
  port=$(sed -n 's/^port=//p' "$state")
  as_pg "$bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
  as_pg "$bin/pg_ctl" -D "$dir/data" -l "$dir/log" -w -o "-p $port -c listen_addresses=127.0.0.1 -k $dir" start >/dev/null
  exit 0
fi

"$0" stop "$state"
dir=$(mktemp -d /tmp/examora-pg.XXXXXX)
chmod 755 "$dir"
[ "$(id -u)" -eq 0 ] && chown postgres "$dir"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
password=fb$(python3 -c 'import secrets; print(secrets.token_hex(7))')
echo "$password" > "$dir/pw"
[ "$(id -u)" -eq 0 ] && chown postgres "$dir/pw"
as_pg "$bin/initdb" -D "$dir/data" -U examora --auth=scram-sha-256 --pwfile="$dir/pw" -E UTF8 --locale=C.UTF-8 >/dev/null
as_pg "$bin/pg_ctl" -D "$dir/data" -l "$dir/log" -w -o "-p $port -c listen_addresses=127.0.0.1 -k $dir" start >/dev/null
export PGPASSWORD=$password
psql=(psql -h 127.0.0.1 -p "$port" -U examora -v ON_ERROR_STOP=1 -q)
"${psql[@]}" -d postgres -c "create database fbtests"
"${psql[@]}" -d fbtests <<'SQL'
create table TBL_ERROR_FEEDBACK (
  id serial primary key,
  lei varchar(50), xueke varchar(200), first_Row1 varchar(200),
  image_not_show integer, not_in_outline integer, not_in_subject integer, old_problem integer, error_word integer,
  train_not_stem integer, train_not_image integer, train_not_answer integer, train_error_word integer,
  repeat_problem integer, FEEDBACK_CONTENT text, LEVEL_ID integer, LEVEL_TYPE integer);
SQL
cat > "$state" <<STATE
dir=$dir
host=127.0.0.1
port=$port
catalog=fbtests
user=examora
password=$password
STATE
