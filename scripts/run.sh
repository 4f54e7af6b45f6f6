#!/usr/bin/env bash
# Builds the program, prepares the embedded SQLite database and the installation key on the
# first run, starts the messaging hub and the application server on loopback, then the client.
#   QUORVEL_DATA_DIR   where the database and the key live (default $XDG_DATA_HOME/quorvel)
#   QUORVEL_PORT       the server's port (default 3010); the load balancer address is PORT+1
#   QUORVEL_NATS_PORT  the hub's port (default 4222)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/setup.sh

build_dir=${QUORVEL_BUILD_DIR:-$root/build}
export CCACHE_DIR=${CCACHE_DIR:-$root/.ccache}
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" -j "$(nproc)"

data_dir=${QUORVEL_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/quorvel}
mkdir -p "$data_dir"
chmod 700 "$data_dir"
db=$data_dir/quorvel.db
key=$data_dir/installation.key
port=${QUORVEL_PORT:-3010}
http_port=$((port + 1))
nats_port=${QUORVEL_NATS_PORT:-4222}
server=$build_dir/AppServer/quorvel-server

# First run: the schema, the first user (its password is printed once) and the key (0600).
if [ ! -f "$db" ] || [ ! -f "$key" ]; then
  "$server" --database "sqlite:$db" --key-file "$key" --init
fi

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT INT TERM

nats-server -a 127.0.0.1 -p "$nats_port" >"$data_dir/nats.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 50); do
  (echo >/dev/tcp/127.0.0.1/"$nats_port") 2>/dev/null && break
  sleep 0.1
done
echo "messaging hub: nats://127.0.0.1:$nats_port (log $data_dir/nats.log)"

"$server" --listen 127.0.0.1 --port "$port" --http-port "$http_port" \
  --database "sqlite:$db" --key-file "$key" --nats "nats://127.0.0.1:$nats_port" &
pids+=($!)
for _ in $(seq 1 50); do
  (echo >/dev/tcp/127.0.0.1/"$port") 2>/dev/null && break
  sleep 0.1
done
echo "application server: 127.0.0.1:$port, load balancer http://127.0.0.1:$http_port/LoadBalancer/ConnectionString?port=$port"
echo "installation key: $key"

# The client, pointed at this server through its user ini override; the services stop when
# it ends.
client=$build_dir/App/quorvel
if [ -x "$client" ]; then
  mkdir -p "$data_dir/client"
  printf '[OVERRIDE]\nOVERRIDE_FARM=1\nOVERRIDE_SERVER_IP=127.0.0.1\nOVERRIDE_SERVER_PORT=%s\n' "$port" \
    >"$data_dir/client/quorvel.ini"
  printf '[General]\nOverrideUserIniFilePath=%s\n\n[AppSvr]\nKeyFile=%s\n' "$data_dir/client" "$key" \
    >"$build_dir/App/QuorvelClient.ini"
  echo "client: $client (log ~/.local/share/Quorvel/Logs/Quorvel.log)"
  status=0
  "$client" || status=$?
  echo "the client ended with status $status; stopping the hub and the server"
else
  echo "(the client App/quorvel is not built yet; the services run until Ctrl+C)"
  wait "${pids[1]}"
fi
