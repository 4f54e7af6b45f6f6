#!/usr/bin/env bash
# Services the tests speak to for real: a temporary PostgreSQL 15 cluster and a nats-server,
# both on free loopback ports. Sourced by scripts/test.sh, which calls start_test_services
# and, on exit, stop_test_services. The tests read:
#   QUORVEL_TEST_PG_URL    postgresql://postgres@127.0.0.1:PORT/quorvel_test
#   QUORVEL_TEST_NATS_URL  nats://127.0.0.1:PORT
#   QUORVEL_TEST_TEMPLATE_DIR  where the test databases' schema template is made once per run

_qv_pg_bin=/usr/lib/postgresql/15/bin

_qv_free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

# Runs a PostgreSQL tool as the postgres user when we are root (PostgreSQL refuses root).
_qv_pg() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

start_test_services() {
  _qv_services_dir=$(mktemp -d /tmp/quorvel-test-services.XXXXXX)
  chmod 755 "$_qv_services_dir"

  local pg_port pg_data
  pg_port=$(_qv_free_port)
  pg_data=$_qv_services_dir/pgdata
  mkdir -p "$pg_data"
  if [ "$(id -u)" -eq 0 ]; then chown postgres:postgres "$pg_data"; fi
  _qv_pg "$_qv_pg_bin/initdb" -D "$pg_data" -A trust -U postgres --no-sync -E UTF8 >"$_qv_services_dir/initdb.log" 2>&1 \
    || { cat "$_qv_services_dir/initdb.log"; return 1; }
  _qv_pg "$_qv_pg_bin/pg_ctl" -D "$pg_data" -l "$pg_data/server.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $pg_port -k $pg_data -c fsync=off -c max_connections=200" start >/dev/null \
    || { cat "$pg_data/server.log"; return 1; }
  _qv_pg "$_qv_pg_bin/createdb" -h 127.0.0.1 -p "$pg_port" -U postgres quorvel_test
  _qv_pg_data=$pg_data
  export QUORVEL_TEST_PG_URL="postgresql://postgres@127.0.0.1:$pg_port/quorvel_test"

  local nats_port
  nats_port=$(_qv_free_port)
  nats-server -a 127.0.0.1 -p "$nats_port" >"$_qv_services_dir/nats.log" 2>&1 &
  _qv_nats_pid=$!
  for _ in $(seq 1 50); do
    (echo >/dev/tcp/127.0.0.1/"$nats_port") 2>/dev/null && break
    sleep 0.1
  done
  export QUORVEL_TEST_NATS_URL="nats://127.0.0.1:$nats_port"
  mkdir -p "$_qv_services_dir/templates"
  export QUORVEL_TEST_TEMPLATE_DIR="$_qv_services_dir/templates"
  echo "test services: PostgreSQL $QUORVEL_TEST_PG_URL, NATS $QUORVEL_TEST_NATS_URL"
}

stop_test_services() {
  if [ -n "${_qv_nats_pid:-}" ]; then
    kill "$_qv_nats_pid" 2>/dev/null || true
    wait "$_qv_nats_pid" 2>/dev/null || true
    _qv_nats_pid=
  fi
  if [ -n "${_qv_pg_data:-}" ]; then
    _qv_pg "$_qv_pg_bin/pg_ctl" -D "$_qv_pg_data" -m immediate stop >/dev/null 2>&1 || true
    _qv_pg_data=
  fi
  if [ -n "${_qv_services_dir:-}" ]; then
    rm -rf "$_qv_services_dir"
    _qv_services_dir=
  fi
}
