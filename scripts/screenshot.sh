#!/usr/bin/env bash
# A picture of the screen as one of the screenshot programs leaves it, on a
# virtual display of its own with a session bus and dunst as the
# notification service:
#   scripts/screenshot.sh PROGRAM OUTPUT.png
# PROGRAM is one of the screenshot targets of tests/app (window-screenshot,
# notification-screenshot, inbox-screenshot, scan-screenshot, ...).
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:?usage: $0 PROGRAM OUTPUT.png}
output=$(realpath -m "${2:?usage: $0 PROGRAM OUTPUT.png}")
scripts/install-deps.sh screenshot

cmake --preset default >/dev/null
cmake --build --preset default --target "$program"

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

display=:$((100 + RANDOM % 400))
Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

dbus-daemon --session --nofork --nopidfile --print-address=1 >"$work/bus" 2>"$work/bus.log" &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/bus" ] && break; sleep 0.1; done
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
export DBUS_SESSION_BUS_ADDRESS

dunst >"$work/dunst.log" 2>&1 &
pids+=($!)

LANG=C.UTF-8 "build/default/tests/app/$program" "$output"
echo "$program: $output"
