#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest (windows offscreen); then
# builds the client and session tests again with clang's address and undefined-behaviour
# sanitizers in build-sanitize/ and runs them there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc 2>/dev/null || echo 2)
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

# Only what these test executables need is built in the checking build.
build_jobs=$jobs
[ "$build_jobs" -gt 4 ] && build_jobs=4
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DORBELINE_SANITIZE=ON \
  -DORBELINE_BENCH=OFF -DORBELINE_TEST_FOLDERS="client;session;session/engine;sendora" >/dev/null
cmake --build build-sanitize -j "$build_jobs" --target test_client test_session test_engine test_sendora
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-sanitize --output-on-failure -j "$jobs" --timeout 600
