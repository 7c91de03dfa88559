#!/usr/bin/env bash
# Installs what is missing, builds, and starts the map editor.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh build -DQVN2_TESTS=OFF
exec ./build/ui/qvn2edit "$@"
