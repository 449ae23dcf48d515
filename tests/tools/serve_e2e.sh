#!/usr/bin/env bash
# kesto serve end to end, inside network namespaces the test makes and removes.
#   serve_e2e.sh CASE BIN_DIR DATA_DIR RULES_FILE
# CASE prometheus: 45 simulated devices on one link and 5 on another, kesto serve
#   and a real Prometheus server (127.0.0.1 inside the client namespace, scraping
#   every second) with the packaged alert rules, their `for` cut to 2 s: all 50 up,
#   the 5 stopped read 0 through the query API, KestoDeviceDown fires for those 5,
#   and a restarted agent knows all 50 from its state file.
# CASE http: hostile names pass `promtool check metrics`; bad requests (huge headers,
#   unknown path, a probe range too large, a wrong method, no token) get their status
#   and nothing reaches a device; off loopback without a token the agent refuses to start.
# Exits 0 on success, 1 on failure, 77 when namespaces cannot be made or a program
# is missing (CTest: skipped). Every wait is bounded; nothing leaves the namespaces.
set -uo pipefail

case=$1 bin=$2 data=$3 rules=$4
# shellcheck source=scripts/lib/lab_test.sh
. "$(dirname "$0")/../../scripts/lib/lab_test.sh"
for program in curl python3 promtool prometheus; do
  command -v "$program" >/dev/null || { echo "SKIP: $program is not installed (scripts/setup installs it)"; exit 77; }
done
lab_test_begin "serve/$case" lab2 "v$$"

in_cli() { ip netns exec "$LAB2_CLI" "$@"; }
http_port=19844

# start_serve ARGS...: kesto serve in the client namespace, for at most 120 s.
start_serve() {
  ip netns exec "$LAB2_CLI" timeout 120 "$bin/kesto" serve --http-port "$http_port" "$@" >"$work/serve.log" 2>"$work/err.txt" &
  serve_pid=$!
  pids+=("$serve_pid")
  wait_for "$work/serve.log" 'serving http' 5 || fail "kesto serve did not start"
}

# get PATH [CURL ARGS...]: the body of an answer of the agent on loopback; the status in $work/status.
get() {
  local path=$1
  shift
  in_cli curl -s --max-time 10 -o "$work/body" -w '%{http_code}' "$@" "http://127.0.0.1:$http_port$path" >"$work/status"
  cat "$work/body"
}
expect_status() {  # WANT WHAT
  [ "$(cat "$work/status")" = "$1" ] || fail "$2: status $(cat "$work/status"), wanted $1: $(head -c 300 "$work/body")"
}

# query PROMQL: the number of series the query API returns for it.
query() {
  in_cli curl -s --max-time 5 --get --data-urlencode "query=$1" http://127.0.0.1:9090/api/v1/query |
    python3 -c 'import json,sys; d=json.load(sys.stdin); print(len(d["data"]["result"]) if d.get("status")=="success" else -1)' 2>/dev/null ||
    echo -1
}
# until_query PROMQL COUNT SECONDS: waits until the query returns COUNT series.
until_query() {
  local deadline=$((SECONDS + $3)) got=
  while [ $SECONDS -le $deadline ]; do
    got=$(query "$1")
    [ "$got" = "$2" ] && return 0
    sleep 0.5
  done
  fail "$1: $got series after $3 s, wanted $2"
}

devices() {  # FILE PREFIX COUNT
  python3 - "$@" <<'PY'
import json, sys
path, prefix, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
json.dump([{"mac": "02-00-00-%s-00-%02X" % (prefix, i), "name": "Dev %s %d" % (prefix, i),
            "ip": "10.60.%s.%d" % (int(prefix), i), "version": "1.0", "type": 2, "baud": 9600}
           for i in range(1, count + 1)], open(path, "w"))
PY
}

case $case in
prometheus)
  devices "$work/a.json" 01 45
  devices "$work/b.json" 02 5
  lab_start_sim a "$LAB2_A" 110 --from "$work/a.json"
  lab_start_sim b "$LAB2_B" 110 --from "$work/b.json"
  sim_b_pid=${pids[-1]}
  start_serve --state "$work/state.json"
  sed 's/for: 5m/for: 2s/' "$rules" >"$work/rules.yml"
  cat >"$work/prometheus.yml" <<YML
global: {scrape_interval: 1s, evaluation_interval: 1s}
rule_files: ["$work/rules.yml"]
scrape_configs:
  - job_name: kesto
    static_configs: [{targets: ["127.0.0.1:$http_port"]}]
YML
  ip netns exec "$LAB2_CLI" timeout 110 prometheus --config.file="$work/prometheus.yml" --storage.tsdb.path="$work/tsdb" \
    --web.listen-address=127.0.0.1:9090 >"$work/prometheus.log" 2>&1 &
  pids+=("$!")
  until_query 'kesto_device_up == 1' 50 30
  until_query 'kesto_devices == 50' 1 10
  kill "$sim_b_pid"
  until_query 'kesto_device_up == 0' 5 20
  [ "$(query 'kesto_device_up{mac=~"02-00-00-02-.*"} == 0')" = 5 ] || fail "the down devices are not the stopped ones"
  until_query 'ALERTS{alertname="KestoDeviceDown",alertstate="firing"}' 5 20
  # A restart keeps what was known: the 5 silent ones are still listed, down.
  kill "$serve_pid"
  wait "$serve_pid" 2>/dev/null
  start_serve --state "$work/state.json"
  python3 -c 'import json,sys; sys.exit(len(json.load(open(sys.argv[1]))["devices"]) != 50)' "$work/state.json" ||
    fail "the state file does not hold the 50 devices"
  [ "$(get /metrics | grep -c '^kesto_device_up{')" = 50 ] || fail "after a restart the agent lists $(grep -c '^kesto_device_up{' "$work/body") devices"
  ;;
http)
  lab_start_sim hostile "$LAB2_A" 60 --from "$data/hostile_devices.json"
  printf '[{"mac":"02-00-00-00-0F-01","ip":"10.0.15.1","name":"<script>alert(1)</script>","version":"\\u0022><img src=x onerror=alert(2)>"}]' \
    >"$work/html.json"
  lab_start_sim html "$LAB2_B" 60 --from "$work/html.json"
  start_serve --target "$LAB2_A_SUBNET.2"
  wait_for_devices() { local i; for i in $(seq 50); do get /metrics | grep -q '^kesto_devices [1-9]' && return 0; sleep 0.1; done; return 1; }
  wait_for_devices || fail "no device listed"
  get /metrics >"$work/metrics.txt"
  promtool check metrics <"$work/metrics.txt" || fail "promtool check metrics: $(promtool check metrics <"$work/metrics.txt" 2>&1 | head)"
  get /metrics -H 'Accept: application/openmetrics-text; version=1.0.0' | tail -n 1 | grep -qx '# EOF' || fail "OpenMetrics has no # EOF"
  get / >/dev/null
  expect_status 200 "/"
  grep -q '<script' "$work/body" && fail "a device text reached the page unescaped"
  grep -q '&lt;script&gt;alert(1)&lt;/script&gt;' "$work/body" || fail "the page lacks the escaped name"
  # The page as a real browser builds it: the hostile texts stay text, no element comes of them.
  if command -v chromium >/dev/null; then
    in_cli timeout 60 chromium --headless --no-sandbox --disable-gpu --user-data-dir="$work/chromium" \
      --dump-dom "http://127.0.0.1:$http_port/" >"$work/dom.html" 2>"$work/chromium.err" || fail "chromium failed"
    grep -q '<td>&lt;script&gt;alert(1)&lt;/script&gt;</td>' "$work/dom.html" || fail "the browser shows no escaped name"
    grep -q '<td>"&gt;&lt;img src=x onerror=alert(2)&gt;</td>' "$work/dom.html" || fail "the browser shows no escaped version"
    grep -q '<img\|<script' "$work/dom.html" && fail "a device text became an element in the browser"
  else
    echo "note: chromium is not installed; the page was not checked in a browser"
  fi
  get "/probe?target=$LAB2_A_SUBNET.0/24" -H 'X-Prometheus-Scrape-Timeout-Seconds: 3' | grep -q '^kesto_devices [1-9]' ||
    fail "the probe found nothing: $(head -c 300 "$work/body")"
  # Bad requests: each gets its status, the agent keeps answering, no device hears of it.
  get "/x$(head -c 10000 /dev/zero | tr '\0' a)" >/dev/null
  case $(cat "$work/status") in 414 | 400) ;; *) fail "a 10 KB path: status $(cat "$work/status")" ;; esac
  get /metrics -H "X-Big: $(head -c 10000 /dev/zero | tr '\0' a)" >/dev/null
  case $(cat "$work/status") in 431 | 400) ;; *) fail "a 10 KB header: status $(cat "$work/status")" ;; esac
  # Header lines without end: the connection is cut once it passes 64 KiB, long before 20 MB.
  in_cli timeout 30 python3 - "$http_port" <<'PY' || fail "an endless header was not cut"
import socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
s.sendall(b"GET /metrics HTTP/1.1\r\nHost: x\r\n")
try:
    for i in range(200000):
        s.sendall(b"X-Fill: " + b"a" * 90 + b"\r\n")
    s.sendall(b"\r\n")
    s.settimeout(10)
    answer = s.recv(12)
    print("all 20 MB were taken; the answer began", answer, file=sys.stderr)
    sys.exit(1 if answer.startswith(b"HTTP/1.1 200") else 0)
except OSError:
    sys.exit(0)
PY
  get /nothing >/dev/null; expect_status 404 "an unknown path"
  get "/probe?target=10.0.0.0/19" >/dev/null; expect_status 400 "a probe of 8190 addresses"
  get /metrics -X POST -d 'x=1' >/dev/null; expect_status 405 "POST"
  get /api/devices -X PUT -d '[]' >/dev/null; expect_status 405 "PUT"
  get /metrics >/dev/null; expect_status 200 "/metrics after the bad requests"
  grep -q '^set ' "$work/sim_hostile.log" && fail "a device was sent settings"
  kill "$serve_pid"; wait "$serve_pid" 2>/dev/null
  # Off loopback: refused without a token, and then every request needs it.
  in_cli timeout 5 "$bin/kesto" serve --listen "$LAB2_A_SUBNET.1" --http-port $http_port --duration 100 >/dev/null 2>"$work/err.txt"
  [ $? = 2 ] && grep -q 'token-file' "$work/err.txt" || fail "off loopback without a token: $(cat "$work/err.txt")"
  printf 'a-secret-token-of-some-length\n' >"$work/token"
  ip netns exec "$LAB2_CLI" timeout 60 "$bin/kesto" serve --listen "$LAB2_A_SUBNET.1" --http-port $http_port --token-file "$work/token" \
    >"$work/serve.log" 2>"$work/err.txt" &
  pids+=("$!")
  wait_for "$work/serve.log" 'serving http' 5 || fail "kesto serve with a token did not start"
  code() { in_cli curl -s --max-time 5 -o /dev/null -w '%{http_code}' "$@" "http://$LAB2_A_SUBNET.1:$http_port/metrics"; }
  [ "$(code)" = 401 ] || fail "no token: $(code)"
  [ "$(code -H 'Authorization: Bearer wrong-token-of-some-length')" = 401 ] || fail "a wrong token was taken"
  [ "$(code -H 'Authorization: Bearer a-secret-token-of-some-length')" = 200 ] || fail "the right token was refused"
  ;;
*)
  echo "unknown case $case" >&2
  exit 2
  ;;
esac
echo "PASS [serve/$case]"
