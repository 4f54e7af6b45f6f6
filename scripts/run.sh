#!/usr/bin/env bash
# Builds the client and the server, prepares the embedded SQLite database and the installation
# key on the first run, starts the messaging hub and the application server on loopback, then
# the client. Ends with the client's exit status; stops at once, with a message and a non-zero
# status, when the hub or the server does not start.
#   QUORVEL_DATA_DIR   where the database, the key, the client's files and every log live
#                      (default $XDG_DATA_HOME/quorvel, that is ~/.local/share/quorvel)
#   QUORVEL_PORT       the server's port (default 3010); the load balancer address is PORT+1
#   QUORVEL_NATS_PORT  the hub's port (default 4222)
#   QUORVEL_BUILD_DIR  the build folder (default build/ of the checkout)
#   QUORVEL_SKIP_BUILD set to 1 to run what is built without installing or building
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

fail() {
  echo "run.sh: $*" >&2
  exit 1
}

build_dir=${QUORVEL_BUILD_DIR:-$root/build}
if [ "${QUORVEL_SKIP_BUILD:-0}" != 1 ]; then
  bash scripts/setup.sh
  export CCACHE_DIR=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvel-ccache}
  cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  # Only what the program needs: the client, the server and the libraries they link.
  cmake --build "$build_dir" -j "$(nproc)" --target quorvel quorvel-server
fi

server=$build_dir/AppServer/quorvel-server
client=$build_dir/App/quorvel
[ -x "$server" ] || fail "the server $server is not built"
[ -x "$client" ] || fail "the client $client is not built"

data_dir=${QUORVEL_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/quorvel}
mkdir -p "$data_dir"
chmod 700 "$data_dir"
db=$data_dir/quorvel.db
key=$data_dir/installation.key
port=${QUORVEL_PORT:-3010}
http_port=$((port + 1))
nats_port=${QUORVEL_NATS_PORT:-4222}

port_open() { (echo >/dev/tcp/127.0.0.1/"$1") 2>/dev/null; }

# A port someone else holds would answer for us: refuse it before starting anything.
for p in "$nats_port" "$port" "$http_port"; do
  if port_open "$p"; then
    fail "port $p on 127.0.0.1 is already in use; stop what holds it or choose other ports (QUORVEL_PORT, QUORVEL_NATS_PORT)"
  fi
done

# The online services' API keys of this installation, which --init stores where the database
# has none. Written once (0600) with the demonstration value; an operator's edit stays.
online_keys=$data_dir/online-keys.ini
if [ ! -f "$online_keys" ]; then
  (umask 077 && cat >"$online_keys" <<'KEYS'
; The API keys the online services' calls send: POAK the driver-risk service, PMAK the mobile
; service. quorvel-server --init stores each in a database that holds none; a key the site
; stored itself stays.
[OnlineServices]
POAK=VELDRAN_BRISKO
PMAK=VELDRAN_BRISKO
KEYS
  )
fi

# First run: the schema, the first user (its password is printed once) and the key (0600).
# After the server is rebuilt, the same step brings an existing database up to date: tables and
# columns added since, and missing demonstration rows; what is stored stays.
if [ ! -f "$db" ] || [ ! -f "$key" ] || [ "$server" -nt "$db" ]; then
  "$server" --database "sqlite:$db" --key-file "$key" --online-keys-file "$online_keys" --init ||
    fail "the database $db could not be prepared"
fi

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Waits until process $1 listens on port $2; fails at once when the process ends first.
wait_listening() {
  local pid=$1 listen_port=$2 name=$3 log=$4
  for _ in $(seq 1 300); do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "run.sh: the $name did not start; the end of its log ($log):" >&2
      tail -n 20 "$log" >&2 || true
      exit 1
    fi
    port_open "$listen_port" && return 0
    sleep 0.1
  done
  fail "the $name does not listen on port $listen_port after 30 seconds (log $log)"
}

# The hub's log is kept across runs.
nats_log=$data_dir/nats.log
echo "--- $(date '+%Y-%m-%d %H:%M:%S') run.sh starts the hub on port $nats_port" >>"$nats_log"
nats-server -a 127.0.0.1 -p "$nats_port" >>"$nats_log" 2>&1 &
pids+=($!)
wait_listening "${pids[-1]}" "$nats_port" "messaging hub" "$nats_log"
echo "messaging hub: nats://127.0.0.1:$nats_port (log $nats_log)"

# The server writes its own rolling log beside the database; its console goes there too.
server_log=$data_dir/quorvel-server.log
"$server" --listen 127.0.0.1 --port "$port" --http-port "$http_port" \
  --database "sqlite:$db" --key-file "$key" --nats "nats://127.0.0.1:$nats_port" &
pids+=($!)
wait_listening "${pids[-1]}" "$port" "application server" "$server_log"
echo "application server: 127.0.0.1:$port, load balancer http://127.0.0.1:$http_port/LoadBalancer/ConnectionString?port=$port (log $server_log)"
echo "installation key: $key"

# True when the ini file $1 has key $3 in section [$2] (names compared without case).
ini_has() {
  [ -f "$1" ] && awk -v s="$2" -v k="$3" '
    BEGIN { s = tolower(s); k = tolower(k) }
    /^[ \t]*\[/ { sec = tolower($0); gsub(/^[ \t]*\[|\][ \t\r]*$/, "", sec); next }
    sec == s { line = $0; sub(/=.*/, "", line); gsub(/^[ \t]+|[ \t\r]+$/, "", line); if (tolower(line) == k) found = 1 }
    END { exit found ? 0 : 1 }' "$1"
}
# Adds key $3=$4 to section [$2] of the ini file $1 unless it is there; never changes a value.
ini_add() {
  ini_has "$1" "$2" "$3" && return 0
  local tmp
  tmp=$(mktemp "$1.XXXXXX")
  awk -v s="$2" -v kv="$3=$4" '
    BEGIN { ls = tolower(s) }
    /^[ \t]*\[/ {
      if (insec && !done) { print kv; done = 1 }
      sec = tolower($0); gsub(/^[ \t]*\[|\][ \t\r]*$/, "", sec); insec = (sec == ls)
    }
    { print }
    END { if (!done) { if (!insec) print "[" s "]"; print kv } }' "$1" 2>/dev/null >"$tmp" || printf '[%s]\n%s=%s\n' "$2" "$3" "$4" >"$tmp"
  mv "$tmp" "$1"
}
ini_value() {
  awk -v s="$2" -v k="$3" '
    BEGIN { s = tolower(s); k = tolower(k) }
    /^[ \t]*\[/ { sec = tolower($0); gsub(/^[ \t]*\[|\][ \t\r]*$/, "", sec); next }
    sec == s { line = $0; name = $0; sub(/=.*/, "", name); gsub(/^[ \t]+|[ \t\r]+$/, "", name)
               if (tolower(name) == k) { sub(/^[^=]*=/, "", line); gsub(/\r$/, "", line); print line; exit } }' "$1"
}

# Sets key $3=$4 in section [$2] of the ini file $1, replacing another value.
ini_set() {
  [ "$(ini_value "$1" "$2" "$3")" = "$4" ] && return 0
  local tmp
  tmp=$(mktemp "$1.XXXXXX")
  awk -v s="$2" -v k="$3" '
    BEGIN { s = tolower(s); k = tolower(k) }
    /^[ \t]*\[/ { sec = tolower($0); gsub(/^[ \t]*\[|\][ \t\r]*$/, "", sec) }
    sec == s && /=/ { name = $0; sub(/=.*/, "", name); gsub(/^[ \t]+|[ \t\r]+$/, "", name); if (tolower(name) == k) next }
    { print }' "$1" >"$tmp"
  mv "$tmp" "$1"
  ini_add "$1" "$2" "$3" "$4"
}

# The client runs from a program folder of this data folder: its executable and the modules it
# loads late are linked there from the build (copied across file systems), so the program ini
# files beside the executable belong to this data folder and two data folders share one build.
program_dir=$data_dir/program
mkdir -p "$program_dir"
link_into_program() {
  local target=$program_dir/$(basename "$1")
  ln -f "$1" "$target" 2>/dev/null || cp -f "$1" "$target"
}
link_into_program "$client"
for module in "$build_dir"/App/libquorvel-*.so; do
  # The window driver module is the road test's, never the program's.
  [ -f "$module" ] && [ "$(basename "$module")" != libquorvel-uidriver.so ] && link_into_program "$module"
done
# The local report layouts, read by bare name from the program's folder.
for layout in "$root"/App/layouts/*; do
  [ -f "$build_dir/App/$(basename "$layout")" ] && link_into_program "$build_dir/App/$(basename "$layout")"
done
if [ ! -f "$program_dir/QuorvelLogger.config" ] && [ -f "$build_dir/App/QuorvelLogger.config" ]; then
  cp "$build_dir/App/QuorvelLogger.config" "$program_dir/"
fi
client=$program_dir/quorvel

# The demonstration posting files (export templates and a template posting configuration over
# them) in the company data folder; once, so that files the user changed stay.
posting_dir=$program_dir/posting
if [ ! -d "$posting_dir" ]; then
  mkdir -p "$posting_dir/export" "$posting_dir/archive" "$posting_dir/import"
  cp "$root"/App/posting-demo/*.et "$posting_dir/"
  sed "s|@POSTING@|$posting_dir|g" "$root/App/posting-demo/template.pc" >"$posting_dir/template.pc"
fi
mkdir -p "$posting_dir/import"
# The demonstration accounts file of the template import and the accounts template, once each.
[ -f "$posting_dir/import/custom.dat" ] || cp "$root/App/posting-demo/custom.dat" "$posting_dir/import/"
[ -f "$posting_dir/accounts.et" ] || cp "$root/App/posting-demo/accounts.et" "$posting_dir/"
# The accounting package's demonstration balance file, for Tools > Import Account Balances; once,
# so that the file the import marked processed stays marked.
for balances in "$root"/App/posting-demo/*.csv; do
  [ -f "$posting_dir/import/$(basename "$balances")" ] || cp "$balances" "$posting_dir/import/"
done

# The client, pointed at this server through its user ini override. Only missing keys are
# written: a value the user changed stays.
client_dir=$data_dir/client
mkdir -p "$client_dir"
user_ini=$client_dir/quorvel.ini
program_ini=$program_dir/QuorvelClient.ini
touch "$user_ini" "$program_ini"
ini_add "$user_ini" OVERRIDE OVERRIDE_FARM 1
ini_add "$user_ini" OVERRIDE OVERRIDE_SERVER_IP 127.0.0.1
ini_add "$user_ini" OVERRIDE OVERRIDE_SERVER_PORT "$port"
ini_set "$program_ini" General OverrideUserIniFilePath "$client_dir"
# The setting groups read the same override from the company ini beside the program.
company_ini=$program_dir/quorvel.ini
touch "$company_ini"
ini_set "$company_ini" General OverrideUserIniFilePath "$client_dir"
# The installation's posting configuration until Setup of the Postings window names another.
ini_add "$company_ini" Accounts DefaultPostingConfigurationFileName "$posting_dir/template.pc"
ini_set "$program_ini" AppSvr KeyFile "$key"
# The key that enciphers stored payment cards (made, 0600, on first use); every client of this
# installation must read the same file.
ini_set "$program_ini" Cards KeyFile "$data_dir/card.key"
configured_port=$(ini_value "$user_ini" OVERRIDE OVERRIDE_SERVER_PORT)
if [ "$configured_port" != "$port" ]; then
  echo "note: $user_ini names port $configured_port, this server listens on $port"
fi

export QUORVEL_LOG_DIR=$data_dir/Logs
echo "client: $client (log $QUORVEL_LOG_DIR/Quorvel.log)"
status=0
"$client" || status=$?
echo "the client ended with status $status; stopping the hub and the server"
exit "$status"
