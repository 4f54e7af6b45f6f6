#!/usr/bin/env bash
# scripts/run.sh as a new user meets it, against the built server and a stand-in client:
#   run_sh_test.sh SERVER_EXECUTABLE
# 1. the server's port is taken: run.sh says so and ends non-zero at once;
# 2. the server cannot start (an unreadable key): run.sh shows its log and ends non-zero;
# 3. a normal run: run.sh ends with the client's status and keeps the user's ini edits;
# 4. the server gives a user a new password, shown once, and refuses an unknown user.
set -uo pipefail
server=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d /tmp/quorvel-run-test.XXXXXX)
holder=
cleanup() {
  [ -n "$holder" ] && kill "$holder" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
check() {
  if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}
# A port below the kernel's range for outgoing connections, which the other tests of a busy
# machine keep taking, with the next one free too: run.sh serves HTTP on the port after it.
free_port() {
  python3 - <<'PY'
import random, socket
def free(p):
    s = socket.socket()
    try:
        s.bind(("127.0.0.1", p))
        return True
    except OSError:
        return False
    finally:
        s.close()
while True:
    p = random.randrange(20000, 32000)
    if free(p) and free(p + 1):
        print(p)
        break
PY
}

# A build folder holding the real server and a client that shows what it was given.
build=$work/build
mkdir -p "$build/AppServer" "$build/App"
ln -s "$server" "$build/AppServer/quorvel-server"
cat >"$build/App/quorvel" <<'CLIENT'
#!/usr/bin/env bash
echo "client log folder: $QUORVEL_LOG_DIR"
echo "client program: $0"
exit 7
CLIENT
chmod +x "$build/App/quorvel"

run() {
  local data=$1 port=$2 nats=$3
  QUORVEL_SKIP_BUILD=1 QUORVEL_BUILD_DIR=$build QUORVEL_DATA_DIR=$data QUORVEL_PORT=$port QUORVEL_NATS_PORT=$nats \
    timeout 60 bash "$root/scripts/run.sh" >"$data.out" 2>&1
}

# 1. Port taken.
port=$(free_port)
python3 -c 'import socket,sys,time; s=socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1); s.bind(("127.0.0.1", int(sys.argv[1]))); s.listen(); time.sleep(120)' "$port" &
holder=$!
for _ in $(seq 1 50); do (echo >/dev/tcp/127.0.0.1/"$port") 2>/dev/null && break; sleep 0.1; done
run "$work/taken" "$port" "$(free_port)"
status=$?
check "taken port: non-zero status ($status)" '[ "$status" -ne 0 ] && [ "$status" -ne 124 ]'
check "taken port: says which port" 'grep -q "port $port on 127.0.0.1 is already in use" "$work/taken.out"'
check "taken port: the client did not start" '! grep -q "client log folder" "$work/taken.out"'
kill "$holder" 2>/dev/null; wait "$holder" 2>/dev/null; holder=

# 2. The server ends at once: its key cannot be read.
mkdir -p "$work/badkey"
run "$work/badkey" "$(free_port)" "$(free_port)" # first run prepares the database and key
echo "not a key" >"$work/badkey/installation.key"
run "$work/badkey" "$(free_port)" "$(free_port)"
status=$?
check "server that cannot start: non-zero status ($status)" '[ "$status" -ne 0 ] && [ "$status" -ne 124 ]'
check "server that cannot start: says so" 'grep -q "the application server did not start" "$work/badkey.out"'

# 3. A normal run, twice, with the user's own edits in the client's ini files.
data=$work/normal
mkdir -p "$data/client"
printf '[OVERRIDE]\nOVERRIDE_FARM=1\nOVERRIDE_SERVER_IP=localhost\nMY_OWN=kept\n' >"$data/client/quorvel.ini"
run "$data" "$(free_port)" "$(free_port)"
status=$?
run "$data" "$(free_port)" "$(free_port)"
check "normal run: the client's status ($status)" '[ "$status" -eq 7 ]'
check "normal run: the user's server address stays" 'grep -qx "OVERRIDE_SERVER_IP=localhost" "$data/client/quorvel.ini"'
check "normal run: the user's own key stays" 'grep -qx "MY_OWN=kept" "$data/client/quorvel.ini"'
check "normal run: a missing key is added once" '[ "$(grep -c "^OVERRIDE_SERVER_PORT=" "$data/client/quorvel.ini")" -eq 1 ]'
check "normal run: the key file is named once" '[ "$(grep -c "^KeyFile=$data/installation.key\$" "$data/program/QuorvelClient.ini")" -eq 1 ]'
check "normal run: both inis name this run's client folder" 'grep -qx "OverrideUserIniFilePath=$data/client" "$data/program/QuorvelClient.ini" && [ "$(grep -c "^OverrideUserIniFilePath=$data/client\$" "$data/program/quorvel.ini")" -eq 1 ]'
check "normal run: the client runs from the data folder's program folder" 'grep -qx "client program: $data/program/quorvel" "$data.out"'
check "normal run: nothing written into the build folder" '[ ! -e "$build/App/QuorvelClient.ini" ] && [ ! -e "$build/App/quorvel.ini" ]'
check "normal run: logs under the data folder" 'grep -q "client log folder: $data/Logs" "$data.out"'
check "normal run: the server log beside the database" '[ -s "$data/quorvel-server.log" ]'
check "normal run: no PIN in the server log" '! grep -qi "pin of" "$data/quorvel-server.log"'
check "normal run: the hub log kept across runs" '[ "$(grep -c "run.sh starts the hub" "$data/nats.log")" -eq 2 ]'
# Every line of the file ends with CR LF.
dos_text() { [ -s "$1" ] && ! grep -qv $'\r$' "$1"; }
check "normal run: the demonstration accounts file waits in the import folder as DOS text" 'dos_text "$data/program/posting/import/custom.dat" && grep -q "^FTR" "$data/program/posting/import/custom.dat" && [ -f "$data/program/posting/accounts.et" ]'
online_key() {
  python3 -c 'import sqlite3,sys; r=sqlite3.connect(sys.argv[1]).execute("SELECT configuration_value FROM secret_setting WHERE configuration_name = ?", (sys.argv[2],)).fetchone(); print(r[0] if r else "<none>")' "$data/quorvel.db" "$1"
}
check "normal run: the online services' keys file is the user's alone" '[ "$(stat -c %a "$data/online-keys.ini")" = 600 ]'
check "normal run: --init stored the keys of the keys file" '[ "$(online_key POAK)" = VELDRAN_BRISKO ] && [ "$(online_key PMAK)" = VELDRAN_BRISKO ]'

# 3b. A second data folder on the same build: each keeps its own program ini files.
other=$work/other
run "$other" "$(free_port)" "$(free_port)"
check "second folder: its program ini names its own client folder" 'grep -qx "OverrideUserIniFilePath=$other/client" "$other/program/QuorvelClient.ini"'
check "second folder: the first folder's program ini is unchanged" 'grep -qx "OverrideUserIniFilePath=$data/client" "$data/program/QuorvelClient.ini" && grep -qx "KeyFile=$data/installation.key" "$data/program/QuorvelClient.ini"'

# 4. A new password for the first user.
stored_hash() {
  python3 -c 'import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute("SELECT password_salt || password_hash FROM portal_users WHERE user_name = ?", ("admin",)).fetchone()[0])' "$data/quorvel.db"
}
before=$(stored_hash)
"$server" --database "sqlite:$data/quorvel.db" --key-file "$data/installation.key" --reset-password admin >"$work/reset.out" 2>&1
status=$?
check "reset password: succeeds ($status)" '[ "$status" -eq 0 ]'
password=$(sed -n 's/^Password: *//p' "$work/reset.out")
check "reset password: prints a new password" '[ "${#password}" -eq 20 ]'
check "reset password: a new salted hash is stored" '[ -n "$before" ] && [ "$(stored_hash)" != "$before" ] && ! grep -qF "$password" "$data/quorvel.db"'
check "reset password: the log has no password" '! grep -qF "$password" "$data/quorvel-server.log"'
"$server" --database "sqlite:$data/quorvel.db" --key-file "$data/installation.key" --reset-password nobody >"$work/reset2.out" 2>&1
status=$?
check "reset password: an unknown user is refused ($status)" '[ "$status" -ne 0 ] && grep -q "there is no user nobody" "$work/reset2.out"'

[ "$failures" -eq 0 ] || { echo "--- last output:"; cat "$data.out"; exit 1; }
