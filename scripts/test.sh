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
cluster_dir=$(mktemp -d /tmp/quillmark-cluster-XXXXXX)
stop_server() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$datadir"
  scripts/cluster.sh stop "$cluster_dir" || true
}
trap stop_server EXIT

mariadb-install-db --no-defaults --datadir="$datadir/data" --user="$(id -un)" \
  --auth-root-authentication-method=normal --skip-test-db >"$datadir/install.log" 2>&1
# A throw-away CA and a server certificate for 127.0.0.1, for the encrypted connection tests; a
# second CA that did not sign it stands for a wrong one. Without openssl the TLS tests are skipped.
tls="$datadir/tls"
tls_args=()
if command -v openssl >/dev/null; then
  mkdir -p "$tls"
  for ca in ca other-ca; do
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Quillmark test $ca" \
      -keyout "$tls/$ca-key.pem" -out "$tls/$ca.pem" >/dev/null 2>&1
  done
  openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout "$tls/server-key.pem" \
    -out "$tls/server.csr" >/dev/null 2>&1
  printf 'subjectAltName=IP:127.0.0.1\n' >"$tls/san.ext"
  openssl x509 -req -in "$tls/server.csr" -CA "$tls/ca.pem" -CAkey "$tls/ca-key.pem" -CAcreateserial \
    -days 2 -extfile "$tls/san.ext" -out "$tls/server.pem" >/dev/null 2>&1
  tls_args=(--ssl-ca="$tls/ca.pem" --ssl-cert="$tls/server.pem" --ssl-key="$tls/server-key.pem")
  export QM_TEST_TLS_CA="$tls/ca.pem"
  export QM_TEST_TLS_OTHER_CA="$tls/other-ca.pem"
fi

mariadbd --no-defaults --datadir="$datadir/data" --port="$port" --bind-address=127.0.0.1 \
  --socket="$datadir/s.sock" --user="$(id -un)" --log-error="$datadir/server.log" \
  --innodb-log-file-size=16M "${tls_args[@]}" &
server_pid=$!
for _ in $(seq 1 100); do
  mariadb-admin --no-defaults -h127.0.0.1 -P"$port" -uroot ping >/dev/null 2>&1 && break
  sleep 0.2
done
mariadb-admin --no-defaults -h127.0.0.1 -P"$port" -uroot ping >/dev/null

export QM_TEST_NETWORK="127.0.0.1:$port"

# A three-node Galera cluster beside it, for the cluster tests (node 1 is killed and started again).
if ! QM_TEST_CLUSTER=$(scripts/cluster.sh start "$cluster_dir"); then
  tail -n 30 "$cluster_dir"/n*.log >&2 || true
  exit 1
fi
export QM_TEST_CLUSTER QM_TEST_CLUSTER_DIR="$cluster_dir"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --timeout 900
