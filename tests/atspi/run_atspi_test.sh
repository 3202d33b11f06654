#!/usr/bin/env bash
# Runs the program as a screen reader meets it: on a virtual display, with a private session bus and the AT-SPI
# registry, driven and read back by an AT-SPI client. Everything it starts is ended when it stops, however it stops.
# Usage: run_atspi_test.sh PROGRAM   (exit 77 when a tool it needs is missing, so that ctest counts it as skipped)
set -euo pipefail

program=${1:?usage: run_atspi_test.sh PROGRAM}
client="$(cd "$(dirname "$0")" && pwd)/atspi_client.py"
python=/usr/bin/python3 # the system's, which has the pyatspi bindings
launcher=/usr/libexec/at-spi-bus-launcher

for tool in Xvfb dbus-daemon "$python" "$launcher"; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is missing (RLC_TEST_DEPS=1 scripts/install-deps.sh installs it)"
        exit 77
    fi
done
if ! "$python" -c 'import pyatspi' 2>/dev/null; then
    echo "SKIP: python3-pyatspi is missing (RLC_TEST_DEPS=1 scripts/install-deps.sh installs it)"
    exit 77
fi

run_dir=$(mktemp -d "${TMPDIR:-/tmp}/rlc-atspi.XXXXXX")
# Every process of this run inherits the marker, so that teardown finds the ones that left the process tree too.
export RLC_ATSPI_RUN="$run_dir"
pids=()

stray_pids()
{
    local environ pid
    for environ in /proc/[0-9]*/environ; do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        [[ $pid == "$$" || $pid == "$BASHPID" ]] && continue
        { tr '\0' '\n' <"$environ" | grep -qxF "RLC_ATSPI_RUN=$run_dir"; } 2>/dev/null && echo "$pid"
    done
    return 0
}

teardown()
{
    local status=$? pid stray
    trap - EXIT INT TERM
    # The program first, so that it does not see its buses vanish; then the rest in the reverse order of starting.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill -TERM "${pids[i]}" 2>/dev/null || true
        for _ in $(seq 50); do kill -0 "${pids[i]}" 2>/dev/null || break; sleep 0.05; done
        kill -KILL "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    # The buses' activated services (the accessibility bus and its registry) are not children of this script.
    for _ in $(seq 40); do
        stray=$(stray_pids)
        [[ -z $stray ]] && break
        # shellcheck disable=SC2086
        kill -TERM $stray 2>/dev/null || true
        sleep 0.05
    done
    stray=$(stray_pids)
    if [[ -n $stray ]]; then
        echo "FAIL: processes left running after teardown, killed: $stray"
        # shellcheck disable=SC2086
        kill -KILL $stray 2>/dev/null || true
        [[ $status == 0 ]] && status=1
    fi
    if [[ $status != 0 ]]; then
        for log in "$run_dir"/*.log; do
            [[ -s $log ]] && { echo "--- $(basename "$log")"; tail -n 40 "$log"; }
        done
    fi
    rm -rf "$run_dir"
    exit "$status"
}
trap teardown EXIT
trap 'exit 130' INT TERM

# A display of its own: Xvfb picks a free number and writes it to the pipe.
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -nolisten tcp -screen 0 1280x1024x24 >"$run_dir/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 10 -u "$display_fd" display || { echo "FAIL: Xvfb did not start"; exit 1; }
exec {display_fd}<&-
export DISPLAY=":$display"

# A private session bus; the accessibility bus and the registry are started on it on demand, as on a desktop.
mkdir -m 700 "$run_dir/runtime"
export XDG_RUNTIME_DIR="$run_dir/runtime"
exec {bus_fd}<> <(:)
dbus-daemon --session --nofork --nopidfile --address="unix:path=$run_dir/bus" --print-address="$bus_fd" \
    >"$run_dir/dbus.log" 2>&1 &
pids+=($!)
read -r -t 10 -u "$bus_fd" address || { echo "FAIL: the session bus did not start"; exit 1; }
exec {bus_fd}<&-
export DBUS_SESSION_BUS_ADDRESS="$address"
unset AT_SPI_BUS_ADDRESS WAYLAND_DISPLAY SESSION_MANAGER

# Qt's bridge talks to the bus only when it is told that assistive technology is listening.
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 LC_ALL=C.UTF-8 \
    "$program" >"$run_dir/program.log" 2>&1 &
pids+=($!)
program_pid=$!

status=0
timeout 60 "$python" "$client" --pid "$program_pid" --shots "${RLC_ATSPI_SHOTS:-}" || status=$?
if ! kill -0 "$program_pid" 2>/dev/null; then
    echo "FAIL: the program ended while it was being read"
    status=1
fi
if grep -qE "runtime error|AddressSanitizer|LeakSanitizer" "$run_dir/program.log"; then
    echo "FAIL: the sanitizers reported a fault in the program"
    status=1
fi
exit "$status"
