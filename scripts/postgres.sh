# A throwaway PostgreSQL server for the tests, on 127.0.0.1 only.
# shellcheck shell=bash

PG_BIN=/usr/lib/postgresql/15/bin

# A port nothing listens on.
free_port() {
  local port
  for _ in $(seq 50); do
    port=$((20000 + RANDOM % 20000))
    (echo >/dev/tcp/127.0.0.1/$port) 2>/dev/null || { echo "$port"; return 0; }
  done
  return 1
}

# Starts the server and exports PARVO_PG_PORT, PARVO_PG_USER and
# PARVO_PG_PASSWORD for the tests; stop_test_postgres removes it again.
start_test_postgres() {
  PG_DIR=$(mktemp -d /tmp/parvo-pg.XXXXXX)
  chown postgres "$PG_DIR"
  local password
  password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
  printf '%s\n' "$password" > "$PG_DIR/password"
  chown postgres "$PG_DIR/password"
  runuser -u postgres -- "$PG_BIN/initdb" -D "$PG_DIR/data" -U Administrator --pwfile="$PG_DIR/password" \
    --auth=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$PG_DIR/initdb.log" 2>&1 \
    || { cat "$PG_DIR/initdb.log" >&2; return 1; }
  rm -f "$PG_DIR/password"
  PARVO_PG_PORT=$(free_port)
  runuser -u postgres -- "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -l "$PG_DIR/server.log" -w start \
    -o "-p $PARVO_PG_PORT -k $PG_DIR -c listen_addresses=127.0.0.1 -c fsync=off" >/dev/null \
    || { cat "$PG_DIR/server.log" >&2; return 1; }
  export PARVO_PG_PORT PARVO_PG_USER=Administrator PARVO_PG_PASSWORD="$password"
  echo "Test PostgreSQL server on 127.0.0.1:$PARVO_PG_PORT"
}

stop_test_postgres() {
  [[ -n ${PG_DIR:-} && -d $PG_DIR ]] || return 0
  runuser -u postgres -- "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$PG_DIR"
}
