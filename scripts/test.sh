#!/usr/bin/env bash
# Installs what is needed, builds, starts a MariaDB server on 127.0.0.1 for the network tests,
# runs every test headless, and stops the server.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-format.sh
scripts/build.sh -DQUILLMARK_WERROR=ON

port=${QM_TEST_PORT:-33999}
datadir=$(mktemp -d /tmp/quillmark-server-XXXXXX)
server_pid=""
stop_server() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$datadir"
}
trap stop_server EXIT

mariadb-install-db --no-defaults --datadir="$datadir/data" --user="$(id -un)" \
  --auth-root-authentication-method=normal --skip-test-db >"$datadir/install.log" 2>&1
mariadbd --no-defaults --datadir="$datadir/data" --port="$port" --bind-address=127.0.0.1 \
  --socket="$datadir/s.sock" --user="$(id -un)" --log-error="$datadir/server.log" \
  --innodb-log-file-size=16M &
server_pid=$!
for _ in $(seq 1 100); do
  mariadb-admin --no-defaults -h127.0.0.1 -P"$port" -uroot ping >/dev/null 2>&1 && break
  sleep 0.2
done
mariadb-admin --no-defaults -h127.0.0.1 -P"$port" -uroot ping >/dev/null

export QM_TEST_NETWORK="127.0.0.1:$port"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --timeout 900
