#!/usr/bin/env bash
# Builds the fuzz targets with clang (build-fuzz/) and runs each one briefly
# over its seed corpus (the two readers and the command paths). Fails only when a target finds a crash.
# FUZZ_SECONDS sets the time per target (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQVN2_FUZZ=ON -DQVN2_GUI=OFF -DQVN2_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz --target fuzz_load_map fuzz_import_old fuzz_commands -j 4
mkdir -p fuzz/out
# The targets' scratch files go here and leave with it.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
for target in fuzz_load_map fuzz_import_old fuzz_commands; do
  corpus=fuzz/corpus/${target#fuzz_}
  work=fuzz/out/$target
  mkdir -p "$work/corpus" "$work/crashes"
  echo "== $target: ${seconds}s over $corpus"
  # New inputs go to the scratch corpus; the committed seeds stay as they are.
  if ! TMPDIR="$scratch" ./build-fuzz/fuzz/$target -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$work/crashes/" "$work/corpus" "$corpus" >"$work/log" 2>&1; then
    echo "$target found a crash:"; tail -n 40 "$work/log"; status=1
  else
    tail -n 1 "$work/log"
  fi
done
exit $status
