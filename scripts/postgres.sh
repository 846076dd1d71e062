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

# A throwaway authority and a server certificate it signs for 127.0.0.1 and
# localhost, in the folder given; the key is the server's own (0600).
make_test_certificates() {
  local dir=$1
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Parvolenkista test CA" \
    -keyout "$dir/ca.key" -out "$dir/ca.crt" 2>/dev/null || return 1
  openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" \
    -keyout "$dir/server.key" -out "$dir/server.csr" 2>/dev/null || return 1
  openssl x509 -req -in "$dir/server.csr" -CA "$dir/ca.crt" -CAkey "$dir/ca.key" -CAcreateserial -days 2 \
    -extfile <(printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\n') -out "$dir/server.crt" 2>/dev/null || return 1
  rm -f "$dir/ca.key" "$dir/server.csr" "$dir/ca.srl"
  chown postgres "$dir/server.key" "$dir/server.crt"
  chmod 0600 "$dir/server.key"
}

# Starts the server and exports PARVO_PG_PORT, PARVO_PG_USER,
# PARVO_PG_PASSWORD and PARVO_PG_SSL_ROOT_CERT (the authority that signed
# the server's certificate) for the tests; stop_test_postgres removes it
# again. The server offers TLS and takes plain connections as well (the
# "host" lines of pg_hba.conf accept both).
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
  make_test_certificates "$PG_DIR" || { echo "openssl could not make the test certificates" >&2; return 1; }
  PARVO_PG_PORT=$(free_port)
  runuser -u postgres -- "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -l "$PG_DIR/server.log" -w start \
    -o "-p $PARVO_PG_PORT -k $PG_DIR -c listen_addresses=127.0.0.1 -c fsync=off \
        -c ssl=on -c ssl_cert_file=$PG_DIR/server.crt -c ssl_key_file=$PG_DIR/server.key" >/dev/null \
    || { cat "$PG_DIR/server.log" >&2; return 1; }
  export PARVO_PG_PORT PARVO_PG_USER=Administrator PARVO_PG_PASSWORD="$password" \
    PARVO_PG_SSL_ROOT_CERT="$PG_DIR/ca.crt"
  echo "Test PostgreSQL server on 127.0.0.1:$PARVO_PG_PORT (TLS)"
}

stop_test_postgres() {
  [[ -n ${PG_DIR:-} && -d $PG_DIR ]] || return 0
  runuser -u postgres -- "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$PG_DIR"
}
