#!/usr/bin/env bash
# Builds everything and runs every test. This is the README's test command; .ci/run calls it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/setup.sh

build_dir=${QUORVEL_BUILD_DIR:-$root/build}
build_type=${QUORVEL_BUILD_TYPE:-Release}
jobs=${QUORVEL_JOBS:-$(nproc)}

# The compiler cache lives outside the checkout, so that a second run on this machine reuses it.
export CCACHE_DIR=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvel-ccache}
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime

# Wall and CPU (user + system, of every process a step starts) seconds of the build and of the
# suite, printed at the end so that a change that slows either shows in the log.
timings=()
timed() {
  local label=$1 out rc=0 wall user sys TIMEFORMAT='%R %U %S'
  shift
  out=$(mktemp)
  { time "$@" 2>&3; } 3>&2 2>"$out" || rc=$?
  read -r wall user sys <"$out"
  rm -f "$out"
  timings+=("$(awk -v l="$label" -v w="$wall" -v u="$user" -v s="$sys" \
    'BEGIN { printf "%-6s wall %8.1f s   CPU %8.1f s (user %.1f, sys %.1f)", l, w, u + s, u, s }')")
  return $rc
}
print_timings() {
  echo "--- times on $(nproc) cores, -j $jobs"
  printf '%s\n' "${timings[@]}"
}

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" \
      ${QUORVEL_CMAKE_ARGS:-}
timed build cmake --build "$build_dir" -j "$jobs" || { print_timings; exit 1; }

# Services the tests speak to for real (PostgreSQL, NATS) are started here and stopped on exit.
if [ -f scripts/test-services.sh ]; then
  # shellcheck source=/dev/null
  source scripts/test-services.sh
  start_test_services
  trap stop_test_services EXIT
fi

# The longest tests start first: ctest orders them by the last run's times in this build folder,
# and a fresh folder starts from the times of an earlier run (scripts/test-costs.txt).
costs=$build_dir/Testing/Temporary/CTestCostData.txt
if [ ! -f "$costs" ] && [ -f scripts/test-costs.txt ]; then
  mkdir -p "$(dirname "$costs")"
  cp scripts/test-costs.txt "$costs"
fi

export QT_QPA_PLATFORM=offscreen
cd "$build_dir"
rc=0
timed suite ctest --output-on-failure -j "$jobs" ${QUORVEL_CTEST_ARGS:-} || rc=$?
print_timings
exit $rc
