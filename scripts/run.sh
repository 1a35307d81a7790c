#!/usr/bin/env bash
# Builds the program and the sample sites, serves the sample sites on
# loopback (ports 18081 to 18084, the default build's interfaces 1 to 4) and
# opens the window against them. The sample sites stop when the window closes.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh run

cmake --preset app
cmake --build --preset app --target sms-receiver sample-sites

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<'MESSAGE'
run.sh: there is no display here (neither DISPLAY nor WAYLAND_DISPLAY is set),
so the window has nowhere to open. The program is built:
build/app/app/sms-receiver.

Run it from a desktop session, or inside a virtual X server:

    xvfb-run -a scripts/run.sh

(xvfb-run comes with the Debian packages xvfb and xauth:
 apt-get install xvfb xauth)
MESSAGE
  exit 1
fi

build=build/app
sites_log=$(mktemp)
sites_pid=""
stop_sites() {
  if [ -n "$sites_pid" ]; then
    kill "$sites_pid" 2>/dev/null || true
    wait "$sites_pid" 2>/dev/null || true
  fi
  rm -f "$sites_log"
}
trap stop_sites EXIT

"$build/tools/sample_sites/sample-sites" >"$sites_log" 2>&1 &
sites_pid=$!

# sample-sites says "serving" once all four sites accept connections.
for _ in $(seq 100); do
  if grep -q '^serving' "$sites_log"; then break; fi
  if ! kill -0 "$sites_pid" 2>/dev/null; then
    echo "run.sh: the sample sites did not start:" >&2
    cat "$sites_log" >&2
    sites_pid=""
    exit 1
  fi
  sleep 0.1
done
if ! grep -q '^serving' "$sites_log"; then
  echo "run.sh: the sample sites did not come up within 10 seconds:" >&2
  cat "$sites_log" >&2
  exit 1
fi
cat "$sites_log"

"$build/app/sms-receiver"
