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

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" \
      ${QUORVEL_CMAKE_ARGS:-}
cmake --build "$build_dir" -j "$jobs"

# Services the tests speak to for real (PostgreSQL, NATS) are started here and stopped on exit.
if [ -f scripts/test-services.sh ]; then
  # shellcheck source=/dev/null
  source scripts/test-services.sh
  start_test_services
  trap stop_test_services EXIT
fi

export QT_QPA_PLATFORM=offscreen
cd "$build_dir"
ctest --output-on-failure -j "$jobs" ${QUORVEL_CTEST_ARGS:-}
