#!/usr/bin/env bash
# CPU and resident memory of the window's process on the home page: the real host, core and window
# under a private Xvfb, signed into a demo account, measured over a quiet period (default 30 s)
# once with the development core simulating an assistant at work and once without.
#   bench/ui_activity.sh [seconds]
# Runs in a network namespace of its own, so that the core's fixed port never meets another core.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}

if [[ "${HALVANE_BENCH_INSIDE:-}" != 1 ]]; then
  "$root/scripts/build" build >/dev/null
  export HALVANE_BENCH_INSIDE=1
  exec unshare -rn "$0" "$@"
fi

ip link set lo up
work=$(mktemp -d "$root/build/bench-ui.XXXXXX")
chmod 0700 "$work"
xvfb_pid=
host_pid=

# wait_gone <pid> <tenths of a second>
wait_gone() {
  for _ in $(seq "$2"); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}

stop_host() {
  [[ -n "$host_pid" ]] || return 0
  # A core left behind would hold the fixed port and spoil the next measurement.
  local children child
  children=$(pgrep -P "$host_pid" || true)
  # The host's orderly exit stops the window and the core; it may take up to the core's 8 s.
  kill -TERM "$host_pid" 2>/dev/null || true
  wait_gone "$host_pid" 150 || true
  kill -KILL -- -"$host_pid" 2>/dev/null || true
  wait "$host_pid" 2>/dev/null || true
  for child in $children; do
    wait_gone "$child" 50 || kill -KILL "$child" 2>/dev/null || true
  done
  host_pid=
}

finish() {
  stop_host
  [[ -n "$xvfb_pid" ]] && kill -TERM "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT

mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1440x900x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=
read -r -t 10 display <"$work/display" || true
[[ -n "$display" ]] || { echo "ui_activity: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }

# The window's process is the host's child started with "--ui".
ui_pid() {
  local pid
  for pid in $(pgrep -P "$host_pid"); do
    tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q -- '--ui' && { echo "$pid"; return; }
  done
}

# Nanoseconds the process has run, summed over its threads: finer than clock ticks, which
# charge a whole tick to whoever holds the CPU when the tick fires.
run_time_ns() {
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { printf "%.0f\n", sum }'
}

ticks() {
  awk '{print $14 + $15}' "/proc/$1/stat"
}

# How often the window has read the device record: the home page's first loads end with it.
device_loads() {
  grep -c '"path":"/v1/device"' "$1/devcore-requests.jsonl" 2>/dev/null || true
}

# measure <folder> <simulate 0|1> <label>
measure() {
  local home="$work/$1" label=$3
  mkdir -m 0700 "$home" "$home/data"
  HOME=$home OSTREL_HOME=$home/data DISPLAY=:$display QT_QPA_PLATFORM=xcb \
    HALVANE_DEVCORE_SIMULATE=$2 setsid "$root/build/bin/halvane" >"$home/host.log" 2>&1 &
  host_pid=$!
  local loads_before
  loads_before=$(device_loads "$home/data")
  "$root/scripts/demo-account" "$home/data" >/dev/null
  local ui=
  for _ in $(seq 300); do
    ui=$(ui_pid)
    [[ -n "$ui" && $(device_loads "$home/data") -gt $loads_before ]] && break
    sleep 0.1
  done
  [[ -n "$ui" ]] || { echo "ui_activity: the window did not start" >&2; exit 1; }
  sleep 5  # start-up and the first loads are not the steady state

  local hz ns_before ns_after ticks_before ticks_after rss_kb
  hz=$(getconf CLK_TCK)
  ns_before=$(run_time_ns "$ui")
  ticks_before=$(ticks "$ui")
  sleep "$seconds"
  ns_after=$(run_time_ns "$ui")
  ticks_after=$(ticks "$ui")
  rss_kb=$(awk '/^VmRSS:/ {print $2}' "/proc/$ui/status")
  awk -v label="$label" -v ns="$((ns_after - ns_before))" -v t="$((ticks_after - ticks_before))" \
    -v hz="$hz" -v s="$seconds" -v rss="$rss_kb" \
    'BEGIN { printf "window, %-20s over %d s: CPU %.2f%% (%.2f%% in clock ticks), resident %.1f MB\n",
      label, s, 100 * ns / 1e9 / s, 100 * t / hz / s, rss / 1024 }'
  stop_host
}

measure simulated 1 "simulated activity"
measure quiet 0 "no activity"
