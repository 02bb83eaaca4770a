#!/usr/bin/env bash
# Installs what is missing, builds, and starts Orbeline (under Xvfb when there is no display).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh --target Orbeline
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a build/bin/Orbeline
fi
exec build/bin/Orbeline
