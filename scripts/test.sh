#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
# test.sh --sanitize: the same under AddressSanitizer and UBSan (build-asan/).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
dir=build opts=()
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-asan opts=(-DQVN2_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo)
fi
bash scripts/build.sh "$dir" "${opts[@]}"
export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
jobs=$(nproc 2>/dev/null || echo 2)
ctest --test-dir "$dir" --output-on-failure -j "$jobs"
