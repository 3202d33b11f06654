#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for FUZZ_SECONDS (default 60) on a scratch copy of its seeds.
set -euo pipefail
cd "$(dirname "$0")/.."

RLC_FUZZ_DEPS=1 scripts/install-deps.sh

cmake --preset fuzz
cmake --build --preset fuzz

seconds=${FUZZ_SECONDS:-60}
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] || { echo "FUZZ_SECONDS must be a whole number of seconds, not '$seconds'" >&2; exit 2; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Reproducers outlive the scratch folder; the build tree is not committed.
artifacts=build/fuzz/artifacts
mkdir -p "$artifacts"

export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

failed=()
summary=()
for name in parse runs draw; do
    target=fuzz_$name
    cp -r "fuzz/corpus/$name" "$scratch/$name"
    log=$scratch/$target.log
    echo "== $target: ${seconds} s"
    status=0
    "build/fuzz/fuzz/$target" "$scratch/$name" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$artifacts/$target-" >"$log" 2>&1 || status=$?
    # A report that did not stop the run still counts as a failure.
    if [[ $status -ne 0 ]] || grep -Eq 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|SUMMARY: ' "$log"; then
        echo "$target FAILED (exit $status); the end of its log:" >&2
        tail -n 80 "$log" >&2
        ls -1 "$artifacts"/"$target"-* 2>/dev/null | sed 's/^/reproducer: /' >&2 || true
        failed+=("$target")
    fi
    units=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$log" | tail -n 1)
    summary+=("$target: ${units:-unknown} inputs run")
done

printf '%s\n' "${summary[@]}"
if [[ ${#failed[@]} -ne 0 ]]; then
    echo "Failed: ${failed[*]}" >&2
    exit 1
fi
