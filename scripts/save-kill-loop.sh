#!/usr/bin/env bash
# save-kill-loop.sh QVN2MAP [ROUNDS]: saves a large map again and again with
# qvn2map and ends each save at a random moment with SIGKILL, SIGTERM, SIGHUP
# or SIGINT, or runs it under a small file-size limit. After every round the
# map must open (the old or the new one) and nothing may lie beside it but
# what a SIGKILL can leave in the instant between naming the new file and
# renaming it, which the next save removes. Fails on the first fault.
set -uo pipefail
tool=$1
rounds=${2:-50}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "save-kill-loop: round $round: $*" >&2; ls -la "$dir" >&2; exit 1; }

"$tool" new "$dir/big.qv2" --size 1000 1000 --random --seed 7 --cities 1000 --villages 3000 >/dev/null 2>&1 || { echo "no start map" >&2; exit 1; }
"$tool" edit "$dir/big.qv2" "$dir/map.qv2" paint:0,0,24 >/dev/null 2>&1 || { echo "no first save" >&2; exit 1; }
# How long one save takes here, so that the kills land inside it.
start=$(date +%s%N)
"$tool" edit "$dir/big.qv2" "$dir/map.qv2" paint:0,0,24 >/dev/null 2>&1
span=$(( ($(date +%s%N) - start) / 1000000 + 1 ))

signals=(KILL TERM HUP INT)
killed=0 limited=0
for ((round = 1; round <= rounds; ++round)); do
  if (( round % 10 == 0 )); then
    # A file-size limit: the save fails with its message and leaves nothing.
    out=$( (ulimit -f 8; "$tool" edit "$dir/big.qv2" "$dir/map.qv2" paint:1,1,24) 2>&1 )
    status=$?
    [[ $status -eq 1 && $out == *"Error save map"* ]] || fail "size limit: status $status, output: $out"
    limited=$((limited + 1))
    sig=XFSZ
  else
    sig=${signals[RANDOM % 4]}
    "$tool" edit "$dir/big.qv2" "$dir/map.qv2" paint:$((RANDOM % 900 - 450)),0,24 >/dev/null 2>&1 &
    pid=$!
    sleep "$(printf '0.%03d' $(( RANDOM % span % 1000 )))"
    kill -s "$sig" "$pid" 2>/dev/null && killed=$((killed + 1))
    wait "$pid" 2>/dev/null
  fi
  "$tool" dump "$dir/map.qv2" >/dev/null 2>&1 || fail "map.qv2 does not open after $sig"
  left=$(find "$dir" -mindepth 1 -name '.*' | wc -l)
  if (( left > 0 )) && [[ $sig != KILL ]]; then fail "$left file(s) left after $sig"; fi
done
# One save to the end clears whatever a SIGKILL left.
"$tool" edit "$dir/big.qv2" "$dir/map.qv2" paint:0,0,3 >/dev/null 2>&1 || fail "last save failed"
entries=$(ls -A "$dir" | tr '\n' ' ')
[[ $entries == "big.qv2 map.qv2 " ]] || fail "left at the end: $entries"
echo "save-kill-loop: $rounds rounds, $killed saves interrupted by a signal, $limited by a size limit, nothing left"
