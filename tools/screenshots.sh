#!/usr/bin/env bash
# screenshots.sh [BUILD_DIR]: rebuilds qvn2shots and remakes the README's
# pictures of the editor (docs/screenshots/) under a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target qvn2shots
xvfb-run -a -s "-screen 0 1700x1100x24" "$build/tools/qvn2shots" docs/screenshots
