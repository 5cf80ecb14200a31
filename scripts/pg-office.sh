# A PostgreSQL server set up as an office runs it, for the benchmarks (sourced):
#   pg_office_start   creates and starts a throw-away cluster that listens on TCP on the loopback address only,
#                     asks for a scram-sha-256 password (no trust, no Unix-socket shortcut) and keeps fsync,
#                     synchronous_commit and full_page_writes on. The password goes into a password file
#                     (PGPASSFILE, mode 0600), never onto a command line.
#                     Exports PGPASSFILE and QUVELA_OFFICE_PG="host=127.0.0.1 port=<n> user=quvela dbname=quvela".
#   pg_office_stop    stops it and removes its folder.
# Port: QUVELA_OFFICE_PORT (default 55432). Needs the server binaries that scripts/pg-cluster.sh finds.

. "$(dirname "${BASH_SOURCE[0]}")/pg-cluster.sh"

pg_office_start() {
  local bindir
  bindir="$(pg_cluster__bindir)" || { echo "pg-office: no PostgreSQL server binaries found"; return 1; }
  if [ "$(id -u)" -eq 0 ] && ! id postgres >/dev/null 2>&1; then
    echo "pg-office: running as root but there is no postgres account"; return 1
  fi
  PG_OFFICE_DIR="$(mktemp -d "${TMPDIR:-/tmp}/quvela-office.XXXXXX")" || return 1
  chmod 755 "$PG_OFFICE_DIR"
  [ "$(id -u)" -eq 0 ] && chown postgres "$PG_OFFICE_DIR"
  PG_OFFICE_PORT="${QUVELA_OFFICE_PORT:-55432}"
  local password
  password="$(head -c 18 /dev/urandom | base64 | tr -d '/+=')"
  # The superuser's password is handed to initdb in a file that only the cluster's owner reads.
  printf '%s\n' "$password" >"$PG_OFFICE_DIR/pwfile"
  chmod 600 "$PG_OFFICE_DIR/pwfile"
  [ "$(id -u)" -eq 0 ] && chown postgres "$PG_OFFICE_DIR/pwfile"
  if ! pg_cluster__as_owner "$bindir/initdb" -D "$PG_OFFICE_DIR/data" -U quvela --pwfile="$PG_OFFICE_DIR/pwfile" \
         --auth-host=scram-sha-256 --auth-local=scram-sha-256 -E UTF8 --locale=C.UTF-8 \
         >"$PG_OFFICE_DIR/initdb.log" 2>&1; then
    echo "pg-office: initdb failed:"; cat "$PG_OFFICE_DIR/initdb.log"; rm -rf "$PG_OFFICE_DIR"; return 1
  fi
  rm -f "$PG_OFFICE_DIR/pwfile"
  if ! pg_cluster__as_owner "$bindir/pg_ctl" -D "$PG_OFFICE_DIR/data" -l "$PG_OFFICE_DIR/server.log" -w -t 60 \
         -o "-c listen_addresses=127.0.0.1 -k $PG_OFFICE_DIR -p $PG_OFFICE_PORT -c fsync=on -c synchronous_commit=on -c full_page_writes=on -c max_connections=100 -c password_encryption=scram-sha-256" \
         start >/dev/null; then
    echo "pg-office: server did not start:"; cat "$PG_OFFICE_DIR/server.log"; rm -rf "$PG_OFFICE_DIR"; return 1
  fi
  export PGPASSFILE="$PG_OFFICE_DIR/pgpass"
  printf '127.0.0.1:%s:*:quvela:%s\n' "$PG_OFFICE_PORT" "$password" >"$PGPASSFILE"
  chmod 600 "$PGPASSFILE"
  PG_OFFICE_BINDIR="$bindir"
  if ! "$bindir/psql" -X -q -h 127.0.0.1 -p "$PG_OFFICE_PORT" -U quvela -d postgres -c "create database quvela" >/dev/null; then
    echo "pg-office: could not create the database"; pg_office_stop; return 1
  fi
  export QUVELA_OFFICE_PG="host=127.0.0.1 port=$PG_OFFICE_PORT user=quvela dbname=quvela"
  echo "pg-office: $("$bindir/postgres" --version) on 127.0.0.1:$PG_OFFICE_PORT (scram, fsync on), QUVELA_OFFICE_PG=\"$QUVELA_OFFICE_PG\""
}

pg_office_stop() {
  [ -n "${PG_OFFICE_DIR:-}" ] && [ -d "$PG_OFFICE_DIR" ] || return 0
  pg_cluster__as_owner "$PG_OFFICE_BINDIR/pg_ctl" -D "$PG_OFFICE_DIR/data" -m fast -w stop >/dev/null 2>&1
  rm -rf "$PG_OFFICE_DIR"
  unset QUVELA_OFFICE_PG PG_OFFICE_DIR PGPASSFILE
}
