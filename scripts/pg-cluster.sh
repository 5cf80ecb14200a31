# A private PostgreSQL cluster for the tests, sourced by ./test.sh.
#   pg_cluster_start   creates and starts a throw-away cluster under a temporary folder; it listens only on
#                      a Unix socket in that folder (no TCP port), so it never meets another server.
#                      Exports QUVELA_TEST_PG="host=<socket folder> port=<n> user=postgres dbname=postgres".
#   pg_cluster_stop    stops it and removes the folder.
# The server refuses to run as root, so as root the cluster belongs to the "postgres" account.
# Returns non-zero (and exports nothing) when no server binaries are installed.

pg_cluster__bindir() {
  local d
  for d in "${QUVELA_PG_BINDIR:-}" /usr/lib/postgresql/*/bin; do
    [ -n "$d" ] && [ -x "$d/initdb" ] && [ -x "$d/pg_ctl" ] && { echo "$d"; return 0; }
  done
  command -v initdb >/dev/null 2>&1 && command -v pg_ctl >/dev/null 2>&1 && { dirname "$(command -v initdb)"; return 0; }
  return 1
}

# Runs a command as the cluster's owner.
pg_cluster__as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    if command -v runuser >/dev/null 2>&1; then runuser -u postgres -- "$@"; else su postgres -s /bin/sh -c "$(printf '%q ' "$@")"; fi
  else
    "$@"
  fi
}

pg_cluster_start() {
  local bindir
  bindir="$(pg_cluster__bindir)" || { echo "pg-cluster: no PostgreSQL server binaries found"; return 1; }
  if [ "$(id -u)" -eq 0 ] && ! id postgres >/dev/null 2>&1; then
    echo "pg-cluster: running as root but there is no postgres account"; return 1
  fi
  PG_CLUSTER_DIR="$(mktemp -d "${TMPDIR:-/tmp}/quvela-pg.XXXXXX")" || return 1
  chmod 755 "$PG_CLUSTER_DIR"
  [ "$(id -u)" -eq 0 ] && chown postgres "$PG_CLUSTER_DIR"
  PG_CLUSTER_PORT="${QUVELA_PG_PORT:-54329}"
  local superuser="postgres"
  [ "$(id -u)" -ne 0 ] && superuser="$(id -un)"
  if ! pg_cluster__as_owner "$bindir/initdb" -D "$PG_CLUSTER_DIR/data" -U "$superuser" -A trust -E UTF8 \
         --locale=C.UTF-8 --no-sync >"$PG_CLUSTER_DIR/initdb.log" 2>&1; then
    echo "pg-cluster: initdb failed:"; cat "$PG_CLUSTER_DIR/initdb.log"; rm -rf "$PG_CLUSTER_DIR"; return 1
  fi
  # Throw-away data: no fsync. Enough connections for ten signing processes per test run in parallel.
  if ! pg_cluster__as_owner "$bindir/pg_ctl" -D "$PG_CLUSTER_DIR/data" -l "$PG_CLUSTER_DIR/server.log" -w -t 60 \
         -o "-c listen_addresses='' -k $PG_CLUSTER_DIR -p $PG_CLUSTER_PORT -c unix_socket_permissions=0777 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
         start >/dev/null; then
    echo "pg-cluster: server did not start:"; cat "$PG_CLUSTER_DIR/server.log"; rm -rf "$PG_CLUSTER_DIR"; return 1
  fi
  PG_CLUSTER_BINDIR="$bindir"
  export QUVELA_TEST_PG="host=$PG_CLUSTER_DIR port=$PG_CLUSTER_PORT user=$superuser dbname=postgres"
  echo "pg-cluster: $("$bindir/postgres" --version) running, QUVELA_TEST_PG=\"$QUVELA_TEST_PG\""
}

pg_cluster_stop() {
  [ -n "${PG_CLUSTER_DIR:-}" ] && [ -d "$PG_CLUSTER_DIR" ] || return 0
  pg_cluster__as_owner "$PG_CLUSTER_BINDIR/pg_ctl" -D "$PG_CLUSTER_DIR/data" -m fast -w stop >/dev/null 2>&1
  rm -rf "$PG_CLUSTER_DIR"
  unset QUVELA_TEST_PG PG_CLUSTER_DIR
}
