#!/usr/bin/env bash
# A three-node MariaDB Galera cluster on 127.0.0.1, for the cluster tests and benchmarks.
#   scripts/cluster.sh start DIR    make three nodes in DIR and start them; prints the location
#   scripts/cluster.sh stop DIR     stop every node and remove DIR
#   scripts/cluster.sh kill DIR N   end node N at once (SIGKILL), as a power cut would
#   scripts/cluster.sh node DIR N   start node N again: it joins the others and catches up
# Client ports are QM_CLUSTER_PORT+1..3 (default 34421..34423); the replication ports lie above.
set -euo pipefail
cmd=${1:?start, stop, kill or node}
dir=${2:?the folder of the cluster}
base=${QM_CLUSTER_PORT:-34420}
user=$(id -un)

port() { echo $((base + $1)); }
ping_node() { mariadb-admin --no-defaults -h127.0.0.1 -P"$(port "$1")" -uroot ping >/dev/null 2>&1; }
size() {
  mariadb --no-defaults -h127.0.0.1 -P"$(port "$1")" -uroot -N -e \
    "SHOW STATUS LIKE 'wsrep_cluster_size'" 2>/dev/null | awk '{print $2}'
}
ready() {
  [ "$(mariadb --no-defaults -h127.0.0.1 -P"$(port "$1")" -uroot -N -e \
    "SHOW STATUS LIKE 'wsrep_ready'" 2>/dev/null | awk '{print $2}')" = "ON" ]
}

run_node() { # i, extra arguments
  local i=$1
  shift
  local gcomm="gcomm://127.0.0.1:$((base + 151)),127.0.0.1:$((base + 152)),127.0.0.1:$((base + 153))"
  mariadbd --no-defaults --datadir="$dir/n$i" --port="$(port "$i")" --bind-address=127.0.0.1 \
    --socket="$dir/n$i.sock" --pid-file="$dir/n$i.pid" --user="$user" --log-error="$dir/n$i.log" \
    --innodb-log-file-size=16M --innodb-buffer-pool-size=64M \
    --binlog-format=ROW --default-storage-engine=InnoDB --innodb-autoinc-lock-mode=2 \
    --wsrep-on=ON --wsrep-provider=/usr/lib/galera/libgalera_smm.so --wsrep-cluster-name=quillmark \
    --wsrep-cluster-address="$gcomm" --wsrep-node-address="127.0.0.1:$((base + 150 + i))" \
    --wsrep-node-name="n$i" \
    --wsrep-provider-options="gmcast.listen_addr=tcp://127.0.0.1:$((base + 150 + i));ist.recv_addr=127.0.0.1:$((base + 160 + i));gcache.size=64M;evs.suspect_timeout=PT2S;evs.inactive_timeout=PT3S;evs.inactive_check_period=PT0.5S;evs.keepalive_period=PT0.5S" \
    --wsrep-sst-method=rsync --wsrep-sst-receive-address="127.0.0.1:$((base + 170 + i))" "$@" \
    >/dev/null 2>&1 &
}

wait_node() { # i: answers, is ready and sees three nodes
  for _ in $(seq 1 300); do
    if ping_node "$1" && ready "$1" && [ "$(size "$1")" = "3" ]; then return 0; fi
    sleep 0.2
  done
  echo "node $1 did not join the cluster; see $dir/n$1.log" >&2
  return 1
}

case "$cmd" in
start)
  mkdir -p "$dir"
  for i in 1 2 3; do
    mariadb-install-db --no-defaults --datadir="$dir/n$i" --user="$user" \
      --auth-root-authentication-method=normal --skip-test-db >"$dir/install$i.log" 2>&1
  done
  # The state transfer's rsync daemon writes as nobody when run as root.
  if [ "$user" = root ]; then chown -R nobody "$dir/n2" "$dir/n3"; fi
  run_node 1 --wsrep-new-cluster
  for _ in $(seq 1 150); do ping_node 1 && ready 1 && break; sleep 0.2; done
  run_node 2
  for _ in $(seq 1 300); do [ "$(size 1)" = "2" ] && ready 2 2>/dev/null && break; sleep 0.2; done
  run_node 3
  wait_node 3
  wait_node 1
  echo "network=127.0.0.1:$(port 1),127.0.0.1:$(port 2),127.0.0.1:$(port 3)"
  ;;
stop)
  for i in 1 2 3; do
    [ -f "$dir/n$i.pid" ] && kill "$(cat "$dir/n$i.pid")" 2>/dev/null || true
  done
  for i in 1 2 3; do
    for _ in $(seq 1 100); do ping_node "$i" || break; sleep 0.1; done
  done
  rm -rf "$dir"
  ;;
kill)
  i=${3:?node number}
  kill -9 "$(cat "$dir/n$i.pid")"
  for _ in $(seq 1 100); do ping_node "$i" || break; sleep 0.05; done
  ;;
node)
  i=${3:?node number}
  if [ "$user" = root ]; then chown -R nobody "$dir/n$i"; fi
  run_node "$i"
  wait_node "$i"
  ;;
*)
  echo "unknown command $cmd" >&2
  exit 2
  ;;
esac
