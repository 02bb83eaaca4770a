#!/usr/bin/env bash
# Builds the three programs and starts Orbeline (under Xvfb when there is no display).
# The package check and the configure step run on the first start and whenever the scripts
# that drive them change; otherwise only the build runs, and ninja configures again by itself
# when a CMake file changed. Delete build/.start-ready to force both.
set -euo pipefail
cd "$(dirname "$0")/.."
targets=(--target Orbeline Sendora Aurelko)
stamp=build/.start-ready
key=$(cat scripts/start.sh scripts/install-deps.sh scripts/build.sh | sha256sum | cut -d' ' -f1)
if [ -f build/build.ninja ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$key" ]; then
  jobs=$(nproc 2>/dev/null || echo 2)
  [ "$jobs" -gt 4 ] && jobs=4
  # A failed build checks everything again at the next start.
  cmake --build build -j "$jobs" "${targets[@]}" || { rm -f "$stamp"; exit 1; }
else
  rm -f "$stamp"
  bash scripts/install-deps.sh
  bash scripts/build.sh "${targets[@]}"
  echo "$key" >"$stamp"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a build/bin/Orbeline
fi
exec build/bin/Orbeline
