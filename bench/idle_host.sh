#!/usr/bin/env bash
# Resident memory and CPU use of an idle host: `halvane --minimized` with the development core
# online, measured over a quiet period (default 60 s) after start-up.
#   bench/idle_host.sh [seconds]
# Runs in a network namespace of its own, so that the core's fixed port never meets another core.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}

if [[ "${HALVANE_BENCH_INSIDE:-}" != 1 ]]; then
  "$root/scripts/build" build >/dev/null
  export HALVANE_BENCH_INSIDE=1
  exec unshare -rn "$0" "$@"
fi

ip link set lo up
work=$(mktemp -d "$root/build/bench-idle.XXXXXX")
chmod 0700 "$work"
mkdir -m 0700 "$work/data"
host_pid=
finish() {
  [[ -n "$host_pid" ]] && kill -TERM "$host_pid" 2>/dev/null && wait "$host_pid" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT

HOME=$work OSTREL_HOME=$work/data QT_QPA_PLATFORM=offscreen "$root/build/bin/halvane" --minimized &
host_pid=$!
for _ in $(seq 200); do
  (exec 3<>/dev/tcp/127.0.0.1/7616) 2>/dev/null && break
  sleep 0.05
done
(exec 3<>/dev/tcp/127.0.0.1/7616) 2>/dev/null || { echo "idle_host: the core did not come online" >&2; exit 1; }
sleep 3  # start-up is not idle time

cpu_ticks() { awk '{print $14 + $15}' "/proc/$host_pid/stat"; }
ticks_per_second=$(getconf CLK_TCK)
before=$(cpu_ticks)
sleep "$seconds"
after=$(cpu_ticks)
rss_kb=$(awk '/^VmRSS:/ {print $2}' "/proc/$host_pid/status")
peak_kb=$(awk '/^VmHWM:/ {print $2}' "/proc/$host_pid/status")
awk -v t="$((after - before))" -v hz="$ticks_per_second" -v s="$seconds" -v rss="$rss_kb" \
  -v peak="$peak_kb" 'BEGIN {
    printf "idle host over %d s: resident %.1f MB (peak %.1f MB), CPU %.3f%%\n",
      s, rss / 1024, peak / 1024, 100 * t / hz / s }'
